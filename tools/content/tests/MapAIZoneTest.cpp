// Room B's AI zone as the game loads and plays the first map: the NPC is its
// member, the player coming down the ledge passes its gate and is inside, and
// the NPC's alert at the sight of him raises the level's alarm once, on the
// same frame of every load; going back up the corridor he leaves the zone.
#include "FirstMapPlay.h"
#include "MapAIZone.h"

#include "engine/Level/AIZone.h"
#include "gameplay/Rules/MissionZones.h"
#include "patterns/Soldier/BaseSoldier.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

namespace mapaizonetest
{
	using namespace FirstMap;
	using firstmapplay::FindActor;
	using firstmapplay::FLoadedMap;

	const FVector Hidden(-400.f, -450.f, RoomAFloor + 84.f);
	constexpr INT PatrolFrames = 600;
	constexpr INT MaxFrames = 3000;
	constexpr FLOAT PlayerSpeed = 150.f;
	// A pawn's centre above the floor it stands on.
	FLOAT StandingZ(FLOAT X) { return (X < LedgeX ? CorridorFloor : RoomBFloor) + 84.f; }

	struct FZoneRoad
	{
		std::string Log;
		INT InsideAt = -1;
		INT AlertedAt = -1;
		INT AlarmAt = -1;
		INT LeftAt = -1;
		INT HighestAlarm = 0;
	};

	class FirstMapAIZoneTest : public firstmapplay::FirstMapPlayTest
	{
	protected:
		// The zone as the level's begin play leaves it: listed by the level, its members told no player is near.
		static AEAIZone* BeginZone(FLoadedMap& Map)
		{
			AEAIZone* Zone = FindActor<AEAIZone>(Map.Level);
			if (!Zone) return nullptr;
			// The engine's load hands every actor its level information first.
			Zone->LevelInfo = Map.Level->GetLevelInfo();
			Zone->BeginPlayHook();
			Zone->PostBeginPlay();
			return Zone;
		}

		// Hidden while the NPC patrols, then in the dark down the corridor, across
		// the gate and along room B's ledge side in the light until the NPC is alerted,
		// then back the same way up into the corridor while it searches.
		static FZoneRoad Play(FLoadedMap& Map, AEAIZone* Zone, AEPawn* Player, ABaseSoldier* Soldier)
		{
			FZoneRoad Road;
			std::ostringstream Log;
			ALevelInfo* Info = Map.Level->GetLevelInfo();
			FVector Walker(LedgeX - 200.f, 0.f, 0.f);
			FLOAT Heading = 1.f;
			FLOAT Sideways = -1.f;
			for (INT Frame = 0; Frame < MaxFrames; ++Frame)
			{
				if (Frame < PatrolFrames)
					Player->Location = Hidden;
				else
				{
					const FLOAT Step = PlayerSpeed * firstmapplay::Dt;
					// Along +X past the ledge, then along it; once alerted, back to the corridor's line and up it.
					if (Road.AlertedAt >= 0) Heading = -1.f;
					if (Heading > 0.f && Walker.X < LedgeX + 80.f)
						Walker.X += Step;
					else if (Heading > 0.f)
					{
						// Up and down the ledge side, across the NPC's patrol.
						Walker.Y += Sideways * Step;
						if (Walker.Y <= -450.f || Walker.Y >= 350.f) Sideways = -Sideways;
					}
					else if (std::fabs(Walker.Y) > Step)
						Walker.Y -= (Walker.Y > 0.f ? Step : -Step);
					else if (Walker.Y != 0.f)
						Walker.Y = 0.f;
					else if (Walker.X > LedgeX - 200.f)
						Walker.X -= Step;
					Player->Location = FVector(Walker.X, Walker.Y, StandingZ(Walker.X));
					// He keeps to the dark until he is down in room B, then steps into the light.
					Player->CachedVisibility = Walker.X < LedgeX + 80.f ? 0.f : firstmapplay::LitVisibility;
				}
				Map.Step();
				Info->LevelTime = static_cast<FLOAT>(Map.Level->TimeSeconds);
				appMissionZonesFrame(Player);
				Zone->Tick(firstmapplay::Dt, 0);
				if (Road.InsideAt < 0 && Zone->IsPlayerInside())
				{
					Road.InsideAt = Frame;
					Log << Frame << " inside at " << std::lround(Player->Location.X) << '\n';
				}
				if (Road.AlertedAt < 0 && Soldier->IsAlerted())
				{
					Road.AlertedAt = Frame;
					Log << Frame << " alerted\n";
				}
				if (Road.AlarmAt < 0 && Info->AlarmLevel > 0)
				{
					Road.AlarmAt = Frame;
					Log << Frame << " alarm " << Info->AlarmLevel << " active " << INT(Zone->IsActive()) << '\n';
				}
				Road.HighestAlarm = std::max(Road.HighestAlarm, Info->AlarmLevel);
				if (Road.InsideAt >= 0 && Road.LeftAt < 0 && !Zone->IsPlayerInside())
				{
					Road.LeftAt = Frame;
					Log << Frame << " left at " << std::lround(Player->Location.X) << '\n';
				}
				if (Road.LeftAt >= 0) break;
			}
			Road.Log = Log.str();
			return Road;
		}
	};
}

using namespace mapaizonetest;

TEST_F(FirstMapAIZoneTest, RoomBsZoneHoldsItsNpcAndItsGateFacesRoomB)
{
	FLoadedMap Map = Load();
	ASSERT_NE(nullptr, Map.Npc);
	AEAIZone* Zone = FindActor<AEAIZone>(Map.Level);
	AEAIVolume* Gate = FindActor<AEAIVolume>(Map.Level);
	ASSERT_NE(nullptr, Zone);
	ASSERT_NE(nullptr, Gate);
	// Room B's two guards, the patrolling one first; the NPCs of room A are not the zone's.
	ASSERT_EQ(2, Zone->Pawns.Num());
	EXPECT_EQ(static_cast<APawn*>(Map.Npc), Zone->Pawns(0));
	for (APawn* Member : Zone->Pawns) EXPECT_GT(Member->Location.X, LedgeX);
	EXPECT_EQ(Zone, Gate->AIZone);
	EXPECT_FLOAT_EQ(AIZoneCalmDelay, Zone->CalmDelay);
	EXPECT_FLOAT_EQ(AIGateRadius, Gate->CollisionRadius);
	EXPECT_FLOAT_EQ(AIGateHalfHeight, Gate->CollisionHeight);
	EXPECT_TRUE(Zone->HasFlag3(AF3_Hidden) && Gate->HasFlag3(AF3_Hidden)) << "markers draw nothing";
	EXPECT_FALSE(Zone->HasFlag3(AF3_CollideActors) || Gate->HasFlag3(AF3_CollideActors)) << "nor block anyone";
	// The side test: room B is inside, the corridor outside.
	AEPawn* Player = PlacePlayer(Map, FVector(LedgeX + 60.f, 0.f, StandingZ(LedgeX + 60.f)));
	ASSERT_NE(nullptr, Player);
	EXPECT_TRUE(Gate->IsOnInside(Player));
	Player->Location = FVector(LedgeX - 60.f, 0.f, StandingZ(LedgeX - 60.f));
	EXPECT_FALSE(Gate->IsOnInside(Player));

	ASSERT_EQ(Zone, BeginZone(Map));
	EXPECT_TRUE(Map.Level->GetLevelInfo()->AIZones.ContainsItem(Zone));
	EXPECT_TRUE(Map.Npc->ZoneFlags & PZF_ZonePlayerAbsent);
}

TEST_F(FirstMapAIZoneTest, TheNpcsAlertRaisesTheLevelsAlarmOnceWhileThePlayerIsInRoomB)
{
	FZoneRoad Roads[2];
	for (FZoneRoad& Road : Roads)
	{
		FLoadedMap Map = Load();
		ASSERT_NE(nullptr, Map.Mind);
		Map.Pattern = FindActor<AEPattern>(Map.Level);
		ABaseSoldier* Soldier = Cast<ABaseSoldier>(Map.Pattern);
		ASSERT_NE(nullptr, Soldier);
		AEAIZone* Zone = BeginZone(Map);
		ASSERT_NE(nullptr, Zone);
		AEPawn* Player = PlacePlayer(Map, Hidden);
		ASSERT_NE(nullptr, Player);
		Road = Play(Map, Zone, Player, Soldier);
		SCOPED_TRACE(Road.Log);

		ASSERT_GE(Road.InsideAt, PatrolFrames) << "inside only once he passed the gate";
		ASSERT_GT(Road.AlertedAt, Road.InsideAt) << "the NPC saw him in room B";
		EXPECT_EQ(Road.AlertedAt, Road.AlarmAt) << "the alarm rose on the frame of the alert";
		EXPECT_EQ(1, Road.HighestAlarm) << "one sighting, one alarm";
		EXPECT_GT(Road.LeftAt, Road.AlarmAt) << "back up the corridor he left the zone";
		EXPECT_TRUE(Zone->IsActive()) << "the zone stays alarmed through its calm-down";
		EXPECT_TRUE(Map.Npc->PawnFlags & PF_Alarmed);
		EXPECT_FALSE(Zone->HasPlayer(Player));
	}
	EXPECT_EQ(Roads[0].Log, Roads[1].Log);
	// Frame, what happened: the player's walk is the test's own, so the NPC's
	// sight and the zone's gate and alarm decide it.
	const char* Expected =
		"639 inside at 1024\n"
		"894 alerted\n"
		"894 alarm 1 active 1\n"
		"970 left at 1019\n";
	EXPECT_EQ(Expected, Roads[0].Log);
}
