// The surface lighter: the falloff table, one light's reach, cone and shadow
// over a flat light map, the colour merge's saturation and the whole map's
// ambient fill, with the frames a damaged model could give.
#include "engine/Scene/SurfaceLighter.h"
#include "engine/Scene/DynamicLightMap.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	// A floor at z = 0 seen from above, 16 x 16 texels of 16 units from the origin.
	FLightMapFrame Floor(INT Size = 16)
	{
		FLightMapFrame F;
		F.Origin = FVector(0.f, 0.f, 0.f);
		F.AxisU = FVector(16.f, 0.f, 0.f);
		F.AxisV = FVector(0.f, 16.f, 0.f);
		F.Plane = FPlane(0.f, 0.f, 1.f, 0.f);
		F.Width = F.Height = Size;
		return F;
	}

	FLighterLight PointAt(const FVector& Where, FLOAT Radius)
	{
		FLighterLight L;
		L.Location = Where;
		L.Radius = Radius;
		return L;
	}

	BYTE Channel(DWORD Texel, INT C) { return static_cast<BYTE>((Texel >> (8 * C)) & 0xFF); }

	// The static build of a light map that lists these lights, seen everywhere; none for a frame that lights nothing.
	void BuildLightMap(const FLightMapFrame& F, const FPlane& Ambient, const FLighterLight* Lights, INT Count, std::vector<DWORD>& Out)
	{
		FLightMapRecord Record;
		Record.Frame = F;
		for (INT i = 0; i < Count; ++i)
		{
			FLightMapLight Entry;
			Entry.Input.Light = Lights[i];
			Record.StaticLights.push_back(Entry);
		}
		FDynamicLightMapCache Cache;
		FDynamicLightMap* Map = Cache.GetLightMap(1, Record, Ambient, nullptr, {}, 0.f);
		Out.clear();
		if (Map) Out.assign(Map->Final(), Map->Final() + static_cast<size_t>(F.Width) * F.Height);
	}
}

TEST(SurfaceLighter, FalloffTableIsTheSmoothCurveOverDistance)
{
	const FSurfaceLighter& L = FSurfaceLighter::Get();
	for (INT i : {0, 1, 1023, 2047, 4095})
	{
		const double A = std::sqrt((i + 1) / 4096.0);
		EXPECT_NEAR(L.Falloff(i), (2 * A * A * A - 3 * A * A + 1) / A, 1e-4) << i;
	}
	// At the radius the curve has reached nothing.
	EXPECT_NEAR(L.Falloff(4095), 0.f, 1e-6);
}

TEST(SurfaceLighter, APointLightIsBrightestBelowItAndGivesNothingAtItsRadius)
{
	const FLightMapFrame F = Floor();
	const FLighterLight Light = PointAt(FVector(128.f, 128.f, 64.f), 100.f);
	const FLightRect R = FSurfaceLighter::LightRect(F, Light);
	ASSERT_FALSE(R.IsEmpty());
	// The radius on the plane is sqrt(1.05 r^2 - h^2), about 79 units: five texels either side of the foot.
	EXPECT_LE(R.Left, 3);
	EXPECT_GE(R.Right, 13);
	std::vector<BYTE> Out;
	FSurfaceLighter::Get().ApplyLight(F, Light, R, nullptr, Out);
	const INT W = R.Right - R.Left;
	auto At = [&](INT X, INT Y) { return Out[static_cast<size_t>((Y - R.Top) * W + (X - R.Left))]; };
	// Texels (7, 7) and (8, 8) touch the foot; one further out is dimmer, one past the radius dark.
	const BYTE Under = At(7, 7);
	EXPECT_GT(Under, 40);
	EXPECT_EQ(At(8, 8), Under);
	EXPECT_LT(At(10, 7), Under);
	EXPECT_EQ(At(R.Left, R.Top), 0) << "a corner of the rectangle lies beyond the radius";

	// A shadow byte of 0 leaves the texel dark whatever the distance.
	std::vector<BYTE> Shadow(static_cast<size_t>(F.Width * F.Height), 255);
	Shadow[7 * F.Width + 7] = 0;
	FSurfaceLighter::Get().ApplyLight(F, Light, R, Shadow.data(), Out);
	EXPECT_EQ(At(7, 7), 0);
	EXPECT_EQ(At(8, 8), Under);
}

TEST(SurfaceLighter, LightsBehindTheSurfaceOutsideItOrSpotsWithoutAConeLightNothing)
{
	const FLightMapFrame F = Floor();
	struct FCase
	{
		const char* Name;
		FLighterLight Light;
		bool EmptyRect;
	};
	FLighterLight Spot = PointAt(FVector(128.f, 128.f, 64.f), 200.f);
	Spot.Kind = 1;
	Spot.Direction = FVector(0.f, 0.f, -1.f);
	const FCase Cases[] = {
		{"below the floor", PointAt(FVector(128.f, 128.f, -64.f), 200.f), false},
		{"far off the map", PointAt(FVector(5000.f, 5000.f, 10.f), 100.f), true},
		{"a spot with cone byte 0", Spot, false},
	};
	for (const FCase& C : Cases)
	{
		const FLightRect R = FSurfaceLighter::LightRect(F, C.Light);
		EXPECT_EQ(static_cast<bool>(R.IsEmpty()), C.EmptyRect) << C.Name;
		std::vector<BYTE> Out;
		FSurfaceLighter::Get().ApplyLight(F, C.Light, R, nullptr, Out);
		for (BYTE B : Out) ASSERT_EQ(B, 0) << C.Name;
	}
}

TEST(SurfaceLighter, ASpotLightsInsideItsConeOnly)
{
	const FLightMapFrame F = Floor();
	FLighterLight Spot = PointAt(FVector(128.f, 128.f, 64.f), 300.f);
	Spot.Kind = 1;
	Spot.Direction = FVector(0.f, 0.f, -1.f);
	// h0 = 1 - 64/256: lit within about 41 degrees of straight down.
	Spot.Cone = 64;
	const FLightRect R = FSurfaceLighter::LightRect(F, Spot);
	std::vector<BYTE> Out;
	FSurfaceLighter::Get().ApplyLight(F, Spot, R, nullptr, Out);
	const INT W = R.Right - R.Left;
	auto At = [&](INT X, INT Y) { return Out[static_cast<size_t>((Y - R.Top) * W + (X - R.Left))]; };
	EXPECT_GT(At(7, 7), 0) << "straight below";
	EXPECT_EQ(At(7, 12), 0) << "about 48 degrees off the axis";
	EXPECT_EQ(At(15, 15), 0);
}

TEST(SurfaceLighter, ColoursSaturateAt127AndTheMapStartsAtHalfTheAmbient)
{
	const FLightMapFrame F = Floor(4);
	// Four full white lights over one small map: every channel stops at 127.
	std::vector<FLighterLight> Lights(4, PointAt(FVector(32.f, 32.f, 8.f), 400.f));
	Lights[1].Colour = FPlane(4.f, 4.f, 4.f, 1.f);
	std::vector<DWORD> Texels;
	BuildLightMap(F, FPlane(1.f, 0.5f, 0.f, 1.f), Lights.data(), static_cast<INT>(Lights.size()), Texels);
	ASSERT_EQ(Texels.size(), 16u);
	for (DWORD T : Texels)
	{
		for (INT c = 0; c < 3; ++c) EXPECT_LE(Channel(T, c), 127);
		EXPECT_EQ(Channel(T, 3), 0) << "no mask light: the build's flag is gone";
	}
	EXPECT_EQ(Channel(Texels[5], 2), 127);

	// No lights: half the ambient colour (red 254 / 2, green 127 / 2, blue 0).
	BuildLightMap(F, FPlane(1.f, 0.5f, 0.f, 1.f), nullptr, 0, Texels);
	ASSERT_EQ(Texels.size(), 16u);
	EXPECT_EQ(Channel(Texels[0], 2), 127);
	EXPECT_EQ(Channel(Texels[0], 1), 63);
	EXPECT_EQ(Channel(Texels[0], 0), 0);
}

TEST(SurfaceLighter, FramesADamagedModelCouldGiveLightNothing)
{
	struct FCase
	{
		const char* Name;
		INT Width, Height;
		FVector AxisU;
	};
	const FCase Cases[] = {
		{"no width", 0, 4, FVector(16.f, 0.f, 0.f)},
		{"too wide", FLightMapFrame::MAX_SIZE + 1, 4, FVector(16.f, 0.f, 0.f)},
		{"negative height", 4, -3, FVector(16.f, 0.f, 0.f)},
		{"an axis without length", 4, 4, FVector(0.f, 0.f, 0.f)},
	};
	for (const FCase& C : Cases)
	{
		FLightMapFrame F = Floor();
		F.Width = C.Width;
		F.Height = C.Height;
		F.AxisU = C.AxisU;
		const FLighterLight Light = PointAt(FVector(32.f, 32.f, 8.f), 400.f);
		EXPECT_TRUE(FSurfaceLighter::LightRect(F, Light).IsEmpty()) << C.Name;
		std::vector<DWORD> Texels(3, 1u);
		BuildLightMap(F, FPlane(1.f, 1.f, 1.f, 1.f), &Light, 1, Texels);
		EXPECT_TRUE(Texels.empty()) << C.Name;
	}
}

TEST(SurfaceLighter, ALightOfNegativeColourTakesNothingAway)
{
	const FLightMapFrame F = Floor(4);
	std::vector<DWORD> Plain, Lit;
	const FPlane Ambient(0.5f, 0.5f, 0.5f, 1.f);
	BuildLightMap(F, Ambient, nullptr, 0, Plain);
	FLighterLight Light = PointAt(FVector(32.f, 32.f, 8.f), 400.f);
	Light.Colour = FPlane(-2.f, -0.5f, -1e9f, 1.f);
	BuildLightMap(F, Ambient, &Light, 1, Lit);
	EXPECT_EQ(Plain, Lit) << "the ramp of a channel below nothing stays at nothing";
}
