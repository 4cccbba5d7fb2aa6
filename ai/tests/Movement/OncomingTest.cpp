/*
 * Lets two NPCs approach each other and checks how their movers settle who waits and how they
 * pass. Each mover names the other's pawn, and the host's table leads from a pawn to its mover, so
 * one side can set the other's wait. The full encounter moves both pawns frame by frame; the other
 * tests call the negotiation directly and read its timers.
 */
#include "WalkWorld.h"

#include "core/Base/Hashes.h"

namespace
{
	using walktest::WalkTest;

	// Two NPCs paired to negotiate, walking the length of a 300-wide hall towards each other.
	class OncomingTest : public WalkTest
	{
	protected:
		void SetUp() override
		{
			WalkTest::SetUp();
			// The draws of who goes first come from a seeded generator.
			walktest::FSeededDraws::Install(12345);
			Other = aitest::NewPawn(FVector(1050.f, 150.f, 87.5f), 0);
			Npc->Location = FVector(150.f, 150.f, 87.5f);
			Host.PawnList.AddItem(Other);
			OtherMover = new FNpcMover(Host, Other);
			Host.Movers = {{Npc, Mover}, {Other, OtherMover}};
			// The pairing has to be mutual and flagged on both sides, with one initiator between
			// them.
			Mover->FollowedPawn = Other;
			OtherMover->FollowedPawn = Npc;
			Mover->NegotiateFlags = OtherMover->NegotiateFlags = 1;
			Mover->bPairInitiator = 1;
		}
		void TearDown() override
		{
			appRemoveRandomFunctions();
			delete OtherMover;
			delete Other;
			WalkTest::TearDown();
		}
		// Takes up full speed at once in the direction of the acceleration and ignores collision.
		// Nothing here keeps the pawns apart, so the measured gap is the movers' own doing.
		static void Move(APawn* P, FLOAT Dt)
		{
			P->Velocity = P->Acceleration.IsZero() ? FVector(0.f, 0.f, 0.f) : P->Acceleration.SafeNormal() * P->GroundSpeed;
			P->Location = P->Location + P->Velocity * Dt;
		}
		APawn* Other = nullptr;
		FNpcMover* OtherMover = nullptr;
	};

	TEST_F(OncomingTest, TwoNpcsMeetingHeadOnPassEachOther)
	{
		UseMesh(12, 3);
		// UseMesh serves the fixture's own mover; the second one has to be given the mesh
		// separately.
		OtherMover->NavMesh = Mesh;
		FMoveRequest A, B;
		A.Destination = FVector(1050.f, 150.f, 0.f);
		B.Destination = FVector(150.f, 150.f, 0.f);
		INT DoneA = 0, DoneB = 0;
		FLOAT Closest = 1e10f;
		for (INT Frame = 0; Frame < 1800 && !(DoneA && DoneB); ++Frame)
		{
			if (!DoneA && Mover->MoveToPoint(A) == MR_Arrived) DoneA = Frame;
			if (!DoneB && OtherMover->MoveToPoint(B) == MR_Arrived) DoneB = Frame;
			// An NPC that has arrived stays in the hall as a standing obstacle while the other
			// finishes.
			if (DoneA) Mover->StandStill();
			if (DoneB) OtherMover->StandStill();
			Move(Npc, Host.Dt);
			Move(Other, Host.Dt);
			Closest = std::min(Closest, (Npc->Location - Other->Location).Size2D());
		}
		EXPECT_GT(DoneA, 0);
		EXPECT_GT(DoneB, 0);
		EXPECT_GE(Closest, Npc->CollisionRadius + Other->CollisionRadius) << "they walked into each other";
		EXPECT_EQ(Npc->CollisionRadius, 30.f) << "the widened radius is given back";
	}

	TEST_F(OncomingTest, FarApartTheOneWalkingAwayWaits)
	{
		UseMesh(12, 3);
		Mover->bPairInitiator = 0;
		// This NPC's destination lies away from the other: it waits 3 s.
		FVector Away(50.f, 150.f, 0.f);
		// The NPC is at X = 150 and the other at 1050, so X = 50 leads away. The answer 0 means
		// wait, and the call has already taken one frame off the 3 seconds.
		EXPECT_EQ(Mover->NegotiateOncoming(Away), 0);
		EXPECT_NEAR(Mover->YieldTimer, 3.f - Host.Dt, 1e-5f);
		// Ends the first wait, so that the second call decides afresh.
		Mover->YieldTimer = 0.f;
		FVector Towards(1000.f, 150.f, 0.f);
		EXPECT_EQ(Mover->NegotiateOncoming(Towards), 1);
		EXPECT_EQ(OtherMover->YieldTimer, 3.f) << "otherwise the other one waits";
	}

	TEST_F(OncomingTest, CloseByNobodyChangesItsDestination)
	{
		UseMesh(12, 3);
		Other->Location = FVector(250.f, 150.f, 87.5f);
		Npc->Velocity = FVector(100.f, 0.f, 0.f);
		Other->Velocity = FVector(-100.f, 0.f, 0.f);
		FVector Destination(1050.f, 150.f, 0.f);
		// The destination is passed by reference, so it is checked after each call, not just at
		// the end.
		for (INT i = 0; i < 10; ++i)
		{
			Mover->NegotiateOncoming(Destination);
			EXPECT_EQ(Destination, FVector(1050.f, 150.f, 0.f));
		}
	}

	TEST_F(OncomingTest, TheRightOfWayRunsOut)
	{
		UseMesh(12, 3);
		Mover->bPairInitiator = 0;
		// 300 units apart is near enough to start the timer; the later move to 900 apart lets it
		// run down.
		Other->Location = FVector(450.f, 150.f, 87.5f);
		FVector Destination(1050.f, 150.f, 0.f);
		Mover->NegotiateOncoming(Destination);
		ASSERT_GT(Mover->OncomingTimer, 0.f);
		// Set for the other to wait; it must fall back to 0 once the two stay apart.
		Other->Location = FVector(1050.f, 150.f, 87.5f);
		for (INT i = 0; i < 90; ++i) Mover->NegotiateOncoming(Destination);
		EXPECT_EQ(Mover->OncomingTimer, 0.f);
	}
}
