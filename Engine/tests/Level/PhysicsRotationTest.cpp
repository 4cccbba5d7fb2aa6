// The rotation physics: 16-bit angle turns under the rotation flags, rates
// cut toward zero, based actors turning relative to the base, and the end of
// a turn toward the desired rotation.
#include "PhysicsTestWorld.h"
#include "engine/Level/PhysicsRotation.h"

#include <gtest/gtest.h>

namespace
{
	// An actor up in the room that turns by the settings (kept by the caller).
	ATestEventActor* AddTurningActor(FPhysicsWorld& W, FRotationParams& P, DWORD Flags, const FRotator& Rate, const FRotator& Desired)
	{
		ATestEventActor* A = W.Spawn<ATestEventActor>(FVector(0.f, 0.f, 500.f));
		P.Flags = Flags;
		P.RotationRate = Rate;
		P.DesiredRotation = Desired;
		A->RotationParams = &P;
		// A mode without an actor handler: only the rotation runs.
		A->Physics = PM_Walking;
		return A;
	}
}

TEST(PhysicsRotation, FixedTurnFollowsTheFlags)
{
	using R = FRotationParams;
	struct FCase { DWORD Flags; INT Current, Desired, Delta, Expected; };
	const FCase Cases[] = {
		// Toward the desired angle only: the shorter way, never past it.
		{R::ToDesired, 100, 60000, 1000, 64636},   // down across 0
		{R::ToDesired, 100, 65000, 1000, 65000},   // stops at the desired angle
		{R::ToDesired, 100, 600, -300, 400},       // the size of the step counts, not its sign
		{R::ToDesired, 100, 300, 1000, 300},
		{R::ToDesired, 60000, 100, 1000, 61000},   // up across 0
		{R::ToDesired, 65000, 100, 1000, 100},
		{R::ToDesired, 5000, 1000, 1000, 4000},
		{R::ToDesired, 70000, 4464, 0, 4464},      // no step: the 16-bit current angle
		// One direction only: on by the step, wrapping.
		{R::FixedDirection, 65000, 0, 1000, 464},
		{R::FixedDirection, 100, 0, -1000, 64636},
		// One direction toward the desired angle: stops on it from either side.
		{R::FixedDirection | R::ToDesired, 1000, 1500, 1000, 1500},
		{R::FixedDirection | R::ToDesired, 1000, 500, 1000, 2000}, // the long way round, one step of it
		{R::FixedDirection | R::ToDesired, 1000, 500, -1000, 500},
		{R::FixedDirection | R::ToDesired, 500, 1000, -1000, 65036},
		// No flag: no turn.
		{0, 1234, 5000, 1000, 1234},
	};
	FPhysicsWorld W;
	ATestEventActor* A = W.Spawn<ATestEventActor>(FVector(0.f, 0.f, 500.f));
	FRotationParams P;
	A->RotationParams = &P;
	for (const FCase& C : Cases)
	{
		P.Flags = C.Flags;
		EXPECT_EQ(A->FixedTurn(C.Current, C.Desired, C.Delta), C.Expected)
			<< "flags " << C.Flags << " from " << C.Current << " to " << C.Desired << " by " << C.Delta;
	}
	A->RotationParams = nullptr;
	EXPECT_EQ(A->FixedTurn(100, 5000, 1000), 100);
}

TEST(PhysicsRotation, TurnsByTheRateUntilTheDesiredRotation)
{
	FPhysicsWorld W;
	FRotationParams P;
	ATestEventActor* A = AddTurningActor(W, P, FRotationParams::ToDesired, FRotator(0, 20000, 0), FRotator(0, 3000, 0));

	// 100 units a second over 5 ms is half a unit: cut to nothing.
	P.RotationRate.Yaw = 100;
	A->PerformPhysics(0.005f);
	EXPECT_EQ(A->Rotation, FRotator(0, 0, 0));

	P.RotationRate.Yaw = 20000;
	A->PerformPhysics(0.1f);
	EXPECT_EQ(A->Rotation, FRotator(0, 2000, 0));
	EXPECT_EQ(FPhysicsWorld::CountEvents("EndedRotation", A), 0);
	A->PerformPhysics(0.1f);
	EXPECT_EQ(A->Rotation, FRotator(0, 3000, 0));
	EXPECT_EQ(FPhysicsWorld::CountEvents("EndedRotation", A), 1);
	// At the desired rotation nothing more happens.
	A->PerformPhysics(0.1f);
	EXPECT_EQ(FPhysicsWorld::CountEvents("EndedRotation", A), 1);

	// Without a mode it runs no physics, so it does not turn either.
	P.DesiredRotation = FRotator(0, 9000, 0);
	A->Physics = PM_None;
	A->PerformPhysics(0.1f);
	EXPECT_EQ(A->Rotation, FRotator(0, 3000, 0));
	A->Physics = PM_Walking;

	// Marked to be left alone, it does not turn.
	P.DesiredRotation = FRotator(0, 9000, 0);
	A->ActorFlags2 |= AF2_NoPhysicsRotation;
	A->PerformPhysics(0.1f);
	EXPECT_EQ(A->Rotation, FRotator(0, 3000, 0));
}

TEST(PhysicsRotation, FixedDirectionSpinsWithoutEnding)
{
	FPhysicsWorld W;
	FRotationParams P;
	ATestEventActor* A = AddTurningActor(W, P, FRotationParams::FixedDirection, FRotator(0, 30000, 0), FRotator(0, 3000, 0));
	for (INT i = 0; i < 10; ++i) A->PerformPhysics(0.1f);
	EXPECT_EQ(A->Rotation.Yaw, (10 * 3000) & 0xFFFF);
	EXPECT_EQ(FPhysicsWorld::CountEvents("EndedRotation", A), 0);
}

TEST(PhysicsRotation, BasedActorTurnsRelativeToItsBase)
{
	FPhysicsWorld W;
	ATestEventActor* Platform = W.Spawn<ATestEventActor>(FVector(0.f, 0.f, 300.f));
	Platform->Rotation = FRotator(0, 16384, 0);
	FRotationParams P;
	ATestEventActor* A = AddTurningActor(W, P, FRotationParams::ToDesired, FRotator(0, 10000, 0), FRotator(0, 1000, 0));
	A->Rotation = Platform->Rotation;
	A->Base = Platform;
	A->RelativeRotation = FRotator(0, 0, 0);
	A->PerformPhysics(0.5f);
	// The relative rotation turned (within the round trip through the world rotation), not the world one by the rate.
	EXPECT_NEAR(A->RelativeRotation.Yaw, 1000, 1);
	EXPECT_EQ(A->RelativeRotation.Pitch, 0);
	EXPECT_EQ(A->RelativeRotation.Roll, 0);
	EXPECT_EQ(FPhysicsWorld::CountEvents("EndedRotation", A), 1);
}

TEST(PhysicsRotation, SlopeRotationLinesUpWithSteepFloorsOnly)
{
	FPhysicsWorld W;
	ATestEventActor* A = W.Spawn<ATestEventActor>(FVector(0.f, 0.f, 500.f));
	// Near-flat floors (and no floor) keep the actor upright at its yaw.
	for (const FVector& Flat : {FVector(0.f, 0.f, 1.f), FVector(0.3f, 0.f, 0.954f), FVector(0.f, 0.f, 0.f)})
		EXPECT_EQ(A->FindSlopeRotation(Flat, FRotator(1000, 5000, 2000)), FRotator(0, 5000, 0));

	// A 45-degree floor rising toward +X: facing +X pitches up by 8192; facing +Y rolls instead.
	const FVector N = FVector(-1.f, 0.f, 1.f).SafeNormal();
	const FRotator Up = A->FindSlopeRotation(N, FRotator(0, 0, 0));
	EXPECT_NEAR(Up.Pitch, 8192, 2);
	EXPECT_EQ(Up.Yaw, 0);
	EXPECT_NEAR(Up.Roll, 0, 2);
	const FRotator Side = A->FindSlopeRotation(N, FRotator(0, 16384, 0));
	EXPECT_NEAR(Side.Pitch, 0, 2);
	EXPECT_EQ(Side.Yaw, 16384);
	EXPECT_NEAR(Side.Roll & 0xFFFF, 8192, 2);
}
