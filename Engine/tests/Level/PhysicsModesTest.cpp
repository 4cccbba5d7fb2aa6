// The pawn modes besides walking and falling (direct moves kept to the ground
// or not, flying), the pawn's own turning and banking, step damping of the
// mesh, root motion switched with the mode, and the physics script natives.
#include "PhysicsTestWorld.h"
#include "engine/Level/PhysicsRotation.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"

#include <gtest/gtest.h>

namespace
{
	// A pawn in direct-move mode at the origin's floor, with a controller of these flags.
	ATestEventPawn* AddDirectMover(FPhysicsWorld& W, DWORD ControllerFlags, const FVector& Location)
	{
		ATestEventPawn* Pawn = W.AddPawn(Location);
		// The flags are assigned, not added, so the controller carries exactly those the test
		// names.
		W.AddController(Pawn)->ControllerFlags = ControllerFlags;
		// Written directly and not through SetPhysics, so none of the work of a mode switch runs
		// before the first tick.
		Pawn->Physics = PM_DirectMove;
		return Pawn;
	}

	// Gives the actor a skeletal mesh and returns the instance made for it.
	USkeletalMeshInstance* GiveSkeletalMesh(AActor* Actor)
	{
		// The links are installed before the mesh is asked for its instance. The cast gives null
		// if the instance is of another kind, which is why callers assert on the result first.
		appInstallActorLinks();
		USkeletalMesh* Mesh = worldtest::NewObject<USkeletalMesh>();
		Actor->Mesh = Mesh;
		return Cast<USkeletalMeshInstance>(Mesh->MeshGetInstance(Actor));
	}

	// Indices of the script natives under test. RunPhysicsNative takes one together with the
	// object it is called on, the assembled arguments and a place for the answer, or null where
	// none is wanted.
	constexpr INT NativeMoveSmooth = 3969;
	constexpr INT NativeSetPhysics = 3970;
	constexpr INT NativeAutonomousPhysics = 3971;
}

// Two drops on either side of the snapping limit: 30 is followed down, 40 leaves the pawn at its
// old height and tells the controller. Neither turns the direct move into a fall.
TEST(PhysicsDirectMove, KeptToTheGroundItSnapsDownSmallDropsAndReportsLargeOnes)
{
	struct FCase { FLOAT Drop; bool bSnaps; };
	const FCase Cases[] = {{30.f, true}, {40.f, false}};
	for (const FCase& C : Cases)
	{
		// The floor at 0 ends at X 100; beyond it the room's floor lies Drop lower.
		FPhysicsWorld W(-C.Drop);
		// A slab with its top at 0 lying on the lower floor, so the pawn walks off a ledge and not
		// out of the world.
		W.AddBox(FVector(-1000.f, -1000.f, -C.Drop), FVector(100.f, 1000.f, 0.f));
		ATestEventPawn* Pawn = AddDirectMover(W, CF_KeepOnGround, FVector(0.f, 0.f, FPhysicsWorld::StandZ));
		AController* Controller = Pawn->Controller;
		// At 400 a second each tick covers 20 units. Three ticks reach X 60, still over the slab,
		// so no loss of floor may be reported yet.
		for (INT i = 0; i < 3; ++i)
		{
			Pawn->Acceleration = FVector(400.f, 0.f, 0.f);
			W.Tick(Pawn, 0.05f);
		}
		// The acceleration is the velocity; the ground was found on the way.
		EXPECT_NEAR(Pawn->Velocity.X, 400.f, 0.01f) << "drop " << C.Drop;
		EXPECT_EQ(FPhysicsWorld::CountEvents("NoMoreFloor", Controller), 0) << "drop " << C.Drop;
		// Seven more ticks bring the pawn to X 200, well past the edge at 100.
		for (INT i = 0; i < 7; ++i)
		{
			Pawn->Acceleration = FVector(400.f, 0.f, 0.f);
			W.Tick(Pawn, 0.05f);
		}
		EXPECT_NEAR(Pawn->Location.X, 200.f, 0.01f) << "drop " << C.Drop;
		EXPECT_EQ(Pawn->Physics, PM_DirectMove) << "a direct mover never falls";
		if (C.bSnaps)
		{
			EXPECT_NEAR(Pawn->Location.Z, -C.Drop + FPhysicsWorld::Height, 2.5f) << "drop " << C.Drop;
			EXPECT_EQ(FPhysicsWorld::CountEvents("NoMoreFloor", Controller), 0);
		}
		else
		{
			// The large drop is not taken: the pawn goes on at the height of the floor it left,
			// with nothing beneath it.
			EXPECT_NEAR(Pawn->Location.Z, FPhysicsWorld::Height, 2.5f) << "drop " << C.Drop;
			// The report can come again on each tick without ground, so only its presence is
			// checked.
			EXPECT_GE(FPhysicsWorld::CountEvents("NoMoreFloor", Controller), 1);
		}
	}
}

// The pawn hangs at Z 500 with no acceleration. The old velocity of 100 must not carry it on,
// since in this mode the acceleration is the velocity.
TEST(PhysicsDirectMove, WithoutAccelerationItStopsAndStillProbesTheFloor)
{
	FPhysicsWorld W;
	ATestEventPawn* Pawn = AddDirectMover(W, CF_KeepOnGround, FVector(0.f, 0.f, 500.f));
	Pawn->Velocity = FVector(100.f, 0.f, 0.f);
	// A sideways normal to start with, so the upright one expected afterwards must have been
	// written by the tick.
	Pawn->FloorNormal = FVector(1.f, 0.f, 0.f);
	const FVector Start = Pawn->Location;
	W.Tick(Pawn, 0.05f);
	EXPECT_TRUE(SameBits(Pawn->Location, Start));
	EXPECT_TRUE(Pawn->Velocity.IsZero());
	EXPECT_EQ(Pawn->FloorNormal, FVector(0.f, 0.f, 1.f));
	EXPECT_EQ(FPhysicsWorld::CountEvents("NoMoreFloor", Pawn->Controller), 1);
	EXPECT_EQ(Pawn->Physics, PM_DirectMove);
}

// With no flags on the controller there is no probing for ground, so nothing snaps and NoMoreFloor
// stays silent. What the pawn runs into is sorted into wall or landing and told to the controller.
TEST(PhysicsDirectMove, NotKeptToTheGroundTheControllerHearsOfWallsAndFloors)
{
	struct FCase { FVector Start; FVector Accel; const char* Heard; const char* NotHeard; };
	const FCase Cases[] = {
		// Into the wall at X 100: a wall, reported to the controller only.
		{FVector(0.f, 0.f, 300.f), FVector(400.f, 0.f, 0.f), "NotifyHitWall", "NotifyLanded"},
		// Down onto the floor: a landing.
		{FVector(0.f, 0.f, 100.f), FVector(0.f, 0.f, -400.f), "NotifyLanded", "NotifyHitWall"},
	};
	for (const FCase& C : Cases)
	{
		FPhysicsWorld W;
		W.AddBox(FVector(100.f, -1000.f, 0.f), FVector(200.f, 1000.f, 1000.f));
		ATestEventPawn* Pawn = AddDirectMover(W, 0u, C.Start);
		// Ten ticks at 400 a second would cover 200 units, more than the way to either the wall or
		// the floor, so contact is certain.
		for (INT i = 0; i < 10; ++i)
		{
			Pawn->Acceleration = C.Accel;
			W.Tick(Pawn, 0.05f);
		}
		// Both bounds are checked in both cases: the pawn may neither enter the wall nor sink into
		// the floor, whichever one it was sent against.
		EXPECT_LE(Pawn->Location.X, 100.f - FPhysicsWorld::Radius) << C.Heard;
		EXPECT_GE(Pawn->Location.Z, FPhysicsWorld::Height) << C.Heard;
		EXPECT_GE(FPhysicsWorld::CountEvents(C.Heard, Pawn->Controller), 1) << C.Heard;
		EXPECT_EQ(FPhysicsWorld::CountEvents(C.NotHeard, Pawn->Controller), 0) << C.Heard;
		EXPECT_EQ(FPhysicsWorld::CountEvents("HitWall", Pawn), 0) << "direct moves raise no wall event on the pawn";
		EXPECT_EQ(FPhysicsWorld::CountEvents("NoMoreFloor", Pawn->Controller), 0);
		EXPECT_EQ(Pawn->Physics, PM_DirectMove);
	}
}

// The first twenty ticks without acceleration show that nothing pulls the pawn down. The next
// twenty, under steady thrust, show the speed limit.
TEST(PhysicsFlying, GravityPlaysNoPartAndTheAirSpeedIsTheLimit)
{
	FPhysicsWorld W;
	ATestEventPawn* Pawn = W.AddPawn(FVector(0.f, 0.f, 500.f));
	Pawn->Physics = PM_Flying;
	Pawn->AirSpeed = 300.f;
	const FVector Start = Pawn->Location;
	W.Tick(Pawn, 0.05f, 20);
	EXPECT_TRUE(SameBits(Pawn->Location, Start)) << "a still flyer hangs in the air";
	for (INT i = 0; i < 20; ++i)
	{
		// Each tick adds up to 102.4 to the speed, so the limit of 300 is reached in about three
		// ticks and most of the second is flown at it.
		Pawn->Acceleration = FVector(2048.f, 0.f, 0.f);
		W.Tick(Pawn, 0.05f);
	}
	EXPECT_EQ(Pawn->Physics, PM_Flying);
	EXPECT_FLOAT_EQ(Pawn->Location.Z, Start.Z);
	EXPECT_NEAR(Pawn->Velocity.Size(), 300.f, 0.5f);
	EXPECT_GT(Pawn->Location.X, 200.f);
}

// Zone number 0 stands for being outside the world. CF_NoFellOutOfWorld on the controller saves
// the pawn from destruction but does not let it fly on.
TEST(PhysicsFlying, AFlyerOutsideTheWorldIsDestroyedUnlessItsControllerKeepsIt)
{
	for (UBOOL bKeep : {UBOOL(0), UBOOL(1)})
	{
		FPhysicsWorld W;
		// The helper is used for its controller and flags. The mode it sets is replaced by flying
		// on the next line.
		ATestEventPawn* Pawn = AddDirectMover(W, bKeep ? CF_NoFellOutOfWorld : 0u, FVector(0.f, 0.f, 500.f));
		Pawn->Physics = PM_Flying;
		Pawn->Region.ZoneNumber = 0;
		Pawn->Acceleration = FVector(2048.f, 0.f, 0.f);
		const FVector Start = Pawn->Location;
		// Handed over inside a frame: the out-of-world test of the frame start is behind it.
		Pawn->StartNewPhysics(0.05f, 0);
		EXPECT_EQ(Pawn->IsPendingDestroy() != 0, !bKeep);
		// Unmoved in both passes: a kept pawn spends the step in place despite its acceleration.
		EXPECT_TRUE(SameBits(Pawn->Location, Start));
	}
}

namespace
{
	// One turning step: the rotation before it, the wish, and what both must be afterwards. The
	// wish has its own expected pitch because some modes erase it.
	struct FTurnCase
	{
		BYTE Physics;
		bool bController;
		FRotator Start, Desired;
		FRotator Expected;
		INT ExpectedDesiredPitch;
	};
}

// The rotation rate holds a yaw part alone, yet the flyer's pitch goes from 1000 to 2250, so pitch
// takes the yaw step of 1250. A falling pawn has just 1000 to level out, less than one step, and
// ends exactly at 0.
TEST(PhysicsPawnRotation, TurnsTowardTheControllersWishByMode)
{
	// 20000 a second for 1/16 s: steps of 1250.
	const FTurnCase Cases[] = {
		// On the ground the pitch stays and the wish for one is dropped.
		{PM_Walking, true, FRotator(1000, 0, 0), FRotator(3000, 5000, 0), FRotator(1000, 1250, 0), 0},
		{PM_RootMotion, true, FRotator(1000, 0, 0), FRotator(3000, 5000, 0), FRotator(1000, 1250, 0), 0},
		// Falling drops the wish for pitch and levels out toward it.
		{PM_Falling, true, FRotator(1000, 0, 0), FRotator(3000, 5000, 0), FRotator(0, 1250, 0), 0},
		// Flying pitches toward the wish with the same step.
		{PM_Flying, true, FRotator(1000, 0, 0), FRotator(3000, 5000, 0), FRotator(2250, 1250, 0), 3000},
		{PM_Flying, true, FRotator(0, 64000, 0), FRotator(0, 1000, 0), FRotator(0, 65250, 0), 0},
		// Without a controller there is nothing to turn toward.
		{PM_Flying, false, FRotator(1000, 0, 0), FRotator(3000, 5000, 0), FRotator(1000, 0, 0), 3000},
	};
	for (const FTurnCase& C : Cases)
	{
		FPhysicsWorld W;
		ATestEventPawn* Pawn = W.AddPawn(FVector(0.f, 0.f, 500.f));
		if (C.bController) W.AddController(Pawn);
		FRotationParams P;
		P.RotationRate = FRotator(0, 20000, 0);
		P.DesiredRotation = C.Desired;
		// FixedDirection starts set so that its removal can be seen. ToDesired starts as the
		// opposite of what is expected: off with a controller, on without one.
		P.Flags = FRotationParams::FixedDirection | (C.bController ? 0u : FRotationParams::ToDesired);
		Pawn->RotationParams = &P;
		Pawn->Physics = C.Physics;
		Pawn->Rotation = C.Start;
		// The current velocity is passed as the old one too, so there is no change of velocity to
		// bank into and the turn is seen by itself.
		Pawn->UpdatePawnRotation(0.0625f, Pawn->Velocity);
		EXPECT_EQ(Pawn->Rotation.Pitch, C.Expected.Pitch) << "mode " << INT(C.Physics);
		// Masked because yaw wraps. From 64000 toward 1000 the short way leads up through 65536,
		// so the step gives 65250 and not 62750.
		EXPECT_EQ(Pawn->Rotation.Yaw & 0xFFFF, C.Expected.Yaw & 0xFFFF) << "mode " << INT(C.Physics);
		EXPECT_EQ(P.DesiredRotation.Pitch, C.ExpectedDesiredPitch) << "mode " << INT(C.Physics);
		EXPECT_FALSE(P.HasFlag(FRotationParams::FixedDirection));
		EXPECT_EQ(P.HasFlag(FRotationParams::ToDesired) != 0, C.bController);
		// P is declared after the world and so destroyed before it. The pointer is cleared first,
		// or the pawn would be left pointing at a dead local.
		Pawn->RotationParams = nullptr;
	}
}

// The controller keeps rotation parameters of its own. ToDesired in them decides whether it is
// turned along with the pawn.
TEST(PhysicsPawnRotation, AControllerTurningToItsWishTakesThePawnsYaw)
{
	FPhysicsWorld W;
	ATestEventPawn* Pawn = W.AddPawn(FVector(0.f, 0.f, 500.f));
	APhysicsTestController* C = W.AddController(Pawn);
	FRotationParams PawnParams;
	PawnParams.RotationRate = FRotator(0, 20000, 0);
	PawnParams.DesiredRotation = FRotator(0, 5000, 0);
	FRotationParams ControllerParams;
	ControllerParams.Flags = FRotationParams::ToDesired;
	ControllerParams.DesiredRotation = FRotator(3000, 0, 0);
	Pawn->RotationParams = &PawnParams;
	C->RotationParams = &ControllerParams;
	Pawn->Physics = PM_Walking;
	Pawn->UpdatePawnRotation(0.0625f, Pawn->Velocity);
	// The yaw is the pawn's new one, one step of 1250 toward 5000.
	EXPECT_EQ(C->Rotation.Yaw, 1250);
	// The pitch goes toward the controller's own wish of 3000. No rate is set in its parameters
	// here, and the step matches the pawn's rate of 20000.
	EXPECT_EQ(C->Rotation.Pitch, 1250);
	// A controller that does not turn to its wish keeps its own rotation.
	ControllerParams.Flags = 0;
	// Reset to zero so that a second turn of the controller would show. The pawn itself goes on
	// from 1250 to 2500.
	C->Rotation = FRotator(0, 0, 0);
	Pawn->UpdatePawnRotation(0.0625f, Pawn->Velocity);
	EXPECT_EQ(C->Rotation, FRotator(0, 0, 0));
	EXPECT_EQ(Pawn->Rotation.Yaw, 2500);
	Pawn->RotationParams = nullptr;
	C->RotationParams = nullptr;
}

// The acceleration is worked out from two velocities: a change of 128 in 1/16 s is 2048 a second.
// For the flyer, 5/16 of the roll rate of 10000 gives 3125 to the right, or 65536 - 3125 = 62411
// to the left.
TEST(PhysicsPawnRotation, BanksIntoSidewaysAccelerationAndLevelsOut)
{
	struct FCase { const char* What; BYTE Physics; INT StartRoll; FVector OldVelocity, Velocity; INT ExpectedRoll; };
	// Roll rate 10000, AccelRate 2048, 1/16 s: blends by 5/16, levels by 1/2.
	const FCase Cases[] = {
		{"flyer banks right up to the roll rate", PM_Flying, 0, FVector(0, 0, 0), FVector(0, 128, 0), 3125},
		{"flyer banks left", PM_Flying, 0, FVector(0, 0, 0), FVector(0, -128, 0), 62411},
		{"walker banks only a little", PM_Walking, 0, FVector(300, 0, 0), FVector(300, 128, 0), 1280},
		{"slow walker levels out", PM_Walking, 2000, FVector(-100, 0, 0), FVector(100, 0, 0), 1000},
		{"no acceleration levels out", PM_Flying, 2000, FVector(0, 300, 0), FVector(0, 300, 0), 1000},
		{"levels out from the left", PM_Flying, 64536, FVector(0, 300, 0), FVector(0, 300, 0), 65036},
	};
	for (const FCase& C : Cases)
	{
		FPhysicsWorld W;
		ATestEventPawn* Pawn = W.AddPawn(FVector(0.f, 0.f, 500.f));
		FRotationParams P;
		// With a roll rate alone the pawn has no yaw step, so its facing stays at 0 and Y remains
		// its sideways direction.
		P.RotationRate = FRotator(0, 0, 10000);
		Pawn->RotationParams = &P;
		Pawn->Physics = C.Physics;
		Pawn->Rotation = FRotator(0, 0, C.StartRoll);
		Pawn->Velocity = C.Velocity;
		// The velocity before the frame is the argument and the one after it is already in the
		// pawn. Swapping them would turn each bank to the other side.
		Pawn->UpdatePawnRotation(0.0625f, C.OldVelocity);
		// Levelling halves the distance to upright the short way round: 2000 becomes 1000, while
		// 64536, which is 1000 short of a full turn, becomes 65036. The walker's 1280 is 5/16 of
		// 4096.
		EXPECT_NEAR(Pawn->Rotation.Roll & 0xFFFF, C.ExpectedRoll, 1) << C.What;
		EXPECT_EQ(Pawn->Rotation.Yaw, 0) << C.What;
		Pawn->RotationParams = nullptr;
	}
}

// Climbing 17 units gives an offset of -17, which holds the mesh back where it was while the body
// jumps up. Crouching also shifts the body's centre, but that must not be taken for a step.
TEST(PhysicsStepDamping, AStepMovesTheMeshOffsetAndAPostureChangeDoesNot)
{
	struct FCase { const char* What; FLOAT StepHeight; bool bCrouch; FLOAT ExpectedOffset; bool bEvent; };
	const FCase Cases[] = {
		{"flat floor", 0.f, false, 0.f, false},
		{"step up", 17.f, false, -17.f, true},
		{"crouching on a flat floor", 0.f, true, 0.f, false},
	};
	for (const FCase& C : Cases)
	{
		FPhysicsWorld W;
		if (C.StepHeight > 0.f) W.AddBox(FVector(100.f, -1000.f, 0.f), FVector(1000.f, 1000.f, C.StepHeight));
		ATestEventPawn* Pawn = W.AddPawn(FVector(0.f, 0.f, FPhysicsWorld::StandZ));
		APhysicsTestController* Controller = W.AddController(Pawn);
		USkeletalMeshInstance* Instance = GiveSkeletalMesh(Pawn);
		ASSERT_NE(Instance, nullptr);
		// Standing and crouched sizes differ in height but not in radius, so the crouch changes
		// nothing except how high the centre sits above the floor.
		Pawn->StandHeight = FPhysicsWorld::Height;
		Pawn->StandRadius = FPhysicsWorld::Radius;
		Pawn->CrouchHeight = 25.f;
		Pawn->CrouchRadius = FPhysicsWorld::Radius;
		// One tick at rest lets the pawn find its base before it sets off. The assertion ends the
		// test if it did not, as the steps below need a grounded walker.
		W.Tick(Pawn, 0.05f);
		ASSERT_NE(Pawn->Base, nullptr);
		if (C.bCrouch) Pawn->PawnFlags |= PF_WantsToCrouch;
		for (INT i = 0; i < 20; ++i)
		{
			Pawn->Acceleration = FVector(2048.f, 0.f, 0.f);
			W.Tick(Pawn, 0.05f);
		}
		// Makes sure that the pawn got past X 100, where the step begins. Otherwise an unchanged
		// offset would prove nothing.
		EXPECT_GT(Pawn->Location.X, 200.f) << C.What;
		EXPECT_NEAR(Instance->StepDampingOffset, C.ExpectedOffset, 0.5f) << C.What;
		EXPECT_EQ(FPhysicsWorld::CountEvents("StepDampingChanged", Controller) > 0, C.bEvent) << C.What;
	}
}

// The switches go through SetPhysics, since the mesh instance is told of the mode there. Root
// motion locks the root track, and leaving it unlocks the track.
TEST(PhysicsDispatch, RootMotionIsSwitchedWithTheMode)
{
	FPhysicsWorld W;
	ATestEventPawn* Pawn = W.AddPawn(FVector(0.f, 0.f, FPhysicsWorld::StandZ));
	USkeletalMeshInstance* Instance = GiveSkeletalMesh(Pawn);
	ASSERT_NE(Instance, nullptr);
	// Where the mesh stands, as the actor's animation link gives it.
	FAnimOwner Owner;
	Owner.Location = Pawn->Location;
	// Points at a local of this test, so it is cleared again on the last line, before that local
	// goes away.
	Instance->AnimOwner = &Owner;
	ASSERT_FALSE(Instance->bRootTrackLocked);

	Pawn->SetPhysics(PM_RootMotion);
	EXPECT_TRUE(Instance->bRootTrackLocked);
	Pawn->SetPhysics(PM_Ragdoll);
	EXPECT_FALSE(Instance->bRootTrackLocked);
	// Going from root motion straight to ragdoll is marked on the instance. Leaving for walking
	// further down must not leave that mark behind.
	EXPECT_TRUE(Instance->bRootMotionToRagdoll);

	Pawn->SetPhysics(PM_RootMotion);
	EXPECT_TRUE(Instance->bRootTrackLocked);
	// A leftover translation is planted here so that leaving the mode has something to clear.
	Instance->CachedRootTranslation = FVector(5.f, 0.f, 0.f);
	Pawn->SetPhysics(PM_Walking);
	EXPECT_FALSE(Instance->bRootTrackLocked);
	EXPECT_FALSE(Instance->bRootMotionToRagdoll);
	EXPECT_TRUE(Instance->CachedRootTranslation.IsZero()) << "no root motion is left over for a later switch";

	// Modes without root motion leave the instance alone.
	Pawn->SetPhysics(PM_Falling);
	EXPECT_FALSE(Instance->bRootTrackLocked);
	Instance->AnimOwner = nullptr;
}

// The cut goes toward zero and does not round: 12.37 gives 12.3 and not 12.4, -7.99 gives -7.9 and
// not -8, and -0.05 vanishes.
TEST(PhysicsNatives, AutonomousPhysicsCutsTheAccelerationToOneDecimalFirst)
{
	struct FCase { FVector Accel, Expected; };
	const FCase Cases[] = {
		{FVector(12.37f, -0.05f, 0.f), FVector(12.3f, 0.f, 0.f)},
		{FVector(-7.99f, 0.19f, 1000.04f), FVector(-7.9f, 0.1f, 1000.f)},
	};
	for (const FCase& C : Cases)
	{
		FPhysicsWorld W;
		ATestEventPawn* Pawn = W.AddPawn(FVector(0.f, 0.f, FPhysicsWorld::StandZ));
		// In PM_None no movement follows, so the acceleration read back is just what the native
		// stored.
		Pawn->Physics = PM_None;
		Pawn->Acceleration = C.Accel;
		const FVector Start = Pawn->Location;
		FScriptAssembler Code;
		Code.FloatConst(0.05f).EndParms();
		RunPhysicsNative(NativeAutonomousPhysics, Pawn, Code, nullptr);
		EXPECT_FLOAT_EQ(Pawn->Acceleration.X, C.Expected.X);
		EXPECT_FLOAT_EQ(Pawn->Acceleration.Y, C.Expected.Y);
		EXPECT_FLOAT_EQ(Pawn->Acceleration.Z, C.Expected.Z);
		EXPECT_TRUE(SameBits(Pawn->Location, Start)) << "no physics in PM_None";
	}

	// In a mode with a handler the frame runs.
	FPhysicsWorld W;
	ATestEventPawn* Pawn = W.AddPawn(FVector(0.f, 0.f, 500.f));
	Pawn->Physics = PM_Falling;
	FScriptAssembler Code;
	Code.FloatConst(0.1f).EndParms();
	RunPhysicsNative(NativeAutonomousPhysics, Pawn, Code, nullptr);
	// Falling from rest for 0.1 s under a gravity of 950 drops the pawn by 0.5 * 950 * 0.01 =
	// 4.75.
	EXPECT_NEAR(Pawn->Location.Z, 500.f - 4.75f, 1e-2f);
}

TEST(PhysicsNatives, SetPhysicsPassesTheGroundFlagToAPawnsController)
{
	FPhysicsWorld W;
	// The controller starts without flags, so a ground flag found after the first call was put
	// there by it.
	ATestEventPawn* Pawn = W.AddControlledPawn(0u);
	AController* C = Pawn->Controller;
	FScriptAssembler Kept;
	Kept.ByteConst(PM_DirectMove).Token(EX_True).EndParms();
	RunPhysicsNative(NativeSetPhysics, Pawn, Kept, nullptr);
	EXPECT_EQ(Pawn->Physics, PM_DirectMove);
	EXPECT_TRUE(C->ControllerFlags & CF_KeepOnGround);

	FScriptAssembler Omitted;
	// The second argument is left out. That counts as false and clears the flag set by the call
	// before, where keeping the old value would also have been possible.
	Omitted.ByteConst(PM_Flying).Token(EX_Nothing).EndParms();
	RunPhysicsNative(NativeSetPhysics, Pawn, Omitted, nullptr);
	EXPECT_EQ(Pawn->Physics, PM_Flying);
	EXPECT_FALSE(C->ControllerFlags & CF_KeepOnGround);

	// A plain actor just changes mode; an object that is no actor changes nothing.
	ATestEventActor* Rock = W.Spawn<ATestEventActor>(FVector(0.f, 0.f, 500.f));
	FScriptAssembler Fall;
	Fall.ByteConst(PM_Falling).Token(EX_Nothing).EndParms();
	RunPhysicsNative(NativeSetPhysics, Rock, Fall, nullptr);
	EXPECT_EQ(Rock->Physics, PM_Falling);
	FScriptAssembler Stray;
	Stray.ByteConst(PM_Falling).Token(EX_True).EndParms();
	// The cylinder is an object but not an actor. No expectation follows: the call just has to
	// return.
	RunPhysicsNative(NativeSetPhysics, W.Cylinder, Stray, nullptr);
}

TEST(PhysicsNatives, MoveSmoothMovesClearsTheTeleportMarkAndAnswers)
{
	FPhysicsWorld W;
	W.AddBox(FVector(100.f, -1000.f, 0.f), FVector(200.f, 1000.f, 1000.f));
	ATestEventActor* Rock = W.AddRock(FVector(0.f, 0.f, 500.f));
	// Set by hand so that the move has a mark to clear.
	Rock->bJustTeleported = 1;
	FScriptAssembler Code;
	// The argument is a distance and not a speed, so the rock ends exactly 10 further along.
	Code.VectorConst(10.f, 0.f, 0.f).EndParms();
	UBOOL bMoved = 0;
	RunPhysicsNative(NativeMoveSmooth, Rock, Code, &bMoved);
	EXPECT_TRUE(bMoved);
	EXPECT_FLOAT_EQ(Rock->Location.X, 10.f);
	EXPECT_FALSE(Rock->bJustTeleported);

	// Into the wall: the step over it fails, so the actor ends at its own height and script hears of the wall.
	FScriptAssembler IntoWall;
	// From X 10 this would lead to 210, through the wall face at 100.
	IntoWall.VectorConst(200.f, 0.f, 0.f).EndParms();
	RunPhysicsNative(NativeMoveSmooth, Rock, IntoWall, &bMoved);
	// The rock's radius is 5, so its centre may get no further than 95. The lower bound of 90
	// shows that it went up to the wall and did not refuse the whole move.
	EXPECT_LE(Rock->Location.X, 100.f - 5.f);
	EXPECT_GT(Rock->Location.X, 90.f);
	EXPECT_NEAR(Rock->Location.Z, 500.f, 0.5f);
	EXPECT_GE(FPhysicsWorld::CountEvents("HitWall", Rock), 1);

	// Called on an object that is no actor: answers false and touches nothing.
	FScriptAssembler Stray;
	Stray.VectorConst(10.f, 0.f, 0.f).EndParms();
	// Starts as true, so the false expected below must have been written by the native.
	bMoved = 1;
	RunPhysicsNative(NativeMoveSmooth, W.Cylinder, Stray, &bMoved);
	EXPECT_FALSE(bMoved);
}

// In this mode a pawn follows its Base, while other actors follow their Owner. The place is taken
// over in either pass, the facing only with the follow flag.
TEST(PhysicsFollowBase, APawnGoesWhereItsBaseIsAndTurnsWithItOnlyWhenAsked)
{
	for (UBOOL bFollowRotation : {UBOOL(0), UBOOL(1)})
	{
		FPhysicsWorld W;
		ATestEventActor* Leader = W.Spawn<ATestEventActor>(FVector(100.f, 50.f, 500.f));
		Leader->Rotation = FRotator(0, 9000, 0);
		ATestEventPawn* Pawn = W.AddPawn(FVector(0.f, 0.f, 500.f));
		Pawn->Rotation = FRotator(0, 1000, 0);
		if (bFollowRotation) Pawn->ActorFlags1 |= Physics::FollowRotationFlag1;
		Pawn->Physics = PM_FollowOwner;
		Pawn->Base = Leader;
		W.Tick(Pawn, 0.05f);
		EXPECT_NEAR(Pawn->Location.X, 100.f, 1e-3f);
		EXPECT_NEAR(Pawn->Location.Y, 50.f, 1e-3f);
		EXPECT_NEAR(Pawn->Location.Z, 500.f, 1e-3f);
		EXPECT_EQ(Pawn->Rotation.Yaw, bFollowRotation ? 9000 : 1000);
		// Without a base there is nothing to follow.
		Pawn->Base = nullptr;
		const FVector Here = Pawn->Location;
		// The leader is moved by writing its location after the link is cut. A pawn that still
		// followed it would leave its place on the next tick.
		Leader->Location = FVector(300.f, 0.f, 500.f);
		W.Tick(Pawn, 0.05f);
		EXPECT_TRUE(SameBits(Pawn->Location, Here));
	}
}
