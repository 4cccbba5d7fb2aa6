// The first map's NPC as a soldier, as the game loads and plays it: its
// pattern and room B's search points come with the map, and the road from its
// patrol to a search: it patrols room B, notices the player walking in light,
// turns to alert and takes cover with its rifle, and once the player's trail
// is cold searches room B's search points one by one, on the same
// states and places on every load; the level's music actor is in its fight
// state from the frame it is alerted until it gives up.
#include "FirstMapPlay.h"
#include "MapNpcs.h"
#include "MapPatterns.h"

#include "audio/EMusic.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Goals/GoalList.h"
#include "ai/Search/ESearchPoint.h"
#include "patterns/Soldier/BaseSoldier.h"

#include <cmath>
#include <sstream>
#include <vector>


namespace npcsearchtest
{
	using namespace FirstMap;
	using firstmapplay::FLoadedMap;
	// Where the player waits out of the NPC's sight: room A's far corner, off the corridor's line.
	const FVector Hidden(-400.f, -450.f, RoomAFloor + 84.f);
	constexpr INT PatrolFrames = 600;
	constexpr INT WalkToCornerFrames = 300;
	constexpr INT SearchFrames = 4000;
	constexpr FLOAT PlayerSpeed = 150.f;

	struct FRoad
	{
		std::string Log;
		std::vector<INT> NodesBeforeNotice;
		INT NoticedAt = -1;
		INT AlertedAt = -1;
		std::vector<AESearchPoint*> Searched;
		UBOOL bBackToOrders = 0;
		// The level's music: the first frame it was in its fight state, and whether it was calm again at the end.
		INT FightMusicAt = -1;
		UBOOL bCalmMusicAtEnd = 0;
	};

	// Patrol with the player hidden, then the player walks lit along room B's
	// ledge until the NPC is alerted, hides again, and the search runs out.
	FRoad Play(FLoadedMap& Map, AEPawn* Player, ABaseSoldier* Soldier)
	{
		FRoad Road;
		// The level's music actor ticks with the NPC, as the level ticks its actors.
		AEMusic* Music = appLevelMusicActor(Map.Level->GetLevelInfo());
		if (Music)
		{
			// What the level's start of play gives each actor.
			if (!Music->GetStateFrame()) Music->CreateStateFrame();
			if (!Music->LevelInfo) Music->LevelInfo = Map.Level->GetLevelInfo();
			Music->PostBeginPlay();
		}
		std::ostringstream Log;
		BYTE LastStep = 255;
		BYTE LastLevel = 255;
		auto Note = [&](INT Frame, const char* What) {
			const FVector& At = Map.Npc->Location;
			Log << Frame << ' ' << What << ' ' << Soldier->GetBehaviourStateName().GetAnsiText() << ' ' << INT(Soldier->SoldierBehaviour) << ' '
				<< INT(Soldier->AlertLevel) << ' ' << std::lround(At.X) << ',' << std::lround(At.Y) << '\n';
		};
		for (INT Frame = 0; Frame < PatrolFrames + WalkToCornerFrames + SearchFrames; ++Frame)
		{
			if (Frame >= PatrolFrames && Road.AlertedAt < 0 && Frame < PatrolFrames + WalkToCornerFrames)
			{
				// Down the ledge side of room B, in the light, across the NPC's patrol.
				const FLOAT Walked = PlayerSpeed * firstmapplay::Dt * static_cast<FLOAT>(Frame - PatrolFrames);
				Player->Location = FVector(1100.f, -450.f + Walked, RoomBFloor + 84.f);
				Player->Velocity = FVector(0.f, PlayerSpeed, 0.f);
			}
			else
			{
				Player->Location = Hidden;
				Player->Velocity = FVector(0.f, 0.f, 0.f);
			}
			Map.Step();
			if (Music)
			{
				// As the game ticks it: its level playing and script running, for its tick alone here.
				ALevelInfo* Info = Map.Level->GetLevelInfo();
				const UBOOL Begun = Info->HasBegunPlay(), Scriptable = GIsScriptable;
				Info->SetBegunPlay(1);
				GIsScriptable = 1;
				Music->eventTick(firstmapplay::Dt);
				GIsScriptable = Scriptable;
				Info->SetBegunPlay(Begun);
				if (Road.FightMusicAt < 0 && Music->IsInState(FName(TEXT("s_FightA")))) Road.FightMusicAt = Frame;
				Road.bCalmMusicAtEnd = Music->IsInState(FName(TEXT("Idle")));
			}
			if (Road.NoticedAt < 0 && Map.Mind->EventRecord.Subject == Player && Map.Mind->EventRecord.Code >= 122)
			{
				Road.NoticedAt = Frame;
				for (INT Node : Map.Mind->Host->Patrol.Visited) Road.NodesBeforeNotice.push_back(Node);
				Note(Frame, "noticed");
			}
			if (Road.AlertedAt < 0 && Soldier->IsAlerted()) Road.AlertedAt = Frame;
			if (Soldier->SoldierBehaviour != LastStep || Soldier->AlertLevel != LastLevel)
			{
				if (Soldier->SoldierBehaviour == SB_WalkingToPoint && LastStep != SB_WalkingToPoint) Road.Searched.push_back(Soldier->SearchResultPoint);
				Note(Frame, "state");
				LastStep = Soldier->SoldierBehaviour;
				LastLevel = Soldier->AlertLevel;
			}
			// Armed, it fights first; once the trail is cold it searches.
			if (Road.AlertedAt >= 0 && !Soldier->IsSearching() && !Soldier->IsFighting())
			{
				Road.bBackToOrders = 1;
				break;
			}
		}
		Road.Log = Log.str();
		return Road;
	}

	class FirstMapNpcSearchTest : public firstmapplay::FirstMapPlayTest
	{
	};
}

using namespace npcsearchtest;
using FirstMap::SearchPoints;
using FirstMap::LedgeX;

TEST_F(FirstMapNpcSearchTest, TheNpcsSoldierPatternAndRoomBsSearchPointsComeWithTheMap)
{
	npcsearchtest::FLoadedMap Map = Load();
	ASSERT_NE(nullptr, Map.Mind);
	Map.Pattern = firstmapplay::FindActor<AEPattern>(Map.Level);
	ABaseSoldier* Soldier = Cast<ABaseSoldier>(Map.Pattern);
	ASSERT_NE(nullptr, Soldier);
	EXPECT_EQ(Map.Mind, Soldier->Owner);
	std::vector<AESearchPoint*> Points;
	for (AActor* A : Map.Level->Actors)
		if (AESearchPoint* P = Cast<AESearchPoint>(A)) Points.push_back(P);
	ASSERT_EQ(SearchPoints().size(), Points.size());
	for (AESearchPoint* P : Points)
	{
		EXPECT_TRUE(P->IsEnabled());
		EXPECT_GT(P->Location.X, LedgeX) << "in room B";
	}
	Map.Step();
	EXPECT_EQ(static_cast<FAIEventPattern*>(Soldier), Map.Mind->Pattern) << "the pattern tied itself to the NPC's controller";
	EXPECT_EQ(Map.Mind, Soldier->Controller);
	ASSERT_NE(nullptr, Map.Mind->NavMesh);
	// Every search point stands on the map's mesh, where the search manager finds it.
	UESearchManager* Search = Soldier->GetSearchManager();
	Search->CollectSearchPoints();
	EXPECT_EQ(static_cast<INT>(Points.size()), Search->SearchPoints.Num());
}

TEST_F(FirstMapNpcSearchTest, TheNpcPatrolsNoticesTheLitPlayerTurnsToAlertAndSearchesTheSameWayEveryLoad)
{
	npcsearchtest::FRoad Roads[2];
	for (npcsearchtest::FRoad& Road : Roads)
	{
		npcsearchtest::FLoadedMap Map = Load();
		ASSERT_NE(nullptr, Map.Mind);
		Map.Pattern = firstmapplay::FindActor<AEPattern>(Map.Level);
		ABaseSoldier* Soldier = Cast<ABaseSoldier>(Map.Pattern);
		ASSERT_NE(nullptr, Soldier);
		AEPawn* Player = PlacePlayer(Map, Hidden);
		ASSERT_NE(nullptr, Player);
		Road = Play(Map, Player, Soldier);
		SCOPED_TRACE(Road.Log);

		ASSERT_GE(Road.NodesBeforeNotice.size(), 2u) << "it walked its patrol before the player came";
		for (size_t i = 0; i < Road.NodesBeforeNotice.size(); ++i) EXPECT_EQ(static_cast<INT>(i % 4), Road.NodesBeforeNotice[i]);
		ASSERT_GE(Road.NoticedAt, PatrolFrames) << "nobody is noticed while the player hides";
		EXPECT_EQ(Road.NoticedAt, Road.AlertedAt) << "alerted on the frame whose delivery told it";
		EXPECT_EQ(Road.AlertedAt, Road.FightMusicAt) << "the level's music turns to the fight as the guard is alerted";
		EXPECT_TRUE(Road.bCalmMusicAtEnd) << "and back to the calm music once it gave up its search";
		ASSERT_EQ(SearchPoints().size(), Road.Searched.size()) << "each search point of room B once";
		for (size_t i = 0; i < Road.Searched.size(); ++i)
			for (size_t j = i + 1; j < Road.Searched.size(); ++j) EXPECT_NE(Road.Searched[i], Road.Searched[j]);
		EXPECT_TRUE(Road.bBackToOrders) << "with no point left the soldier goes back to its patrol";
		EXPECT_EQ(GOAL_Patrol, Map.Mind->GoalList->Head->GoalType);
		EXPECT_LT(Soldier->AlertLevel, PatternAlertedLevel);
		// It walked to each point it searched.
		const TArray<FVector>& Walked = Soldier->GetSearchManager()->VisitedPoints;
		ASSERT_EQ(static_cast<INT>(Road.Searched.size()), Walked.Num());
		for (INT i = 0; i < Walked.Num(); ++i)
			EXPECT_LT((Walked(i) - Road.Searched[i]->Location).Size2D(), 2.f * Map.Npc->CollisionRadius) << "search point " << i;
	}
	EXPECT_EQ(Roads[0].Log, Roads[1].Log);
	// The road as both build types play it: frame, what happened, state,
	// search step, alert level, where the NPC stands. The player's light is
	// the test's own (it stands lit), so only the NPC's walking, sight and
	// search decide it; a change to them that moves the road is seen here.
	const char* Expected =
		"0 state s_Default 0 0 1534,-257\n"
		"740 noticed s_TakeCoverB 4 4 1790,-318\n"
		"740 state s_TakeCoverB 4 4 1790,-318\n"
		"758 state s_TakeCoverB 5 4 1791,-258\n"
		"835 state s_TakeCoverB 6 4 1088,171\n"
		"1490 state s_Search 1 4 1088,171\n"
		"1504 state s_Search 2 4 1175,152\n"
		"1547 state s_Search 3 4 1201,346\n"
		"1607 state s_Search 1 4 1201,346\n"
		"1618 state s_Search 2 4 1201,346\n"
		"1763 state s_Search 3 4 1896,348\n"
		"1823 state s_Search 1 4 1896,348\n"
		"1831 state s_Search 2 4 1896,348\n"
		"1984 state s_Search 3 4 1849,-396\n"
		"2044 state s_Search 1 4 1849,-396\n"
		"2049 state s_Default 0 3 1849,-396\n";
	EXPECT_EQ(Expected, Roads[0].Log);
}
