// The first map's leaf light runs as the game reads them back: the leaf a
// pawn stands in under room B's lamp lists that lamp, and the leaf under room
// A's lamp lists room A's, each light once; the light maps list the texels
// each lamp sees past the walls; the level's fog lookup rises from no fog to
// all of it.
#include "FirstMapPlay.h"
#include "MapLayout.h"
#include "MapShadowLight.h"

#include "engine/Level/LevelInfo.h"
#include "engine/Level/Light.h"
#include "engine/Render/Texture.h"
#include "engine/World/Model.h"
#include "engine/Scene/BspSurfaceDraw.h"
#include "engine/Scene/SceneVisit.h"
#include "engine/Scene/StaticLighting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
	using namespace FirstMap;
	using firstmapplay::FLoadedMap;

	// The lights of the leaves holding Point, in run order.
	std::vector<ALight*> LightsAt(const UModel& Model, const FVector& Point)
	{
		std::vector<ALight*> Out;
		TArray<INT> Leaves;
		Model.CollectBoxLeaves(FBox(Point, Point), Leaves);
		for (INT Leaf : Leaves)
			for (INT k = Model.Leaves(Leaf).LeafIndex1; k >= 0 && k < Model.Lights.Num() && Model.Lights(k); ++k)
				if (ALight* L = Cast<ALight>(Model.Lights(k))) Out.push_back(L);
		return Out;
	}

	// The light hanging nearest above Point.
	ALight* LampOver(ULevel* Level, const FVector& Point)
	{
		ALight* Best = nullptr;
		for (AActor* A : Level->Actors)
			if (ALight* L = Cast<ALight>(A); L && (!Best || (L->Location - Point).SizeSquared() < (Best->Location - Point).SizeSquared())) Best = L;
		return Best;
	}
}

class FirstMapLightingTest : public firstmapplay::FirstMapPlayTest
{
};

TEST_F(FirstMapLightingTest, TheLeafUnderEachRoomsLampListsItOnce)
{
	FLoadedMap Map = Load();
	ASSERT_NE(nullptr, Map.Level);
	const UModel& Model = *Map.Level->Model;
	ASSERT_GT(Model.Lights.Num(), 0) << "the leaves' light runs travel with the map";
	struct FCase { const char* Room; FVector At; };
	const FCase Cases[] = {
		{"room A", FVector(0.f, 0.f, RoomAFloor + 84.f)},
		{"room B", FVector(0.5f * (LedgeX + RoomBEndX), 0.f, RoomBFloor + 84.f)},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Room);
		ALight* Lamp = LampOver(Map.Level, C.At);
		ASSERT_NE(nullptr, Lamp);
		const std::vector<ALight*> Listed = LightsAt(Model, C.At);
		EXPECT_EQ(1, std::count(Listed.begin(), Listed.end(), Lamp));
	}
}

// The lamps are point lights: a pawn standing under one reads it through the
// leaves' runs, far above the dim ambient of a corner no lamp reaches well.
TEST_F(FirstMapLightingTest, APawnUnderEachLampReadsItsLightAboveTheAmbientOfADarkCorner)
{
	FLoadedMap Map = Load();
	ASSERT_NE(nullptr, Map.Level);
	for (AActor* A : Map.Level->Actors)
		if (ALight* L = Cast<ALight>(A); L && !L->ProjectedTexture && L != appFindFirstMapShadowLamp(Map.Level))
		{
			EXPECT_EQ(2, L->LightKind) << "counted by the sight query";
			EXPECT_GT(L->NearRadius, 0.f);
			EXPECT_GE(L->FarRadius, L->NearRadius);
			// Meshes and characters take a lamp's light through its near volume: wherever the lamp reaches.
			EXPECT_FLOAT_EQ(L->LightRadius, L->NearRadius);
		}
	AEPawn* Pawn = PlacePlayer(Map, FVector(-400.f, -450.f, RoomAFloor + 84.f));
	ASSERT_NE(nullptr, Pawn);
	const FLOAT Corner = Pawn->GetLightAtPoint(Pawn->Location);
	struct FCase { const char* Room; FVector At; };
	const FCase Cases[] = {
		{"room A", FVector(0.f, 0.f, RoomAFloor + 84.f)},
		{"the corridor", FVector(0.5f * (StepX + LedgeX), 0.f, CorridorFloor + 84.f)},
		{"room B", FVector(0.5f * (LedgeX + RoomBEndX), 0.f, RoomBFloor + 84.f)},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Room);
		Pawn->Location = C.At;
		const FLOAT Lit = Pawn->GetLightAtPoint(C.At);
		EXPECT_GT(Lit, Corner + 50.f) << "corner " << Corner;
	}
}

// The light maps travel with the map: every surface the level draws has a
// record over its extent, a lamp lists the texels it sees, and the wall
// between room A and the corridor keeps the corridor's lamp off the part of
// room A's floor that only the wall faces, while the doorway lets it through.
TEST_F(FirstMapLightingTest, EachDrawnSurfaceCarriesItsLightMapWithTheTexelsEachLampSeesPastTheWalls)
{
	FLoadedMap Map = Load();
	ASSERT_NE(nullptr, Map.Level);
	const UModel& Model = *Map.Level->Model;
	std::vector<FLightMapRecord> RoomAFloor;
	for (INT s = 0; s < Model.Surfaces.Num(); ++s)
	{
		const FBspSurface& Surface = Model.Surfaces(s);
		FStaticLightMapLayout Layout;
		if ((Surface.PolyFlags & (static_cast<DWORD>(SSF_Invisible) | static_cast<DWORD>(BSPDRAW_Hidden))) || !StaticLighting::Layout(Model, s, Layout)) continue;
		SCOPED_TRACE(s);
		FLightMapRecord Record;
		ASSERT_TRUE(FBspSectionDrawer::StoredRecord(Model, s, Surface.LightMap, Record));
		EXPECT_EQ(Record.Frame.Width, Layout.SizeX);
		EXPECT_EQ(Record.Frame.Height, Layout.SizeY);
		EXPECT_EQ(Record.StoredWidth, Layout.PaddedSizeX());
		EXPECT_EQ(Record.StoredHeight, Layout.PaddedSizeY());
		for (const FLightMapLight& L : Record.StaticLights)
			EXPECT_GT(Surface.Plane.PlaneDot(L.Input.Light.Location), 0.f) << "a lamp behind a surface is not listed";
		if (Surface.Plane.Z > 0.99f && std::fabs(Surface.Plane.W - FirstMap::RoomAFloor) < 1.f) RoomAFloor.push_back(Record);
	}
	ASSERT_FALSE(RoomAFloor.empty());
	// 1 seen, 0 unseen, -1 when no floor record covers the point or lists the lamp.
	auto Seen = [&](const ALight* Lamp, FLOAT X, FLOAT Y) {
		const FVector Where(X, Y, FirstMap::RoomAFloor);
		for (const FLightMapRecord& R : RoomAFloor)
		{
			const FVector D = Where - R.Frame.Origin;
			const INT TX = static_cast<INT>(std::floor((D | R.Frame.AxisU) / R.Frame.AxisU.SizeSquared()));
			const INT TY = static_cast<INT>(std::floor((D | R.Frame.AxisV) / R.Frame.AxisV.SizeSquared()));
			if (TX < 0 || TY < 0 || TX >= R.Frame.Width || TY >= R.Frame.Height) continue;
			const FLightMapLight* L = R.FindStatic(Lamp);
			return L ? (L->Bits[TY * L->Stride + TX / 8] >> (TX & 7)) & 1 : -1;
		}
		return -1;
	};
	ALight* RoomALamp = LampOver(Map.Level, FVector(0.f, 0.f, FirstMap::RoomAFloor));
	ALight* CorridorLamp = LampOver(Map.Level, FVector(0.5f * (StepX + LedgeX), 0.f, CorridorFloor));
	EXPECT_EQ(1, Seen(RoomALamp, 0.f, 0.f)) << "under room A's lamp";
	EXPECT_EQ(1, Seen(CorridorLamp, StepX - 40.f, 0.f)) << "in line with the doorway";
	EXPECT_EQ(0, Seen(CorridorLamp, StepX - 40.f, CorridorHalfWidth + 100.f)) << "behind the wall beside the doorway";
}

// The level's shared texture 8 is the fog's lookup: its red rises across the picture from none of the
// fog at the first column to all of it at the last, never falling, alike down every column; it eases
// in (a quarter of the way gives less than a quarter of the fog), is half-way at the middle and settles.
TEST_F(FirstMapLightingTest, TheLevelsFogLookupRisesEasingFromNoFogToAllOfIt)
{
	FLoadedMap Map = Load();
	ASSERT_NE(nullptr, Map.Level);
	ALevelInfo* Info = Map.Level->GetLevelInfo();
	ASSERT_NE(nullptr, Info);
	ASSERT_GT(Info->EffectTextures.Num(), 8);
	UTexture* Lookup = Info->EffectTextures(8);
	ASSERT_NE(nullptr, Lookup);
	ASSERT_EQ(TEXFMT_RGBA8, Lookup->Format);
	const INT W = Lookup->USize, H = Lookup->VSize;
	ASSERT_GE(W, 8);
	ASSERT_GE(H, 1);
	ASSERT_GT(Lookup->Mips.Num(), 0);
	// The texels stay in the file until asked for.
	Lookup->Mips(0).Data.Load();
	const TArray<BYTE>& Bytes = Lookup->Mips(0).Data.Bytes;
	ASSERT_EQ(W * H * 4, Bytes.Num());
	// Bytes blue, green, red, alpha.
	const auto Red = [&](INT X, INT Y) { return static_cast<INT>(Bytes((Y * W + X) * 4 + 2)); };
	EXPECT_EQ(0, Red(0, 0));
	EXPECT_EQ(255, Red(W - 1, 0));
	for (INT X = 1; X < W; ++X) EXPECT_GE(Red(X, 0), Red(X - 1, 0)) << "column " << X;
	for (INT Y = 1; Y < H; ++Y)
		for (INT X = 0; X < W; ++X) ASSERT_EQ(Red(X, 0), Red(X, Y)) << X << "," << Y;
	EXPECT_LT(Red((W - 1) / 4, 0), 64);
	EXPECT_NEAR(Red(W / 2, 0), 128, 8);
	EXPECT_GT(Red(3 * (W - 1) / 4, 0), 192);
}
