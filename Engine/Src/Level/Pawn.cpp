// The pawn's actor overrides, notifies to its controller and its trace cache.
#include "engine/Level/Pawn.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/LevelServices.h"
#include "engine/Level/Brush.h"
#include "engine/Level/CollisionChannels.h"

// Returning null takes the pawn out of the query. This happens for a flagged actor owned by this
// pawn's own controller, so the pawn does not collide with it, and for queries that ask for no
// pawn collision.
UPrimitive* APawn::GetCollisionPrimitiveFor(AActor* Other, DWORD QueryFlags, UBOOL& bOutFlag)
{
	if (Other && Other->HasFlag2(AF2_IgnoresOwnerPawn) && Controller && Other->Owner == reinterpret_cast<AActor*>(Controller)) return nullptr;
	if (QueryFlags & CQ_NoPawnCollision) return nullptr;
	return AActor::GetCollisionPrimitiveFor(Other, QueryFlags, bOutFlag);
}

void APawn::SetBase(AActor* NewBase, FVector InFloorNormal, UBOOL bNotify)
{
	// Stored before the parent call, so that whatever that call sets off already sees the new
	// floor.
	FloorNormal = InFloorNormal;
	AActor::SetBase(NewBase, InFloorNormal, bNotify);
}

// The event goes to one receiver: the controller if it is probing for it, otherwise the pawn.
void APawn::NotifyAnimEnd(INT Channel)
{
	ActorFlags1 |= AF1_AnimEndReceived;
	const FName Event(NAME_AnimEnd);
	if (Controller && Controller->IsProbing(Event))
	{
		Controller->eventAnimEnd(Channel);
		return;
	}
	eventAnimEnd(Channel);
}

void APawn::ProcessBump(AActor* Other)
{
	// A controller that answers true has consumed the bump, and the pawn's own event is not
	// raised.
	if (Controller && Controller->eventNotifyBump(Other)) return;
	eventBump(Other);
}

void APawn::eventStartCrouch(FLOAT HeightAdjust)
{
	struct { FLOAT HeightAdjust; } P{HeightAdjust};
	RaiseEvent(FName(TEXT("StartCrouch")), &P);
}

void APawn::eventEndCrouch(FLOAT HeightAdjust)
{
	struct { FLOAT HeightAdjust; } P{HeightAdjust};
	RaiseEvent(FName(TEXT("EndCrouch")), &P);
}

UBOOL APawn::HurtByVolume(AActor* Actor)
{
	if (!Actor) return 0;
	for (AActor* Touched : Actor->Touching)
	{
		APhysicsVolume* Volume = Cast<APhysicsVolume>(Touched);
		// A volume with zero or negative damage does not count, even when it is marked as causing
		// pain.
		if (Volume && Volume->IsPainCausing() && Volume->DamagePerSec > 0.f) return 1;
	}
	return 0;
}

FVector APawn::GetGravity() const
{
	return PhysicsVolume ? PhysicsVolume->Gravity : FVector(0, 0, -950.f);
}

// Puts the pawn back after a trial move; the reach and jump simulations use it to undo their
// steps.
void APawn::TeleportBack(const FVector& Start)
{
	if (Level) Level->FarMoveActor(this, Start, 1, 1, 0);
}

// Translates the pawn's and controller's ability bits into another bit layout; 0x100 is set in
// every result. A pawn with PF_CanWalk and ability bits 0 and 3, but no controller flags, gives
// 0x100 + 0x1 + 0x400 + 0x10 = 0x511.
INT APawn::GetReachFlags()
{
	INT Flags = 0x100;
	if (PawnFlags & PF_CanWalk) Flags |= 0x1;
	if (MovementAbilities & (1u << 3)) Flags |= 0x10;
	if (Controller && (Controller->ControllerFlags & CF_ReachBit3)) Flags |= 0x20;
	if (MovementAbilities & (1u << 2)) Flags |= 0x40;
	if (Controller && (Controller->ControllerFlags & CF_ReachBit0)) Flags |= 0x200;
	if (MovementAbilities & (1u << 0)) Flags |= 0x400;
	if (MovementAbilities & (1u << 1)) Flags |= 0x800;
	return Flags;
}

void APawn::SetMoveTimer(FLOAT MoveSize)
{
	if (!Controller) return;
	FLOAT Speed = 200.f;
	if (Physics == 1 || Physics == 2) Speed = GroundSpeed;
	else if (Physics == 3) Speed = Mode3Speed;
	Speed *= DesiredSpeed;
	// Allows one and a half times the ideal travel time plus one second: 800 units at speed 400
	// give 4 seconds. Zero speed gets a fixed half second, which avoids the division. MoveToward
	// gives up once the timer is negative.
	Controller->MoveTimer = Speed == 0.f ? 0.5f : 1.f + 1.5f * MoveSize / Speed;
}

// Traces at most once per frame for each slot and answers repeat calls from the stored result. The
// end points, extent and trace type are not compared, so callers sharing a slot within a frame
// must want the same trace. Slots other than 1 and 2 return null and leave the outputs untouched.
AActor* APawn::CachedTrace(INT Slot, FVector& HitLocation, FVector& HitNormal, const FVector& End, const FVector& Start,
	const FVector& Extent, UMaterial** Material, INT TraceType, UBOOL bIncludeVolumes, UPrimitive** Primitive)
{
	if (Slot != 1 && Slot != 2) return nullptr;
	// Zero stands for having no frame counter and turns the cache off, so that every call traces.
	const QWORD Frame = Level && Level->Services ? Level->Services->FrameCounter() : 0;
	// The exact counter decides: the float stamp cannot tell frames apart past 2^24.
	const UBOOL bCached = Frame != 0 && TraceFrame[Slot] == Frame;
	if (!bCached)
	{
		static const DWORD ByType[] = {0x17, 0x8017, 0x10017, 0x20017, 0x80017};
		DWORD Flags = (TraceType >= 1 && TraceType <= 4) ? ByType[TraceType] : 0x17;
		if (bIncludeVolumes) Flags |= 0x8;
		if (Material) Flags |= 0x80;
		FCheckResult Hit(1.0f);
		if (Level) Level->SingleLineCheck(Hit, this, End, Start, Flags, Extent);
		TraceHitLocation[Slot] = Hit.Location;
		TraceHitNormal[Slot] = Hit.Normal;
		TraceHitMaterial[Slot] = Hit.Material;
		TraceHitActor[Slot] = Hit.Actor;
		// The level's model is stored as null and looked up again on the way out when the hit
		// actor is the level information. The cache thus holds no pointer to the model itself.
		TraceHitPrimitive[Slot] = (Level && Hit.Primitive == reinterpret_cast<UPrimitive*>(Level->Model)) ? nullptr : Hit.Primitive;
		TraceStamp[Slot] = static_cast<FLOAT>(Frame);
		TraceFrame[Slot] = Frame;
	}
	HitLocation = TraceHitLocation[Slot];
	HitNormal = TraceHitNormal[Slot];
	if (Material) *Material = TraceHitMaterial[Slot];
	if (Primitive)
	{
		const UBOOL bWorld = TraceHitActor[Slot] && TraceHitActor[Slot] == reinterpret_cast<AActor*>(LevelInfo);
		*Primitive = bWorld && Level ? reinterpret_cast<UPrimitive*>(Level->Model) : TraceHitPrimitive[Slot];
	}
	return TraceHitActor[Slot];
}
