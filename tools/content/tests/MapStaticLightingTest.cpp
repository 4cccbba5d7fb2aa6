// A small L-shaped room with one lamp in its long arm and a box that casts
// shadows standing before it, lit as the content tool lights every map, its
// light views drawn on the OpenGL device: each surface's light bits say, texel
// by texel, whether the lamp sees the point of the surface that texel stands
// for, past the inner corner's walls and the box; a second box that casts no
// shadow is drawn in no light view. The test lays
// the texels out itself and traces the lamp's view through the room's two
// boxes, leaving out what the view's depth clear leaves out: the last stretch
// before the surface's own plane.
#include "MapLayout.h"
#include "MapModelBuilder.h"
#include "MapStaticLighting.h"
#include "MapStaticMeshes.h"

#include "engine/Level/ActorFlags.h"
#include "engine/Level/LeafLightLists.h"
#include "engine/Level/Level.h"
#include "engine/Level/Light.h"
#include "engine/Level/StaticMeshActor.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Scene/StaticLighting.h"
#include "engine/World/Model.h"
#include "core/Object/UnObjectTable.h"
#include "core/Object/CoreClasses.h"
#include "platform/d3d9/Direct3D.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
	// The long arm along X, the short one off its far end along Y.
	const FBox LongArm(FVector(0.f, 0.f, 0.f), FVector(640.f, 256.f, 256.f));
	const FBox ShortArm(FVector(384.f, 256.f, 0.f), FVector(640.f, 768.f, 256.f));
	// The room's column where the arms meet, so that the arms shrunk leave no seam between them.
	const FBox Joint(FVector(384.f, 0.f, 0.f), FVector(640.f, 768.f, 256.f));
	// The box on the long arm's floor between the lamp and the inner corner, and the one that casts no shadow.
	const FVector BlockerAt(300.f, 128.f, 48.f), BlockerHalf(24.f, 24.f, 48.f);
	const FBox Blocker(BlockerAt - BlockerHalf, BlockerAt + BlockerHalf);
	const FVector BystanderAt(200.f, 60.f, 30.f), BystanderHalf(16.f, 16.f, 30.f);
	const FVector LampAt(96.f, 128.f, 200.f);
	// The light view's depth clear: nothing lies nearer the surface's own plane than this depth shows.
	constexpr FLOAT ClearDepth = 0.9999847f;
	// Points nearer a wall than this may go either way.
	constexpr FLOAT Margin = 0.25f;

	bool Inside(const FBox& B, const FVector& P, FLOAT Margin)
	{
		return P.X > B.Min.X + Margin && P.X < B.Max.X - Margin && P.Y > B.Min.Y + Margin && P.Y < B.Max.Y - Margin && P.Z > B.Min.Z + Margin
			&& P.Z < B.Max.Z - Margin;
	}
	// In the room's air: inside an arm and outside the box (which grows as the room shrinks).
	bool InRoom(const FVector& P, FLOAT Margin)
	{
		return (Inside(LongArm, P, Margin) || Inside(ShortArm, P, Margin) || Inside(Joint, P, Margin)) && !Inside(Blocker, P, -Margin);
	}

	// Whether the segment from the lamp to a point At of a surface plane stays in the room, the boxes grown
	// (negative margin) or shrunk by Margin, as far as the lamp's view of that plane draws it: between the
	// view's near plane, one unit off the lamp along the plane's normal, and the depth the view clears to.
	// A shrunk room (positive margin) also leaves out the last 2 margins before the plane, where the point's own
	// plane would take it out of the room.
	bool Clear(const FVector& At, FLOAT Distance, FLOAT Margin)
	{
		constexpr INT Steps = 8192;
		const double Scale = Distance / (Distance - 1.0);
		for (INT i = 0; i <= Steps; ++i)
		{
			const double T = static_cast<double>(i) / Steps, Depth = T * Distance;
			if (Depth <= 1.0 || Scale * (1.0 - 1.0 / Depth) >= ClearDepth) continue;
			if (Margin > 0.f && (1.0 - T) * Distance < 2.0 * Margin) continue;
			const FVector P = LampAt + (At - LampAt) * static_cast<FLOAT>(T);
			if (!InRoom(P, Margin)) return false;
		}
		return true;
	}

	class MapStaticLightingTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			std::string Why;
			if (!d3d9::OpenGLAvailable(&Why)) GTEST_SKIP() << "OpenGL 3.3 through EGL is not available: " << Why;
			enginetest::StartObjectSystem();
			Level = ConstructObject<ULevel>(ULevel::StaticClass(), GTransientPackage);
			Level->Model = ConstructObject<UModel>(UModel::StaticClass(), GTransientPackage);
			FMapLayout Layout;
			Layout.ZoneCount = 2;
			Layout.Spaces.push_back({LongArm.Min, LongArm.Max, 1});
			Layout.Spaces.push_back({ShortArm.Min, ShortArm.Max, 1});
			FString Error;
			ASSERT_TRUE(appBuildMapModel(Layout, *Level->Model, Error)) << enginetest::Narrow(Error);
			Lamp = ConstructObject<ALight>(ALight::StaticClass(), GTransientPackage);
			Lamp->Location = LampAt;
			Lamp->LightRadius = 4000.f;
			Lamp->ActorFlags1 |= AF1_Static | AF1_IsLight;
			Level->Actors.AddItem(Lamp);
			ASSERT_GT(appBuildLeafLightLists(*Level), 0);
			ASSERT_TRUE(PlaceBox(TEXT("Blocker"), BlockerAt, BlockerHalf, 1));
			ASSERT_TRUE(PlaceBox(TEXT("Bystander"), BystanderAt, BystanderHalf, 0));
		}

		bool PlaceBox(const TCHAR* Name, const FVector& At, const FVector& Half, bool CastsShadows)
		{
			FString Error;
			UStaticMesh* Mesh = appBuildBoxMesh(GTransientPackage, Name, Half, FColor(128, 128, 128), Error);
			AStaticMeshActor* Box = ConstructObject<AStaticMeshActor>(AStaticMeshActor::StaticClass(), GTransientPackage);
			if (!Mesh || !Box) return false;
			Box->Location = At;
			Box->ActorFlags1 |= AF1_Static;
			Box->SetStaticMesh(Mesh);
			Box->SetDrawType(DrawAsStaticMesh);
			if (CastsShadows) Box->ActorFlags4 |= AF4_DrawInShadowPass;
			Level->Actors.AddItem(Box);
			// As a placed actor is listed: in the leaves it stands in and their zones, where the views look for actors.
			Box->Level = Level;
			Box->ResetRenderData();
			return true;
		}

		ULevel* Level = nullptr;
		ALight* Lamp = nullptr;
	};
}

TEST_F(MapStaticLightingTest, EachTexelIsLitExactlyWhereTheLampSeesItsPointPastTheInnerCorner)
{
	FString Error;
	ASSERT_TRUE(appIlluminateMap(Level, Error)) << enginetest::Narrow(Error);
	const UModel& Model = *Level->Model;
	INT Lit = 0, Dark = 0, Shadowed = 0, BoxShadow = 0, Unsure = 0, Mapped = 0;
	for (INT s = 0; s < Model.Surfaces.Num(); ++s)
	{
		SCOPED_TRACE(s);
		const FBspSurface& Surface = Model.Surfaces(s);
		// The builder's hidden faces take none; every other surface of the room does.
		if (Surface.PolyFlags & StaticLighting::SLF_NoLightMap)
		{
			EXPECT_EQ(Surface.LightMap, INDEX_NONE);
			continue;
		}
		ASSERT_GE(Surface.LightMap, 0);
		ASSERT_LT(Surface.LightMap, Model.LightMaps.Num());
		++Mapped;
		const FBspLightMap& Record = Model.LightMaps(Surface.LightMap);
		FStaticLightMapLayout L;
		ASSERT_TRUE(StaticLighting::Layout(Model, s, L));
		EXPECT_EQ(Record.Indices[0], L.SizeX);
		EXPECT_EQ(Record.Indices[1], L.SizeY);
		EXPECT_EQ(Record.Indices[2], 1 << std::max(3, static_cast<INT>(std::ceil(std::log2(static_cast<double>(L.SizeX))))));

		// Texel (x, y) is seen at the light-map point (x + 0.5, y + 0.5): the view's rectangle runs from 0.5 to
		// SizeX + 0.5 across and from -0.5 to SizeY - 0.5 up, and the device's pixel centres lie half a pixel
		// up and left of a pixel's middle.
		const INT Stride = (L.SizeX + 7) / 8;
		std::vector<int> Expected(static_cast<size_t>(L.SizeX) * L.SizeY, 0);
		bool AnyLit = false;
		const FLOAT Distance = Surface.Plane.PlaneDot(LampAt);
		const bool Facing = Distance > 0.f;
		for (INT y = 0; y < L.SizeY; ++y)
			for (INT x = 0; x < L.SizeX; ++x)
			{
				const FVector At = L.LightmapToWorld.TransformFVector(FVector(x + 0.5f, y + 0.5f, 0.f));
				ASSERT_NEAR(Surface.Plane.PlaneDot(At), 0.f, 0.05f) << "the texel's point lies on its surface";
				const bool Wide = Facing && Clear(At, Distance, -Margin), Narrow = Facing && Clear(At, Distance, Margin);
				// A point on the edge where another wall meets its surface: the rasteriser decides which of the two its pixel shows.
				const FVector Off = At + FVector(Surface.Plane.X, Surface.Plane.Y, Surface.Plane.Z) * (4.f * Margin);
				const bool OnEdge = InRoom(Off, -Margin) && !InRoom(Off, Margin);
				// -1: so near a wall's edge, or a shadow's, that either answer is right.
				const int Want = !Facing ? 0 : OnEdge ? -1 : Narrow ? 1 : !Wide ? 0 : -1;
				Expected[static_cast<size_t>(y) * L.SizeX + x] = Want;
				AnyLit |= Want == 1;
			}
		const DWORD First = Record.Values[0], Count = Record.Values[1];
		ASSERT_LE(First + Count, static_cast<DWORD>(Model.LightBitmaps.Num()));
		if (!AnyLit)
		{
			// A surface facing away from the lamp, or seeing it nowhere, keeps no record of it.
			bool AnyUnsure = false;
			for (int W : Expected) AnyUnsure |= W == -1;
			if (!AnyUnsure) EXPECT_EQ(Count, 0u);
			if (Count == 0) continue;
		}
		ASSERT_EQ(Count, 1u) << "the lamp sees this surface";
		const FBspLightBitmap& Bits = Model.LightBitmaps(static_cast<INT>(First));
		EXPECT_EQ(Bits.Light, Lamp);
		ASSERT_EQ(Bits.Bits.Num(), Stride * L.SizeY);
		EXPECT_EQ(Bits.Values[2], static_cast<DWORD>(Stride));
		for (INT y = 0; y < L.SizeY; ++y)
			for (INT x = 0; x < L.SizeX; ++x)
			{
				const int Want = Expected[static_cast<size_t>(y) * L.SizeX + x];
				const int Got = (Bits.Bits(y * Stride + x / 8) >> (x & 7)) & 1;
				if (Want < 0)
				{
					++Unsure;
					continue;
				}
				EXPECT_EQ(Got, Want) << "texel " << x << ", " << y;
				Lit += Want == 1;
				Dark += Want == 0;
				// Dark texels on the floor of the short arm, under the open room: the corner's shadow.
				const FVector At = L.LightmapToWorld.TransformFVector(FVector(x + 0.5f, y + 0.5f, 0.f));
				Shadowed += Want == 0 && Surface.Plane.Z > 0.99f && Inside(ShortArm, At + FVector(0.f, 0.f, 4.f), 2.f);
				// Dark texels on the long arm's floor past the box, away from it and the walls: the box's shadow.
				BoxShadow += Want == 0 && Surface.Plane.Z > 0.99f && At.X > Blocker.Max.X + 8.f && Inside(LongArm, At + FVector(0.f, 0.f, 16.f), 8.f);
			}
	}
	EXPECT_GT(Mapped, 8);
	EXPECT_GT(Lit, 0);
	EXPECT_GT(Shadowed, 0) << "the inner corner throws a shadow across the short arm's floor";
	EXPECT_GT(BoxShadow, 0) << "the box throws a shadow on the floor behind it";
	EXPECT_LT(Unsure * 10, Lit + Dark) << "few texels lie on a shadow's or a wall's very edge";
}

// A map without lamps still gets its light maps, none listing a light: the ambient alone lights it.
TEST_F(MapStaticLightingTest, ARoomWithoutLampsHasLightMapsThatListNoLight)
{
	Level->Actors.Empty();
	ASSERT_EQ(appBuildLeafLightLists(*Level), 0);
	FString Error;
	ASSERT_TRUE(appIlluminateMap(Level, Error)) << enginetest::Narrow(Error);
	const UModel& Model = *Level->Model;
	EXPECT_EQ(Model.LightBitmaps.Num(), 0);
	EXPECT_GT(Model.LightMaps.Num(), 8);
	for (const FBspSurface& Surface : Model.Surfaces)
		EXPECT_EQ(Surface.LightMap == INDEX_NONE, (Surface.PolyFlags & StaticLighting::SLF_NoLightMap) != 0) << Surface.PolyFlags;
	for (const FBspLightMap& Record : Model.LightMaps) EXPECT_EQ(Record.Values[1], 0u);
}
