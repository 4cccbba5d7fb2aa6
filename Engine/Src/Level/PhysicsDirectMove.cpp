// The pawn modes that move by what they are told rather than by walking
// rules: direct moves (the acceleration is the velocity), flying and
// following the base; and the hit and floor handling that direct and
// root-motion moves share.
#include "engine/Level/Pawn.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/Brush.h"
#include "engine/Level/PhysicsConstants.h"

using namespace Physics;

// The flag is written by the SetPhysics overload that takes bKeepOnGround; a pawn without a
// controller never keeps to the ground.
UBOOL APawn::KeepsOnGround() const
{
	return Controller && (Controller->ControllerFlags & CF_KeepOnGround) != 0;
}

// Expects the move to have been made already. A pawn kept on the ground steps over what blocked it
// and is then pulled down to the floor; any other pawn only has the contact reported to its
// controller.
void APawn::ProcessDirectMoveHit(FCheckResult& Hit, UBOOL bKeepOnGround, FVector Delta)
{
	if (Hit.Time < 1.f)
	{
		if (bKeepOnGround)
		{
			// Only the blocked part of the move is stepped: a 10 unit move stopped at time 0.3 has
			// 7 units left. Hit is overwritten with the outcome, which the floor normal below
			// relies on.
			StepUp(FVector(0.f, 0.f, -1.f), Delta.UnsafeNormal(), Delta * (1.f - Hit.Time), Hit);
			if (IsPendingDestroy()) return;
		}
		// A step that ended in the air leaves no face behind: the floor is then level.
		FloorNormal = Hit.Time < 1.f ? Hit.Normal : FVector(0.f, 0.f, 1.f);
		if (Controller && !bKeepOnGround)
		{
			if (Hit.Normal.Z > WalkableFloorZ) Controller->eventNotifyLanded(Hit.Normal);
			else Controller->eventNotifyHitWall(Hit.Normal, Hit.Actor);
		}
	}
	else
		FloorNormal = FVector(0.f, 0.f, 1.f);

	FCheckResult Probe = NewHit();
	const UBOOL bNoFloor =
		Level->SingleLineCheck(Probe, this, Location - FVector(0.f, 0.f, StepHeight), Location, FloorTrace, CylinderExtent(this));
	if (!bKeepOnGround) return;
	if (!bNoFloor)
	{
		FCheckResult Snap = NewHit();
		// Asks for the full StepHeight and relies on collision to stop at the floor the probe has
		// just found within that distance.
		Level->MoveActor(this, FVector(0.f, 0.f, -StepHeight), Rotation, Snap, 0, 0, 0, 0);
	}
	else if (Controller)
		Controller->RaiseEvent(FName(TEXT("NoMoreFloor")));
}

void APawn::PhysDirectMove(FLOAT DeltaTime)
{
	if (!Level) return;
	if (Acceleration.IsZero())
	{
		Velocity = FVector(0.f, 0.f, 0.f);
		FCheckResult None = NewHit();
		// A pawn standing still goes through the floor handling too, so it follows a sinking floor
		// and learns when the floor is gone.
		ProcessDirectMoveHit(None, KeepsOnGround(), FVector(0.f, 0.f, 0.f));
		return;
	}
	// Acceleration is read as a speed: 300 over 0.02 seconds asks for 6 units.
	const FVector Delta = Acceleration * DeltaTime;
	const FVector OldLocation = Location;
	FCheckResult Hit = NewHit();
	Level->MoveActor(this, Delta, Rotation, Hit, 0, 0, 0, 0);
	KeepFreeMoveClean(Hit);
	ProcessDirectMoveHit(Hit, KeepsOnGround(), Delta);
	// Taken from the distance really covered, steps and snaps included: if only 3 of those 6 units
	// were possible, the speed becomes 150.
	if (DeltaTime > 0.f) Velocity = (Location - OldLocation) / DeltaTime;
}

void APawn::PhysFlying(FLOAT DeltaTime, INT Iterations)
{
	(void)Iterations;
	if (!Level) return;
	if (HasFlag3(AF3_CollideWorld) && Region.ZoneNumber == 0)
	{
		// The controller flag saves the pawn from being destroyed, but it still does not move this
		// frame.
		if (!Controller || !(Controller->ControllerFlags & CF_NoFellOutOfWorld)) Level->DestroyActor(this);
		return;
	}
	const FVector AccelDir = Acceleration.IsZero() ? Acceleration : Acceleration.SafeNormal();
	const FLOAT FluidFriction = PhysicsVolume ? PhysicsVolume->FluidFriction : 0.f;
	CalcVelocity(AccelDir, DeltaTime, AirSpeed, 0.5f * FluidFriction, 1, 0, 0);

	FVector OldLocation = Location;
	// Cleared before the move so that, at the end, a set flag can only come from a teleport during
	// this call.
	bJustTeleported = 0;
	FVector Zone(0.f, 0.f, 0.f);
	// Players drift with any zone flow, other pawns only with one above the threshold.
	if (PhysicsVolume && (IsPlayerPawn() || PhysicsVolume->ZoneVelocity.SizeSquared() > ZoneVelocityThresholdSquared))
		Zone = PhysicsVolume->ZoneVelocity;
	const FVector Delta = (Velocity + Zone) * DeltaTime;
	FCheckResult Hit = NewHit();
	Level->MoveActor(this, Delta, Rotation, Hit, 0, 0, 0, 0);
	KeepFreeMoveClean(Hit);
	if (IsPendingDestroy()) return;

	if (Hit.Time < 1.f)
	{
		FloorNormal = Hit.Normal;
		const FVector GravDir(0.f, 0.f, PhysicsVolume && PhysicsVolume->Gravity.Z > 0.f ? 1.f : -1.f);
		const FLOAT UpDown = Velocity.SafeNormal() | GravDir;
		// Steps only at a nearly vertical face and in fairly level flight. UpDown is 1 straight
		// along gravity and -1 against it, so climbing steeper than about 12 degrees or diving
		// steeper than 30 slides instead.
		if (Hit.Normal.Z < 0.2f && Hit.Normal.Z > -0.2f && UpDown < 0.5f && UpDown > -0.2f)
		{
			// The height a step gains is not flying speed.
			const FLOAT StartZ = Location.Z;
			StepUp(GravDir, Delta.SafeNormal(), Delta * (1.f - Hit.Time), Hit);
			// Raising the start by the same amount cancels the step: a 20 unit lift adds nothing
			// to the vertical speed computed below.
			OldLocation.Z += Location.Z - StartZ;
		}
		else
		{
			ProcessHitWall(Hit.Normal, Hit.Actor);
			// The wall handlers may have destroyed the pawn, so this is checked after each call
			// before moving it again.
			if (IsPendingDestroy()) return;
			const FVector OldHitNormal = Hit.Normal;
			FVector Slide = SlideDelta(Delta, Hit.Normal, Hit.Time);
			// A slide that would carry the pawn back against its intended move is dropped.
			if ((Slide | Delta) >= 0.f)
			{
				Hit = NewHit();
				Level->MoveActor(this, Slide, Rotation, Hit, 0, 0, 0, 0);
				if (Hit.Time < 1.f)
				{
					ProcessHitWall(Hit.Normal, Hit.Actor);
					if (IsPendingDestroy()) return;
					// Needs both wall normals, which is why the first was saved before Hit was
					// reset.
					TwoWallAdjust(Delta.SafeNormal(), Slide, Hit.Normal, OldHitNormal, Hit.Time);
					Hit = NewHit();
					Level->MoveActor(this, Slide, Rotation, Hit, 0, 0, 0, 0);
				}
			}
		}
	}
	else
		FloorNormal = FVector(0.f, 0.f, 1.f);

	// After a teleport the distance covered says nothing about speed, so Velocity is left alone.
	if (!bJustTeleported && DeltaTime > 0.f) Velocity = (Location - OldLocation) / DeltaTime;
}

// Heads for the base's own Location, not for an offset from it, and stops short if blocked;
// Velocity is not updated.
void APawn::PhysFollowBase(FLOAT DeltaTime, INT Iterations)
{
	(void)DeltaTime;
	(void)Iterations;
	if (!Base || !Level) return;
	const FRotator Facing = HasFlag1(FollowRotationFlag1) ? Base->Rotation : Rotation;
	FCheckResult Hit = NewHit();
	Level->MoveActor(this, Base->Location - Location, Facing, Hit, 0, 0, 0, 0);
}
