// Tick steps: life span, timers and owner-first ordering.
#include "ActorTestFixtures.h"
#include "engine/Level/LevelStacks.h"

#include <gtest/gtest.h>

namespace
{
	TEST(ActorLifeSpan, AlmostSpentLifeEndsAtTheNextTickWithoutPhysics)
	{
		FActorWorld World;
		AActor* A = World.Spawn<AActor>();
		A->LifeSpan = 0.00005f;
		A->Physics = 2;
		A->Velocity = FVector(0, 0, -100);
		A->TickScriptAndPhysics(0.1f);
		EXPECT_EQ(World.Level->Destroyed, 1);
	}

	TEST(ActorLifeSpan, ExactlySpentLifeBecomesNegativeAndEndsOnTheFollowingTick)
	{
		FActorWorld World;
		AActor* A = World.Spawn<AActor>();
		A->LifeSpan = 0.25f;
		A->TickScriptAndPhysics(0.25f);
		// 0.25 - 0.25 gives exactly 0, which would read as unlimited life. The tick stores a small
		// negative number instead, and the next tick takes that as the sign to end the actor.
		EXPECT_EQ(A->LifeSpan, -0.001f);
		EXPECT_EQ(World.Level->Destroyed, 0);
		A->TickScriptAndPhysics(0.25f);
		EXPECT_EQ(World.Level->Destroyed, 1);
	}

	TEST(ActorLifeSpan, ZeroMeansUnlimited)
	{
		FActorWorld World;
		AActor* A = World.Spawn<AActor>();
		for (INT i = 0; i < 10; ++i) A->TickScriptAndPhysics(1.f);
		EXPECT_EQ(World.Level->Destroyed, 0);
		EXPECT_EQ(A->LifeSpan, 0.f);
	}

	TEST(ActorTimers, ATimerKeepsItsRemainderAndStopsUnlessLooping)
	{
		FActorWorld World;
		ATestEventActor* A = World.Spawn<ATestEventActor>();
		A->TimerRate = 1.f;
		A->UpdateTimers(0.6f);
		EXPECT_TRUE(RecordedEvents().empty());
		// The counter reaches 0.6 + 0.6 = 1.2, past the rate of 1: one event fires, 0.2 is carried
		// over and the rate drops to 0 because the loop bit is not set.
		A->UpdateTimers(0.6f);
		ASSERT_EQ(RecordedEvents().size(), 1u);
		EXPECT_NEAR(A->TimerCounter, 0.2f, 1e-5f);
		EXPECT_EQ(A->TimerRate, 0.f);
		A->TimerRate = 0.5f;
		A->TimerCounter = 0.f;
		A->ActorFlags1 |= AF1_TimerLoop;
		// Each step of 0.5 fills the rate exactly and fires once, so the total goes from 1 to 3
		// while the looping timer keeps its rate.
		A->UpdateTimers(0.5f);
		A->UpdateTimers(0.5f);
		EXPECT_EQ(RecordedEvents().size(), 3u);
		EXPECT_EQ(A->TimerRate, 0.5f);
	}

	// The level's tick order as the tick steps ask for it: each actor in list
	// order unless deferred; the deferred ones afterwards, without asking again.
	std::vector<AActor*> TickInOrder(UFakeLevel* Level, const std::vector<AActor*>& List)
	{
		std::vector<AActor*> Order;
		// The mark spans the whole round, and the deferred list is emptied before it closes, so
		// the level keeps no node from this round.
		FScopedStackMark Mark(GFrameStack);
		Level->DeferredTicks = nullptr;
		// Flipping the level's parity makes the actors ticked last round differ from it without a
		// pass to reset them. Ticking an actor sets its bit to match again.
		Level->TickParity ^= 1;
		auto Tick = [&](AActor* A) {
			AActor::SetBit(A->ActorFlags1, AF1_TickParity, Level->TickParity);
			Order.push_back(A);
		};
		for (AActor* A : List)
			if (A->CheckOwnerTicked()) Tick(A);
		for (FDeferredTick* Node = Level->DeferredTicks; Node; Node = Node->Next) Tick(Node->Actor);
		Level->DeferredTicks = nullptr;
		return Order;
	}

	TEST(ActorTickOrder, AnActorTicksAfterAnOwnerThatComesLater)
	{
		FActorWorld World;
		AActor* Child = World.Spawn<AActor>();
		AActor* Owner = World.Spawn<AActor>();
		AActor* Other = World.Spawn<AActor>();
		Child->Owner = Owner;
		// The child is asked first, finds its owner not yet ticked and is put off. Owner and Other
		// tick in list order, then the child.
		const std::vector<AActor*> Order = TickInOrder(World.Level, {Child, Owner, Other});
		EXPECT_EQ(Order, (std::vector<AActor*>{Owner, Other, Child}));
	}

	TEST(ActorTickOrder, AnOwnerCycleStillTicksEveryActorOnce)
	{
		FActorWorld World;
		AActor* A = World.Spawn<AActor>();
		AActor* B = World.Spawn<AActor>();
		A->Owner = B;
		B->Owner = A;
		// Several frames are run so that the cycle is met with both values of the parity bit.
		// Which of the two goes first is left open.
		for (INT Frame = 0; Frame < 3; ++Frame)
		{
			const std::vector<AActor*> Order = TickInOrder(World.Level, {A, B});
			ASSERT_EQ(Order.size(), 2u) << "frame " << Frame;
			EXPECT_NE(Order[0], Order[1]);
		}
	}

	TEST(ActorTickOrder, APawnAlsoWaitsForItsController)
	{
		FActorWorld World;
		APawn* Pawn = World.Spawn<APawn>();
		AController* Controller = World.Spawn<AController>();
		// The pawn has no owner here, so the controller alone makes it wait.
		Pawn->Controller = Controller;
		const std::vector<AActor*> Order = TickInOrder(World.Level, {Pawn, Controller});
		EXPECT_EQ(Order, (std::vector<AActor*>{Controller, Pawn}));
		EXPECT_EQ(Pawn->AllowRestrictedTick(), 0);
		Pawn->ActorFlags2 |= AF2_IsPlayerPawn;
		EXPECT_EQ(Pawn->AllowRestrictedTick(), 1);
	}
}
