// A small L-shaped room with one lamp in its long arm, lit as the content tool
// lights every map: each surface's light bits say, texel by texel, whether the
// lamp sees the point of the surface that texel stands for, past the inner
// corner's walls. The test lays the texels out itself and traces the lamp's
// view through the room's two boxes.
#include "MapLayout.h"
#include "MapModelBuilder.h"
#include "MapStaticLighting.h"

#include "engine/Level/ActorFlags.h"
#include "engine/Level/LeafLightLists.h"
#include "engine/Level/Level.h"
#include "engine/Level/Light.h"
#include "engine/Scene/StaticLighting.h"
#include "engine/World/Model.h"
#include "core/Object/UnObjectTable.h"
#include "core/Object/CoreClasses.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	// The long arm along X, the short one off its far end along Y.
	const FBox LongArm(FVector(0.f, 0.f, 0.f), FVector(640.f, 256.f, 256.f));
	const FBox ShortArm(FVector(384.f, 256.f, 0.f), FVector(640.f, 768.f, 256.f));
	const FVector LampAt(96.f, 128.f, 200.f);
	// How far a texel's point moves toward the lamp before it is traced (as the tool's views do).
	constexpr FLOAT Lift = 4.f;
	// Points nearer a wall than this may go either way.
	constexpr FLOAT Margin = 0.25f;

	bool Inside(const FBox& B, const FVector& P, FLOAT Margin)
	{
		return P.X > B.Min.X + Margin && P.X < B.Max.X - Margin && P.Y > B.Min.Y + Margin && P.Y < B.Max.Y - Margin && P.Z > B.Min.Z + Margin
			&& P.Z < B.Max.Z - Margin;
	}

	// Whether the whole segment stays in the room, the boxes grown (negative margin) or shrunk by Margin.
	bool Clear(const FVector& From, const FVector& To, FLOAT Margin)
	{
		constexpr INT Steps = 4096;
		for (INT i = 0; i <= Steps; ++i)
		{
			const FVector P = From + (To - From) * (static_cast<FLOAT>(i) / Steps);
			if (!Inside(LongArm, P, Margin) && !Inside(ShortArm, P, Margin)) return false;
		}
		return true;
	}

	class MapStaticLightingTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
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
	INT Lit = 0, Dark = 0, Shadowed = 0, Unsure = 0, Mapped = 0;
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

		// Texel (x, y) is seen at the light-map point (x + 1, y): the view's pixel centres over the map's rectangle.
		const INT Stride = (L.SizeX + 7) / 8;
		std::vector<int> Expected(static_cast<size_t>(L.SizeX) * L.SizeY, 0);
		bool AnyLit = false;
		const bool Facing = Surface.Plane.PlaneDot(LampAt) > 0.f;
		for (INT y = 0; y < L.SizeY; ++y)
			for (INT x = 0; x < L.SizeX; ++x)
			{
				const FVector At = L.LightmapToWorld.TransformFVector(FVector(x + 1.f, static_cast<FLOAT>(y), 0.f));
				ASSERT_NEAR(Surface.Plane.PlaneDot(At), 0.f, 0.05f) << "the texel's point lies on its surface";
				const FVector Sample = At + (LampAt - At).SafeNormal() * Lift;
				const bool Wide = Clear(LampAt, Sample, -Margin), Narrow = Clear(LampAt, Sample, Margin);
				// -1: so near a wall's edge that either answer is right.
				const int Want = !Facing ? 0 : Narrow ? 1 : !Wide ? 0 : -1;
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
				const FVector At = L.LightmapToWorld.TransformFVector(FVector(x + 1.f, static_cast<FLOAT>(y), 0.f));
				Shadowed += Want == 0 && Surface.Plane.Z > 0.99f && Inside(ShortArm, At + FVector(0.f, 0.f, 4.f), 2.f);
			}
	}
	EXPECT_GT(Mapped, 8);
	EXPECT_GT(Lit, 0);
	EXPECT_GT(Shadowed, 0) << "the inner corner throws a shadow across the short arm's floor";
	EXPECT_LT(Unsure * 10, Lit + Dark) << "few texels lie on a shadow's very edge";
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
