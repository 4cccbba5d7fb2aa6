/*
 * Sends an NPC to a destination where somebody already stands and checks whether, and where to,
 * the destination is moved. Other pawns go into the host's pawn list, and the mover consults them
 * when it clears a destination or tests a point. One test walks the whole way to the report; the
 * rest call the mover directly. The mesh has to be laid first, because a replacement spot must lie
 * on it.
 */
#include "WalkWorld.h"

#include <map>

namespace
{
	using walktest::WalkTest;

	// The test level lets other NPCs have walking state of their own.
	class DestinationRoomTest : public WalkTest
	{
	protected:
		// The fixture keeps ownership: the host's list only refers to the pawn, and TearDown
		// deletes it.
		APawn* Standing(const FVector& Where)
		{
			APawn* P = aitest::NewPawn(Where, 0);
			Others.push_back(P);
			Host.PawnList.AddItem(P);
			return P;
		}
		void TearDown() override
		{
			for (APawn* P : Others) delete P;
			WalkTest::TearDown();
		}
		std::vector<APawn*> Others;
	};

	TEST_F(DestinationRoomTest, AStandingNpcOnTheDestinationMakesTheWalkerStopShort)
	{
		UseMesh(12, 7);
		Standing(FVector(1050.f, 350.f, 87.5f));
		MoveTo(FVector(1050.f, 350.f, 0.f));
		ASSERT_GT(RunUntilReport(900), 0);
		EXPECT_EQ(Host.Reports.back().Code, GEV_GoalSucceeded);
		// The first spot: 80 units from the destination, back towards where the walker came from.
		EXPECT_NEAR(Npc->Location.X, 970.f, Npc->CollisionRadius);
		EXPECT_NEAR(Npc->Location.Y, 350.f, Npc->CollisionRadius);
		// The destination first asked for is remembered, although the walk ended at the spot 80
		// units short of it.
		EXPECT_EQ(Mover->BlockedDestination, FVector(1050.f, 350.f, 0.f));
	}

	TEST_F(DestinationRoomTest, WhoStandsThereDecidesWhetherTheDestinationMoves)
	{
		UseMesh(12, 7);
		APawn* Other = Standing(FVector(1050.f, 350.f, 87.5f));
		struct FCase
		{
			const char* Name;
			UBOOL bPlayer;
			FVector Velocity;
			UBOOL bMoved;
		} Cases[] = {
			{"APlayerIsLeftAlone", 1, FVector(0.f, 0.f, 0.f), 0},
			{"AWalkingNpcWillBeGone", 0, FVector(100.f, 0.f, 0.f), 0},
			{"AStandingNpc", 0, FVector(0.f, 0.f, 0.f), 1},
		};
		for (const FCase& C : Cases)
		{
			Other->ActorFlags2 = AF2_IsPawn | (C.bPlayer ? DWORD(AF2_IsPlayerPawn) : 0u);
			Other->Velocity = C.Velocity;
			Mover->DestinationBlocked = FVector(0.f, 0.f, 0.f);
			// ClearDestination changes its argument in place, so each case needs a fresh copy to
			// compare with.
			FVector Destination(1050.f, 350.f, 0.f);
			Mover->ClearDestination(Destination);
			EXPECT_EQ(Destination != FVector(1050.f, 350.f, 0.f), C.bMoved) << C.Name;
		}
		EXPECT_EQ(Host.DestinationEvents, 1) << "only the NPC that stays is told";
	}

	TEST_F(DestinationRoomTest, WithoutAFreeSpotTheDestinationStaysAndTheNextCallTriesAgain)
	{
		// A floor one square wide ending at x = 1100: the spots beside and beyond it are off the mesh.
		UseMesh(11, 1);
		// The mesh is a single row from Y = 0 to 100, so the walker is moved off its usual start
		// at Y = 350.
		Npc->Location = FVector(150.f, 50.f, 87.5f);
		Standing(FVector(1050.f, 50.f, 87.5f));
		// This one stands on the first spot, 1050 - 80 = 970; the next blocks the floor further
		// back.
		Standing(FVector(970.f, 50.f, 87.5f));
		Standing(FVector(900.f, 50.f, 87.5f));
		// A failed search is not remembered: the second call looks again and tells the standing
		// NPC again, taking the count from 1 to 2.
		for (INT Call = 1; Call <= 2; ++Call)
		{
			FVector Destination(1050.f, 50.f, 0.f);
			Mover->ClearDestination(Destination);
			EXPECT_EQ(Destination, FVector(1050.f, 50.f, 0.f));
			EXPECT_EQ(Host.DestinationEvents, Call);
		}
	}

	TEST_F(DestinationRoomTest, APointIsOccupiedByAPawnNearbyOrInsideAnObject)
	{
		UseMesh(12, 7);
		Standing(FVector(500.f, 350.f, 87.5f));
		Crate(FVector(800.f, 350.f, 0.f), 50.f, 40.f);
		// Two pawns of radius 30 need 60 units between them: 50 is too close, 61 is free.
		EXPECT_TRUE(Mover->IsPointOccupied(FVector(550.f, 350.f, 87.5f)));
		EXPECT_FALSE(Mover->IsPointOccupied(FVector(561.f, 350.f, 87.5f)));
		// The crate counts as a box. This corner point is about 56.6 from its centre, beyond the
		// radius of 50, yet only 40 along each axis. The box is not widened by the walker: 860 is
		// 10 past its face and free.
		EXPECT_TRUE(Mover->IsPointOccupied(FVector(840.f, 390.f, 40.f)));
		EXPECT_FALSE(Mover->IsPointOccupied(FVector(860.f, 350.f, 40.f)));
		EXPECT_FALSE(Mover->IsPointOccupied(Npc->Location)) << "the NPC's own pawn does not count";
	}
}
