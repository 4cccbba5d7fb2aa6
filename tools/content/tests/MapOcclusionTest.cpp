// The first map's acoustic zone as the game reads it back: the outline of its
// rooms blocks sound, written to the occlusion file and read from it, so a
// sound in room B behind its west wall is heard round the corner and the
// ambience down the corridor is heard straight.
#include "FirstMapPlay.h"
#include "MapLayout.h"
#include "MapOcclusion.h"
#include "SoundWriter.h"

#include "audio/OcclusionFile.h"
#include "audio/OcclusionZones.h"
#include "core/System/TextFiles.h"
#include "engine/Level/LevelInfo.h"
#include "sound/SndPropagation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

class FirstMapOcclusionTest : public firstmapplay::FirstMapPlayTest
{
protected:
	void SetUp() override
	{
		firstmapplay::FirstMapPlayTest::SetUp();
		ASSERT_EQ(APSP_bCreatePropagationManager(0), 1);
	}
	void TearDown() override { APSP_DeinitSoundPropagation(); }
};

TEST_F(FirstMapOcclusionTest, TheRoomsOutlineIsWrittenAndReadBackAndBendsTheWayRoundTheWalls)
{
	firstmapplay::FLoadedMap Map = Load();
	ASSERT_NE(nullptr, Map.Level);
	ALevelInfo* Info = Map.Level->GetLevelInfo();
	AEOcclusionZone* Zone = firstmapplay::FindActor<AEOcclusionZone>(Map.Level);
	ASSERT_NE(nullptr, Zone);
	ASSERT_EQ(Zone->Zones.Num(), 1);
	EXPECT_EQ(Zone->Zones(0), Info);

	// Room A, the corridor and room B make one closed outline through their
	// twelve corners (walls cut into pieces add points along the straight runs).
	const FOcclusionZoneDescription Plan = appDescribeOcclusionZone(Map.Level, Zone);
	ASSERT_EQ(Plan.Polygons.size(), 1u);
	EXPECT_EQ(Plan.Polygons[0].Kind, 1);
	EXPECT_EQ(Plan.Polygons[0].Count, static_cast<INT>(Plan.Vertices.size()));
	using namespace FirstMap;
	const FLOAT W = CorridorHalfWidth;
	const FLOAT Corners[][2] = {{-StepX, -StepX}, {StepX, -StepX}, {StepX, -W}, {LedgeX, -W}, {LedgeX, -StepX}, {RoomBEndX, -StepX},
		{RoomBEndX, StepX}, {LedgeX, StepX}, {LedgeX, W}, {StepX, W}, {StepX, StepX}, {-StepX, StepX}};
	for (const auto& C : Corners)
		EXPECT_TRUE(std::any_of(Plan.Vertices.begin(), Plan.Vertices.end(), [&](const FOcclusionVertex& V) { return V.X == C[0] && V.Y == C[1]; }))
			<< C[0] << " " << C[1];
	// Nothing else: every point lies on the outline of the rooms' boxes.
	for (const FOcclusionVertex& V : Plan.Vertices)
		EXPECT_TRUE(V.X == -StepX || V.X == StepX || V.X == LedgeX || V.X == RoomBEndX || V.Y == -StepX || V.Y == StepX || V.Y == W || V.Y == -W)
			<< V.X << " " << V.Y;

	FString Error;
	const FString MapFile(enginetest::Wide(File).c_str());
	ASSERT_TRUE(appWriteMapOcclusion(Map.Level, MapFile, Error));
	// Started by the test, the module stays up after the writer.
	ASSERT_TRUE(APSP_bIsPropagationUp());
	TArray<BYTE> Bytes;
	ASSERT_TRUE(appLoadFileToArray(Bytes, *appOcclusionFileName(MapFile)));
	std::vector<FAuroZoneEntry> Zones;
	FString Fault;
	appLoadOcclusionZones(Map.Level, &Bytes(0), static_cast<size_t>(Bytes.Num()), Zones, Fault);
	ASSERT_EQ(Zones.size(), 2u);
	EXPECT_EQ(Zones[0].ZoneObject, Info);
	EXPECT_EQ(Zones[1].ZoneObject, Zone);

	const FVector& From = FirstMap::PlayerStart;
	struct FCase
	{
		const char* Name;
		FVector To;
		bool Obstructed;
	};
	const FCase Cases[] = {
		{"the ambience down the corridor", FVector(FirstSounds::AmbienceX, FirstSounds::AmbienceY, 0), false},
		{"room B behind its west wall", FVector(1100, 480, 0), true},
		{"room A's far corner", FVector(480, -480, 0), false},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		float Length = 0.f, Obstruction = 0.f;
		ASSERT_EQ(APSP_bQueryPath(From.X * 0.01f, From.Y * 0.01f, Zones[1].Zone, C.To.X * 0.01f, C.To.Y * 0.01f, Zones[1].Zone, &Length,
					  &Obstruction, nullptr, 0),
			1);
		const float Straight = (C.To - From).Size2D() * 0.01f;
		if (C.Obstructed)
		{
			EXPECT_GT(Length, Straight + 0.01f);
			EXPECT_GT(Obstruction, 0.1f);
		}
		else
		{
			EXPECT_NEAR(Length, Straight, 1e-3f);
			EXPECT_EQ(Obstruction, 0.f);
		}
	}
	appDestroyOcclusionZones(Zones);
}

// A sound in room B heard from the player start in room A bends once, at the
// corner where the corridor opens into room B on the source's side: the path
// is that corner's two legs, and its bend gives the obstruction.
TEST_F(FirstMapOcclusionTest, ASoundInRoomBArrivesByTheCorridorsCorner)
{
	firstmapplay::FLoadedMap Map = Load();
	ASSERT_NE(nullptr, Map.Level);
	FString Error;
	const FString MapFile(enginetest::Wide(File).c_str());
	ASSERT_TRUE(appWriteMapOcclusion(Map.Level, MapFile, Error));
	TArray<BYTE> Bytes;
	ASSERT_TRUE(appLoadFileToArray(Bytes, *appOcclusionFileName(MapFile)));
	std::vector<FAuroZoneEntry> Zones;
	FString Fault;
	appLoadOcclusionZones(Map.Level, &Bytes(0), static_cast<size_t>(Bytes.Num()), Zones, Fault);
	ASSERT_EQ(Zones.size(), 2u);
	SNDZone* Rooms = Zones[1].Zone;

	using namespace FirstMap;
	const FVector Listener = PlayerStart;
	struct FCase
	{
		const char* Name;
		FVector Source;
		FVector Corner;
	};
	const FCase Cases[] = {
		{"north of room B", FVector(1200, 400, 0), FVector(LedgeX, CorridorHalfWidth, 0)},
		{"south of room B", FVector(1200, -400, 0), FVector(LedgeX, -CorridorHalfWidth, 0)},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// In metres, as the module has them.
		const FVector L = Listener * 0.01f, Corner = C.Corner * 0.01f, S = C.Source * 0.01f;
		const FVector In = Corner - L, Out = S - Corner;
		const float Expected = In.Size2D() + Out.Size2D();
		// One bend: one minus the cosine of its turn (the leg beyond it is longer than
		// the root of 2 m), over the default bend of three.
		const float Cosine = (In.X * Out.X + In.Y * Out.Y) / (In.Size2D() * Out.Size2D());
		const float ExpectedObstruction = std::min(1.f, std::fabs(Cosine - 1.f) / 3.f);
		float Length = 0.f, Obstruction = 0.f;
		ASSERT_EQ(APSP_bQueryPath(L.X, L.Y, Rooms, S.X, S.Y, Rooms, &Length, &Obstruction, nullptr, 0), 1);
		EXPECT_NEAR(Length, Expected, 1e-3f);
		EXPECT_GT(Length, (S - L).Size2D() + 0.1f) << "the straight line goes through the corridor's wall";
		EXPECT_NEAR(Obstruction, ExpectedObstruction, 1e-4f);
		EXPECT_GT(Obstruction, 0.f);
	}
	appDestroyOcclusionZones(Zones);
}
