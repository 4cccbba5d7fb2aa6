// The first map's acoustic zones as the game reads them back: room A with the
// corridor and room B are two zones, each outlined by the walls that block
// sound and joined by the zone portal at the ledge; written to the occlusion
// file and read from it, a sound in room B reaches room A through the portal.
#include "FirstMapPlay.h"
#include "MapLayout.h"
#include "MapOcclusion.h"
#include "SoundWriter.h"

#include "audio/OcclusionFile.h"
#include "audio/OcclusionZones.h"
#include "core/System/TextFiles.h"
#include "engine/Level/LevelInfo.h"
#include "engine/World/Model.h"
#include "game/Zones/EZoneInfo.h"
#include "sound/SndPropagation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

class FirstMapOcclusionTest : public firstmapplay::FirstMapPlayTest
{
protected:
	void SetUp() override
	{
		firstmapplay::FirstMapPlayTest::SetUp();
		ASSERT_EQ(APSP_bCreatePropagationManager(0), 1);
	}
	void TearDown() override { APSP_DeinitSoundPropagation(); }

	// The map's occlusion file, written and read back into the module's zones.
	static std::vector<FAuroZoneEntry> WriteAndRead(ULevel* Level, const FString& MapFile)
	{
		std::vector<FAuroZoneEntry> Zones;
		FString Error, Fault;
		TArray<BYTE> Bytes;
		if (!appWriteMapOcclusion(Level, MapFile, Error) || !appLoadFileToArray(Bytes, *appOcclusionFileName(MapFile)) || Bytes.Num() == 0)
			return Zones;
		appLoadOcclusionZones(Level, &Bytes(0), static_cast<size_t>(Bytes.Num()), Zones, Fault);
		return Zones;
	}

	// The way through the portal: straight to its middle on the ledge, then
	// straight on to the source, with the one bend there (metres).
	struct FThroughPortal
	{
		float Length, Obstruction;
	};
	static FThroughPortal ThroughPortal(const FVector& Listener, const FVector& Source)
	{
		const FVector L = Listener * 0.01f, P = FVector(FirstMap::LedgeX, 0.f, 0.f) * 0.01f, S = Source * 0.01f;
		const FVector In = P - L, Out = S - P;
		const float Cosine = (In.X * Out.X + In.Y * Out.Y) / (In.Size2D() * Out.Size2D());
		// The leg beyond the bend is longer than the root of 2 m; the default bend is three.
		return {In.Size2D() + Out.Size2D(), std::min(1.f, std::fabs(Cosine - 1.f) / 3.f)};
	}
};

TEST_F(FirstMapOcclusionTest, EachRoomsOutlineIsWrittenAndReadBackAndTheLedgesPortalJoinsThem)
{
	firstmapplay::FLoadedMap Map = Load();
	ASSERT_NE(nullptr, Map.Level);
	ALevelInfo* Info = Map.Level->GetLevelInfo();
	UModel* Model = Map.Level->Model;
	ASSERT_GT(Model->Zones.Num(), FirstMap::RoomBZone);
	std::vector<AEOcclusionZone*> Occlusion;
	for (AActor* A : Map.Level->Actors)
		if (AEOcclusionZone* Z = Cast<AEOcclusionZone>(A)) Occlusion.push_back(Z);
	ASSERT_EQ(Occlusion.size(), 2u);
	const INT Rooms[] = {FirstMap::RoomAZone, FirstMap::RoomBZone};
	for (size_t r = 0; r < 2; ++r)
	{
		AActor* RoomZone = Model->Zones(Rooms[r]).ZoneActor;
		ASSERT_NE(nullptr, Cast<AEZoneInfo>(RoomZone)) << "room " << r;
		// The room keeps the level's ambient light.
		EXPECT_EQ(Cast<AEZoneInfo>(RoomZone)->AmbientBrightness, Info->AmbientBrightness);
		ASSERT_EQ(Occlusion[r]->Zones.Num(), 1);
		EXPECT_EQ(Occlusion[r]->Zones(0), RoomZone);
	}
	EXPECT_EQ(Map.Npc->Region.Zone, Model->Zones(FirstMap::RoomBZone).ZoneActor) << "the guard stands in room B";

	// Each outline is open at the ledge, its two ends reaching 5 units on along
	// the walls they end (walls cut into pieces add points along the straight runs).
	using namespace FirstMap;
	const FLOAT W = CorridorHalfWidth;
	struct FOutline
	{
		const char* Name;
		std::vector<std::pair<FLOAT, FLOAT>> Corners;
		FLOAT Xs[3];
		FLOAT Ys[3];
	};
	const FOutline Outlines[] = {
		{"room A and the corridor",
			{{-StepX, -StepX}, {StepX, -StepX}, {StepX, -W}, {LedgeX + 5, -W}, {LedgeX + 5, W}, {StepX, W}, {StepX, StepX}, {-StepX, StepX}},
			{-StepX, StepX, LedgeX + 5},
			{StepX, W, W}},
		{"room B", {{LedgeX, -W + 5}, {LedgeX, -StepX}, {RoomBEndX, -StepX}, {RoomBEndX, StepX}, {LedgeX, StepX}, {LedgeX, W - 5}},
			{LedgeX, RoomBEndX, RoomBEndX},
			{StepX, W - 5, W - 5}},
	};
	for (size_t r = 0; r < 2; ++r)
	{
		const FOutline& O = Outlines[r];
		SCOPED_TRACE(O.Name);
		const FOcclusionZoneDescription Plan = appDescribeOcclusionZone(Map.Level, Occlusion[r]);
		ASSERT_EQ(Plan.Polygons.size(), 1u);
		EXPECT_EQ(Plan.Polygons[0].Kind, 0);
		EXPECT_EQ(Plan.Polygons[0].Count, static_cast<INT>(Plan.Vertices.size()));
		for (const auto& C : O.Corners)
			EXPECT_TRUE(std::any_of(Plan.Vertices.begin(), Plan.Vertices.end(), [&](const FOcclusionVertex& V) { return V.X == C.first && V.Y == C.second; }))
				<< C.first << " " << C.second;
		for (const FOcclusionVertex& V : Plan.Vertices)
			EXPECT_TRUE(std::count(O.Xs, O.Xs + 3, V.X) || std::count(O.Ys, O.Ys + 3, std::fabs(V.Y))) << V.X << " " << V.Y;
	}

	const std::vector<FAuroZoneEntry> Zones = WriteAndRead(Map.Level, FString(enginetest::Wide(File).c_str()));
	// Started by the test, the module stays up after the writer.
	ASSERT_TRUE(APSP_bIsPropagationUp());
	ASSERT_EQ(Zones.size(), 3u);
	EXPECT_EQ(Zones[0].ZoneObject, Info);
	EXPECT_EQ(Zones[1].ZoneObject, Occlusion[0]);
	EXPECT_EQ(Zones[2].ZoneObject, Occlusion[1]);
	// One portal across the ledge between the two rooms, centred on the
	// corridor and open over the whole of its mouth.
	SNDPortalDescription* Portals = nullptr;
	ASSERT_EQ(APSP_lGetPortalDescriptions(&Portals), 1);
	const SNDPortalDescription& Ledge = Portals[0];
	EXPECT_TRUE((Ledge.ZoneA == Zones[1].Zone && Ledge.ZoneB == Zones[2].Zone) || (Ledge.ZoneA == Zones[2].Zone && Ledge.ZoneB == Zones[1].Zone));
	EXPECT_NEAR(Ledge.X1, LedgeX * 0.01f, 1e-4f);
	EXPECT_NEAR(Ledge.X2, LedgeX * 0.01f, 1e-4f);
	EXPECT_NEAR(Ledge.Y1 + Ledge.Y2, 0.f, 1e-4f);
	EXPECT_GE(std::fabs(Ledge.Y2 - Ledge.Y1), 2.f * W * 0.01f - 0.2f - 1e-4f);
	APSP_vFreePortalDescriptions(&Portals);

	const FVector& From = FirstMap::PlayerStart;
	struct FCase
	{
		const char* Name;
		FVector To;
		bool InRoomB;
	};
	const FCase Cases[] = {
		{"the ambience down the corridor", FVector(FirstSounds::AmbienceX, FirstSounds::AmbienceY, 0), true},
		{"room B behind its west wall", FVector(1100, 480, 0), true},
		{"room A's far corner", FVector(480, -480, 0), false},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		SNDZone* To = C.InRoomB ? Zones[2].Zone : Zones[1].Zone;
		float Length = 0.f, Obstruction = 0.f;
		ASSERT_EQ(APSP_bQueryPath(From.X * 0.01f, From.Y * 0.01f, Zones[1].Zone, C.To.X * 0.01f, C.To.Y * 0.01f, To, &Length, &Obstruction,
					  nullptr, 0),
			1);
		const float Straight = (C.To - From).Size2D() * 0.01f;
		if (C.InRoomB)
		{
			const FThroughPortal Expected = ThroughPortal(From, C.To);
			EXPECT_NEAR(Length, Expected.Length, 1e-3f);
			EXPECT_NEAR(Obstruction, Expected.Obstruction, 1e-4f);
		}
		else
		{
			EXPECT_NEAR(Length, Straight, 1e-3f);
			EXPECT_EQ(Obstruction, 0.f);
		}
	}
	std::vector<FAuroZoneEntry> Owned = Zones;
	appDestroyOcclusionZones(Owned);
}

// A sound in room B heard from the player start in room A comes through the
// ledge's portal: the path is the two legs meeting at the portal's middle,
// and its bend there gives the obstruction.
TEST_F(FirstMapOcclusionTest, ASoundInRoomBArrivesThroughTheLedgesPortal)
{
	firstmapplay::FLoadedMap Map = Load();
	ASSERT_NE(nullptr, Map.Level);
	std::vector<FAuroZoneEntry> Zones = WriteAndRead(Map.Level, FString(enginetest::Wide(File).c_str()));
	ASSERT_EQ(Zones.size(), 3u);
	SNDZone* RoomA = Zones[1].Zone;
	SNDZone* RoomB = Zones[2].Zone;

	using namespace FirstMap;
	const FVector Listener = PlayerStart;
	struct FCase
	{
		const char* Name;
		FVector Source;
	};
	const FCase Cases[] = {
		{"north of room B", FVector(1200, 400, 0)},
		{"south of room B", FVector(1200, -400, 0)},
		{"far end of room B", FVector(1900, 0, 0)},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		const FThroughPortal Expected = ThroughPortal(Listener, C.Source);
		float Length = 0.f, Obstruction = 0.f;
		ASSERT_EQ(APSP_bQueryPath(Listener.X * 0.01f, Listener.Y * 0.01f, RoomA, C.Source.X * 0.01f, C.Source.Y * 0.01f, RoomB, &Length,
					  &Obstruction, nullptr, 0),
			1);
		EXPECT_NEAR(Length, Expected.Length, 1e-3f);
		EXPECT_GT(Length, (C.Source - Listener).Size2D() * 0.01f + 1e-3f) << "the way bends at the ledge";
		EXPECT_NEAR(Obstruction, Expected.Obstruction, 1e-4f);
		EXPECT_GT(Obstruction, 0.f);
		// Heard the other way round the path is the same.
		float Back = 0.f;
		ASSERT_EQ(APSP_bQueryPath(C.Source.X * 0.01f, C.Source.Y * 0.01f, RoomB, Listener.X * 0.01f, Listener.Y * 0.01f, RoomA, &Back, nullptr,
					  nullptr, 0),
			1);
		EXPECT_NEAR(Back, Expected.Length, 1e-3f);
	}
	appDestroyOcclusionZones(Zones);
}
