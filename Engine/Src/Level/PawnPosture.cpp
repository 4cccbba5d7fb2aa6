// Crouching and the low posture: each has its own cylinder and a pivot offset
// that keeps the mesh on the floor.
#include "engine/Level/Pawn.h"
#include "engine/Level/Level.h"
#include "engine/Level/CollisionChannels.h"

namespace
{
	// Whether the cylinder fits at Point (a point check finds nothing).
	UBOOL Fits(APawn* Pawn, const FVector& Point, FLOAT Radius, FLOAT Height)
	{
		// Both callers have already checked that Level is set. Players are tested on a different
		// channel from other pawns.
		FCheckResult Hit(1.0f);
		const DWORD Flags = Pawn->IsPlayerPawn() ? CQ_Channel0 : CQ_Channel2;
		return Pawn->Level->SinglePointCheck(Point, FVector(Radius, Radius, Height), Flags, Pawn, &Hit) != 0;
	}
}

// Shrinks the cylinder and lowers its centre by the same amount, so the feet stay put. From height
// 88 to 55 the centre drops by 33 and PrePivot lifts the mesh by 33. The old height must be read
// before the resize.
void APawn::Crouch(UBOOL bClientSimulation)
{
	if (!Level || (CollisionRadius == CrouchRadius && CollisionHeight == CrouchHeight)) return;
	const FLOAT OldHeight = CollisionHeight;
	SetCollisionSize(CrouchRadius, CrouchHeight);
	const FLOAT Offset = OldHeight - CrouchHeight;
	PrePivot = FVector(0, 0, Offset);
	Level->FarMoveActor(this, Location - FVector(0, 0, Offset), bClientSimulation, 0, 0);
	if (!bClientSimulation) eventStartCrouch(Offset);
	PawnFlags |= PF_IsCrouched;
}

// Stands up if the full cylinder fits, or regardless when bForce is set; a player with negative
// health stays down.
void APawn::UnCrouch(UBOOL bForce)
{
	if (!Level || (IsPlayerPawn() && Health < 0)) return;
	const FLOAT Offset = StandHeight - CrouchHeight;
	const FVector Standing = Location + FVector(0, 0, Offset);
	if (!Fits(this, Standing, StandRadius, StandHeight) && !bForce)
	{
		// No room yet: the wish is kept as a flag and the pawn remains crouched.
		PawnFlags |= PF_TryToUncrouch;
		return;
	}
	SetCollisionSize(StandRadius, StandHeight, 1);
	// PrePivot still holds the offset set by Crouch, so this raises the centre by what crouching
	// took away. It must not be cleared before the move.
	if (!Level->FarMoveActor(this, Location + PrePivot, 0, 0, 0))
	{
		// A failed move restores the crouched size; the flags and the pivot have not been touched
		// yet.
		SetCollisionSize(CrouchRadius, CrouchHeight, 1);
		return;
	}
	Level->CheckEncroachment(this, Location, Rotation, 1);
	PrePivot = FVector(0, 0, 0);
	PawnFlags &= ~PF_IsCrouched;
	if (!bForce) eventEndCrouch(Offset);
	if (!IsPlayerPawn()) PawnFlags &= ~PF_TryToUncrouch;
}

void APawn::EnterLowPosture()
{
	if (!Level || IsLowPosture()) return;
	const FLOAT OldHeight = CollisionHeight;
	SetCollisionSize(LowRadius, LowHeight);
	// The pivot is measured from the standing height but the move from the current one, so
	// entering from a crouch works too. With heights 88, 55 and 30, the mesh offset is 58 and the
	// centre drops by 25.
	PrePivot = FVector(0, 0, StandHeight - LowHeight);
	Level->FarMoveActor(this, Location - FVector(0, 0, OldHeight - LowHeight), 0, 0, 0);
	PawnFlags |= PF_IsLowPosture;
}

// Prefers standing, then crouching, and stays low when neither fits. bSkipStanding goes straight
// to the crouch, and bNoTest skips the fit tests, though the final move can still fail and restore
// the low size.
void APawn::LeaveLowPosture(UBOOL bSkipStanding, UBOOL bNoTest)
{
	if (!Level || !IsLowPosture()) return;
	UBOOL bStand = 0;
	if (!bSkipStanding)
		bStand = bNoTest || Fits(this, Location + FVector(0, 0, StandHeight - LowHeight), StandRadius, StandHeight);
	if (!bStand && !bNoTest && !Fits(this, Location + FVector(0, 0, CrouchHeight - LowHeight), CrouchRadius, CrouchHeight)) return;
	const FLOAT NewRadius = bStand ? StandRadius : CrouchRadius;
	const FLOAT NewHeight = bStand ? StandHeight : CrouchHeight;
	SetCollisionSize(NewRadius, NewHeight, 1);
	if (!Level->FarMoveActor(this, Location + FVector(0, 0, NewHeight - LowHeight), 0, 0, 0))
	{
		SetCollisionSize(LowRadius, LowHeight, 1);
		return;
	}
	Level->CheckEncroachment(this, Location, Rotation, 1);
	PawnFlags &= ~PF_IsLowPosture;
	if (bStand) PrePivot = FVector(0, 0, 0);
	else
	{
		PrePivot = FVector(0, 0, StandHeight - CrouchHeight);
		// Ends in a crouch that still wants to rise, as after an UnCrouch that found no room.
		PawnFlags |= PF_IsCrouched | PF_TryToUncrouch;
	}
}
