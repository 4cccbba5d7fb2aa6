// Contacts and small rules of the movement physics: idle pawns eased off
// walls, bouncing actors that never land, what a landing leaves the pawn
// doing, a mode change to the current mode, and zone velocity drift.
#include "PhysicsTestWorld.h"

#include <gtest/gtest.h>

// ProcessHitWall is called directly, so the outcome depends on the pawn's state and not on a move
// that led to the wall. Easing takes both a controller and zero acceleration. If either is
// lacking, the pawn stays put and the hit is reported.
TEST(PhysicsContacts, AnIdlePawnIsEasedOffTheWallQuietly)
{
	struct FCase { const char* What; bool bController; FVector Accel; bool bEased; INT HitWalls; };
	const FCase Cases[] = {
		{"idle with a controller", true, FVector(0.f, 0.f, 0.f), true, 0},
		{"moving with a controller", true, FVector(2048.f, 0.f, 0.f), false, 1},
		{"idle without a controller", false, FVector(0.f, 0.f, 0.f), false, 1},
	};
	for (const FCase& C : Cases)
	{
		FPhysicsWorld W;
		ATestEventPawn* Pawn = W.AddPawn(FVector(0.f, 0.f, FPhysicsWorld::StandZ));
		APhysicsTestController* Controller = C.bController ? W.AddController(Pawn) : nullptr;
		W.Info->FrameDeltaTime = 0.05f;
		// The pawn heads along +X into a wall whose normal is -X, so direction and normal have a
		// dot product of -1, well below this -0.5. The hit is head-on, not a graze.
		Pawn->MinHitWall = -0.5f;
		Pawn->Acceleration = C.Accel;
		Pawn->Velocity = FVector(300.f, 0.f, 0.f);
		const FVector Start = Pawn->Location;
		Pawn->ProcessHitWall(FVector(-1.f, 0.f, 0.f), W.Info);
		if (C.bEased)
		{
			// The shift is 0.05 units along the wall's normal, away from it, and it must not leave
			// the teleport mark set.
			EXPECT_NEAR(Pawn->Location.X, Start.X - 0.05f, 1e-4f) << C.What;
			EXPECT_FALSE(Pawn->bJustTeleported) << C.What;
		}
		else
			EXPECT_TRUE(SameBits(Pawn->Location, Start)) << C.What;
		// The pawn and its controller must agree: both hear of the wall once, or neither does when
		// the pawn was eased off.
		EXPECT_EQ(FPhysicsWorld::CountEvents("HitWall", Pawn), C.HitWalls) << C.What;
		if (Controller) { EXPECT_EQ(FPhysicsWorld::CountEvents("NotifyHitWall", Controller), C.HitWalls) << C.What; }
	}
}

// The same drop is run with and without AF4_Bounce, so the flag alone accounts for the different
// ending.
TEST(PhysicsContacts, ABouncingActorNeverLands)
{
	for (UBOOL bBounce : {UBOOL(0), UBOOL(1)})
	{
		FPhysicsWorld W;
		ATestEventActor* Ball = W.AddRock(FVector(0.f, 0.f, 30.f));
		if (bBounce) Ball->ActorFlags4 |= AF4_Bounce;
		Ball->Velocity = FVector(0.f, 0.f, -200.f);
		Ball->Physics = PM_Falling;
		// Twenty steps of 0.05 make one second. The ball's underside starts 25 above the floor and
		// falls at 200 a second, so contact comes after at most 0.125 s, in the third step, and
		// the rest shows what follows it.
		for (INT i = 0; i < 20; ++i)
		{
			W.Info->FrameDeltaTime = 0.05f;
			Ball->PerformPhysics(0.05f);
		}
		if (bBounce)
		{
			EXPECT_EQ(FPhysicsWorld::CountEvents("Landed", Ball), 0);
			// A bouncing ball may touch the floor several times within the second, so the count
			// has a lower bound and no exact value.
			EXPECT_GE(FPhysicsWorld::CountEvents("HitWall", Ball), 1);
			EXPECT_EQ(Ball->Physics, PM_Falling);
		}
		else
		{
			EXPECT_EQ(FPhysicsWorld::CountEvents("Landed", Ball), 1);
			EXPECT_EQ(Ball->Physics, PM_None);
			EXPECT_TRUE(Ball->Velocity.IsZero());
		}
		// In both passes the centre may not sink below the ball's half height of 5, with 0.01
		// allowed for rounding.
		EXPECT_GE(Ball->Location.Z, 5.f - 0.01f);
	}
}

// ProcessLanded gets the surface, the time left and an upward normal by hand. The pawn never falls
// here, so any change of place comes from walking the remaining time.
TEST(PhysicsContacts, WhatALandingLeavesThePawnDoing)
{
	struct FCase
	{
		const char* What;
		UBOOL bPlayer;
		bool bOnPawn;
		// Seconds of the frame still to run after the landing: 0.0002 is too little to start a
		// walk, 0.05 is enough.
		FLOAT Remaining;
		BYTE ExpectedPhysics;
		FVector ExpectedVelocity;  // checked while still falling
		bool bMovesOn;
	};
	const FCase Cases[] = {
		{"player on a pawn keeps falling, slower", 1, true, 0.f, PM_Falling, FVector(50.f, 0.f, -150.f), false},
		{"other pawn on a pawn walks", 0, true, 0.f, PM_Walking, FVector(0.f, 0.f, 0.f), false},
		{"a sliver of time left runs no walking", 0, false, 0.0002f, PM_Walking, FVector(0.f, 0.f, 0.f), false},
		{"the rest of the frame is walked", 0, false, 0.05f, PM_Walking, FVector(0.f, 0.f, 0.f), true},
	};
	for (const FCase& C : Cases)
	{
		FPhysicsWorld W;
		// The other pawn stands 500 units away and is merely named as the thing landed on. What
		// counts is the actor passed in, not where it is.
		ATestEventPawn* Other = W.AddPawn(FVector(500.f, 0.f, FPhysicsWorld::StandZ));
		ATestEventPawn* Pawn = W.AddPawn(FVector(0.f, 0.f, FPhysicsWorld::StandZ), C.bPlayer);
		Pawn->Physics = PM_Falling;
		Pawn->Velocity = FVector(100.f, 0.f, -300.f);
		Pawn->Acceleration = FVector(2048.f, 0.f, 0.f);
		const FVector Start = Pawn->Location;
		Pawn->ProcessLanded(FVector(0.f, 0.f, 1.f), C.bOnPawn ? static_cast<AActor*>(Other) : W.Info, C.Remaining, 0);
		EXPECT_EQ(Pawn->Physics, C.ExpectedPhysics) << C.What;
		// The event is raised once in each case, even for the player who goes on falling at half
		// the speed: (100, 0, -300) becomes (50, 0, -150).
		EXPECT_EQ(FPhysicsWorld::CountEvents("Landed", Pawn), 1) << C.What;
		if (C.ExpectedPhysics == PM_Falling)
			EXPECT_EQ(Pawn->Velocity, C.ExpectedVelocity) << C.What;
		else
			EXPECT_EQ(Pawn->Acceleration, FVector(1.f, 0.f, 0.f)) << C.What << ": a walker keeps only the direction";
		if (C.bMovesOn)
			EXPECT_GT(Pawn->Location.X, Start.X + 1.f) << C.What;
		else
			EXPECT_TRUE(SameBits(Pawn->Location, Start)) << C.What;
	}
}

// The pawn's mode is not set here, so the test relies on AddPawn starting it in PM_Walking. That
// makes the first SetPhysics call a change to the same mode.
TEST(PhysicsContacts, ChangingToTheCurrentModeTouchesNothing)
{
	FPhysicsWorld W;
	ATestEventPawn* Pawn = W.AddPawn(FVector(0.f, 0.f, 500.f));
	// High in the air: a base search would find nothing and drop the base.
	Pawn->Base = W.Info;
	Pawn->Velocity = FVector(10.f, 0.f, 0.f);
	Pawn->Acceleration = FVector(5.f, 0.f, 0.f);
	Pawn->SetPhysics(PM_Walking);
	EXPECT_EQ(Pawn->Base, static_cast<AActor*>(W.Info));
	EXPECT_EQ(Pawn->Velocity, FVector(10.f, 0.f, 0.f));
	EXPECT_EQ(Pawn->Acceleration, FVector(5.f, 0.f, 0.f));
	// Entering walking for real looks for the base.
	Pawn->Physics = PM_Falling;
	Pawn->SetPhysics(PM_Walking);
	// At Z 500 the search meets no floor, so the base set by hand is lost, while the velocity
	// survives the switch.
	EXPECT_EQ(Pawn->Base, nullptr);
	EXPECT_EQ(Pawn->Velocity, FVector(10.f, 0.f, 0.f));
}

// A zone velocity of 4 moves a player but not another pawn, which needs a stronger one. The cases
// fix the result at 4 and 400 and leave the exact limit between them open.
TEST(PhysicsWalking, ZoneVelocityDriftsPlayersAtOnceAndOthersOnlyWhenStrong)
{
	struct FCase { UBOOL bPlayer; FLOAT Zone; bool bDrifts; };
	const FCase Cases[] = {{1, 4.f, true}, {0, 4.f, false}, {0, 400.f, true}};
	for (const FCase& C : Cases)
	{
		FPhysicsWorld W;
		W.Volume->ZoneVelocity = FVector(0.f, C.Zone, 0.f);
		ATestEventPawn* Pawn = W.AddPawn(FVector(0.f, 0.f, FPhysicsWorld::StandZ), C.bPlayer);
		// Ten ticks of 0.05 s at a zone velocity of 4 could carry a pawn about 2 units, so the 0.1
		// asked for below proves drift without fixing its rate.
		W.Tick(Pawn, 0.05f, 10);
		if (C.bDrifts)
			EXPECT_GT(Pawn->Location.Y, 0.1f) << "zone " << C.Zone << " player " << C.bPlayer;
		else
			EXPECT_FLOAT_EQ(Pawn->Location.Y, 0.f) << "zone " << C.Zone << " player " << C.bPlayer;
		EXPECT_FLOAT_EQ(Pawn->Location.X, 0.f);
		EXPECT_EQ(Pawn->Physics, PM_Walking);
	}
}
