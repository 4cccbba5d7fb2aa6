// Contacts of the movement physics: walls met, floors landed on, the hit-wall
// dispatch with the controller's veto.
#include "engine/Level/Actor.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/Level.h"
#include "engine/Level/Controller.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PhysicsConstants.h"

#include "core/Base/Hashes.h"

using namespace Physics;

void AActor::ProcessHitWall(const FVector& HitNormal, AActor* Wall)
{
	eventHitWall(HitNormal, Wall);
}

void AActor::ProcessLanded(const FVector& HitNormal, AActor* HitActor, FLOAT RemainingTime, INT Iterations)
{
	(void)RemainingTime;
	(void)Iterations;
	eventLanded(HitNormal);
	// The landed event may already have chosen another mode; only an actor still falling is put to
	// rest.
	if (Physics == PM_Falling)
	{
		SetPhysics(PM_None, HitActor, HitNormal);
		Velocity = FVector(0.f, 0.f, 0.f);
	}
}

void AActor::NotifyHitWallDispatch(const FVector& HitNormal, AActor* Wall)
{
	eventHitWall(HitNormal, Wall);
}

void APawn::NotifyHitWallDispatch(const FVector& InHitNormal, AActor* Wall)
{
	FVector HitNormal = InHitNormal;
	if (Controller)
	{
		// The normal is cut, not rescaled: (0.8, 0, 0.6) reaches both the controller and the
		// pawn's own event as (0.8, 0, 0).
		if (Physics == PM_Walking) HitNormal.Z = 0.f;
		if (Controller->eventNotifyHitWall(HitNormal, Wall)) return;
	}
	eventHitWall(HitNormal, Wall);
}

// Contacts with pawns, or with nothing, are ignored here. With a controller the order is touch,
// angle test, veto, then the wall reactions; without one only the pawn's event fires.
void APawn::ProcessHitWall(const FVector& InHitNormal, AActor* Wall)
{
	FVector HitNormal = InHitNormal;
	if (!Wall || Wall->IsPawnActor()) return;
	if (!Controller)
	{
		eventHitWall(HitNormal, Wall);
		return;
	}
	if (Acceleration.IsZero())
	{
		// An idle pawn pushed against a wall (by a mover) is eased off it, quietly.
		const FLOAT FrameTime = LevelInfo ? LevelInfo->FrameDeltaTime : 0.f;
		// The push is the normal times the frame time, so a 0.02 second frame shifts the pawn by
		// 0.02 units.
		const FVector Spot = Location + HitNormal * FrameTime;
		FCheckResult Room = NewHit();
		if (Level->SinglePointCheck(Spot, CylinderExtent(this), IsPlayerPawn() ? TF_Channel1 : TF_Channel2, this, &Room))
		{
			Level->FarMoveActor(this, Spot, 0, 0, 0);
			// PhysFlying skips its velocity update while this is set, so the nudge must not leave
			// it looking like a teleport.
			bJustTeleported = 0;
		}
		return;
	}
	FVector Dir = Velocity.SafeNormal();
	if (Physics == PM_Walking)
	{
		HitNormal = Flattened(HitNormal);
		Dir = Flattened(Dir);
	}
	Controller->eventNotifyTouchWall(HitNormal, Wall);
	// Running head-on gives -1 and moving along the wall gives 0, so a glancing contact ends after
	// the touch event.
	if ((Dir | HitNormal) > MinHitWall) return;
	if (Controller->eventNotifyHitWall(HitNormal, Wall)) return;
	// A falling pawn skips this reaction but still gets the event below.
	if (Physics != PM_Falling) Controller->OnWallHit(HitNormal, Wall);
	eventHitWall(HitNormal, Wall);
}

void APawn::ProcessLanded(const FVector& HitNormal, AActor* HitActor, FLOAT RemainingTime, INT Iterations)
{
	const FLOAT R = CollisionRadius;
	const FLOAT H = CollisionHeight;
	// Room check: something to stand on must lie under most of the cylinder.
	FCheckResult Room = NewHit();
	// A nonzero result means the trace met nothing. With H = 50 it reaches 18 units down, using a
	// box slightly narrower than the pawn.
	if (Level->SingleLineCheck(Room, this, Location - FVector(0.f, 0.f, 0.2f * H + 8.f), Location, LandingRoomTrace,
			FVector(0.95f * R, 0.95f * R, 0.95f * H)))
	{
		const DWORD SpotTrace = IsPlayerPawn() ? (TF_Channel1 | TF_Level) : HasFlag2(AF2_TracesChannel2) ? (TF_Channel2 | TF_Level) : TF_Level;
		FVector Spot = Location;
		if (Level->FindSpot(this, FVector(1.1f * R, 1.1f * R, 1.1f * H), Spot, SpotTrace) && Spot != Location)
		{
			// The seeded source keeps lock-step machines on the same spot.
			Spot.X += appSRandFloat() * 2.f - 1.f;
			Spot.Y += appSRandFloat() * 2.f - 1.f;
			Level->FarMoveActor(this, Spot, 0, 1, 0);
			// No landing is reported and the mode stays as it was, since the pawn has been moved
			// to another spot.
			return;
		}
	}
	FloorNormal = HitNormal;
	// A controller that returns true suppresses the pawn's own landed event.
	if (!Controller || !Controller->eventNotifyLanded(HitNormal)) eventLanded(HitNormal);

	if (IsPlayerPawn() && HitActor && HitActor->IsPawnActor())
		Velocity *= 0.5f;
	else if (Physics == PM_Falling)
		SetPhysics(Health > 0 ? PM_Walking : PM_None, HitActor, HitNormal, 0);
	if (Physics == PM_Walking) Acceleration = Acceleration.SafeNormal();
	// Spends the rest of the frame in whatever mode is now set: walking after a normal landing,
	// still falling for a player that came down on a pawn.
	StartNewPhysics(RemainingTime, Iterations);
}

