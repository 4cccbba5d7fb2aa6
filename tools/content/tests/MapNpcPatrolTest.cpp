// The first map's NPC as the game meets it: the map written with its
// navigation mesh and read back, the NPC's controller run frame by frame with
// the NPC's own walking physics. It walks its patrol round room B node by node
// in order, on the same positions on every load, and notices a lit player
// standing in front of it.
#include "FirstMapPlay.h"
#include "MapNpcs.h"

#include "ai/Controller/EAIController.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Patrol/PatrolRoute.h"
#include "core/Object/CoreClasses.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Package/UnLinker.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/World/Model.h"
#include "game/Pawns/EAIPawn.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
	using namespace FirstMap;
	using firstmapplay::FLoadedMap;
}

class FirstMapNpcTest : public firstmapplay::FirstMapPlayTest
{
};

namespace
{
	// Where the NPC stands on every frame of a walk of Frames frames, and the nodes it reached.
	struct FWalk
	{
		std::vector<FVector> Track;
		std::vector<INT> Nodes;
	};

	FWalk Walk(FLoadedMap& Map, INT Frames)
	{
		FWalk W;
		for (INT i = 0; i < Frames; ++i)
		{
			Map.Step();
			W.Track.push_back(Map.Npc->Location);
		}
		if (Map.Mind->Host)
			for (INT Node : Map.Mind->Host->Patrol.Visited) W.Nodes.push_back(Node);
		return W;
	}
}

TEST_F(FirstMapNpcTest, TheNpcWalksItsPatrolNodesInOrderOnTheSamePathEveryLoad)
{
	FLoadedMap First = Load();
	ASSERT_NE(nullptr, First.Mind);
	constexpr INT Frames = 1200;
	const FWalk A = Walk(First, Frames);
	// The first update bound the controller to the level and made its goals.
	ASSERT_NE(nullptr, First.Mind->GoalList);
	ASSERT_NE(nullptr, First.Mind->GoalList->Head);
	EXPECT_EQ(GOAL_Patrol, First.Mind->GoalList->Head->GoalType) << "the pawn's initial goal record gives a patrol, which never ends";
	ASSERT_NE(nullptr, First.Mind->Host);
	const FPatrolTable& Table = First.Mind->Host->PatrolTable;
	ASSERT_EQ(1, Table.Paths.Num());
	ASSERT_EQ(4, Table.Paths(0).Nodes.Num());
	EXPECT_TRUE(Table.Paths(0).Flags & PPF_Loop);

	// The nearest node first (node 0; node 1 is as near and comes later), then round the loop.
	ASSERT_GE(A.Nodes.size(), 6u) << "in 40 s a patrol of 13 s of walking and 4 s of waiting a round goes round more than once";
	for (size_t i = 0; i < A.Nodes.size(); ++i) EXPECT_EQ(static_cast<INT>(i % 4), A.Nodes[i]) << "stop " << i;

	// It reached each node where the node stands, stayed on room B's floor and inside the room.
	const FLOAT H = First.Npc->CollisionHeight;
	FLOAT NearestTo[4] = {1e10f, 1e10f, 1e10f, 1e10f};
	for (const FVector& P : A.Track)
	{
		ASSERT_NEAR(RoomBFloor + H, P.Z, 2.5f);
		ASSERT_GT(P.X, LedgeX);
		ASSERT_LT(P.X, RoomBEndX);
		for (INT n = 0; n < 4; ++n) NearestTo[n] = std::min(NearestTo[n], (P - PatrolStops[n].Location).Size2D());
	}
	for (INT n = 0; n < 4; ++n) EXPECT_LT(NearestTo[n], First.Npc->CollisionRadius) << "node " << n;

	// A second load walks the same path, frame by frame.
	FLoadedMap Second = Load();
	ASSERT_NE(nullptr, Second.Mind);
	const FWalk B = Walk(Second, Frames);
	ASSERT_EQ(A.Track.size(), B.Track.size());
	for (size_t i = 0; i < A.Track.size(); ++i)
	{
		ASSERT_EQ(A.Track[i].X, B.Track[i].X) << "frame " << i;
		ASSERT_EQ(A.Track[i].Y, B.Track[i].Y) << "frame " << i;
		ASSERT_EQ(A.Track[i].Z, B.Track[i].Z) << "frame " << i;
	}
	EXPECT_EQ(A.Nodes, B.Nodes);
}

TEST_F(FirstMapNpcTest, ALitPlayerInFrontOfTheNpcBecomesItsKnownEnemyAndOneBehindItDoesNot)
{
	struct FCase
	{
		const char* What;
		FVector At;
		UBOOL bNoticed;
	};
	// The NPC faces room B's ledge (-X); the room's light hangs over its middle.
	const FCase Cases[] = {
		{"in front, under the light", FVector(1152.f, -256.f, RoomBFloor + 84.f), 1},
		{"behind, under the light", FVector(1920.f, -256.f, RoomBFloor + 84.f), 0},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		FLoadedMap Map = Load();
		ASSERT_NE(nullptr, Map.Mind);
		AEPawn* Player = PlacePlayer(Map, Case.At);
		ASSERT_NE(nullptr, Player);
		for (INT i = 0; i < 60; ++i) Map.Step();
		FNpcKnowledge* K = Map.Mind->Knowledge();
		ASSERT_NE(nullptr, K);
		const INT Index = K->FindKnownActor(Player);
		ASSERT_GE(Index, 0) << "the local player is known to every NPC";
		EXPECT_EQ(Player, K->Enemy);
		EXPECT_EQ(Player, Map.Mind->GetCurrentEnemy());
		const FKnownActor& R = K->KnownActors(Index);
		if (Case.bNoticed)
		{
			EXPECT_TRUE(R.Has(KF_Visible));
			EXPECT_GE(R.Awareness, AWARE_Full);
			EXPECT_EQ(R.Awareness, Map.Mind->GetAwareness(Index));
			// The sight went out as an AI event through the controller's record.
			EXPECT_EQ(Player, Map.Mind->EventRecord.Subject);
			EXPECT_EQ(R.Awareness, Map.Mind->EventRecord.Code);
		}
		else
		{
			EXPECT_FALSE(R.Has(KF_Visible));
			EXPECT_LT(R.Awareness, AWARE_Low);
			EXPECT_NE(Player, Map.Mind->EventRecord.Subject);
		}
	}
}
