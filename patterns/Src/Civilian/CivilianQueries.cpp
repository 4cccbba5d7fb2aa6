// The civilian's small questions about its pawn, its enemy and points around
// it, asked by its script: none changes the world, and the few that write a
// field write only their own bookkeeping.
#include "patterns/Civilian/BaseCivilian.h"

#include "ai/Controller/EAIController.h"
#include "ai/Goals/NpcWeapon.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Perception/KnownActor.h"
#include "ai/Perception/NpcKnowledge.h"
#include "core/Math/Rotator.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EPawn.h"

#include <cmath>

namespace
{
	// The radius of the circle that IsWayClearOfPoint keeps free around a point.
	constexpr FLOAT WayClearance = 100.f;
	constexpr FLOAT PointAheadDistance = 200.f;
	constexpr FLOAT KnownActorNearDistance = 250.f;
	// Cosines of the angle between two unit directions: below -0.2 is more than about 101 degrees
	// apart, above 0.7 is within about 46, above 0.5 within 60.
	constexpr FLOAT BehindDot = -0.2f;
	constexpr FLOAT AheadDot = 0.7f;
	constexpr FLOAT TowardsDot = 0.5f;
	constexpr FLOAT LowAngleDegrees = 60.f;
	constexpr BYTE RootMotionPhysics = 7;
	// Has to agree with the size of EventTimes, which is indexed up to it.
	constexpr INT EventSlots = 5;


	// Gives null for a missing civilian or controller, so callers test one pointer.
	const FNpcKnowledge* KnowledgeOf(const ABaseCivilian* C) { return C && C->Controller ? C->Controller->Knowledge() : nullptr; }
}

// --- Event times ------------------------------------------------------------------------

void ABaseCivilian::RecordEventTime(FLOAT Now)
{
	// A time of 0 marks a free slot. The first free one is taken; once all five are used, the
	// oldest time is replaced.
	INT Slot = -1;
	for (INT i = 0; i < EventSlots && Slot < 0; ++i)
		if (EventTimes[i] == 0.f) Slot = i;
	if (Slot < 0)
	{
		Slot = 0;
		// Starts from slot 0 and moves on strictly smaller times, so among equal times the lowest
		// slot is reused.
		for (INT i = 1; i < EventSlots; ++i)
			if (EventTimes[i] < EventTimes[Slot]) Slot = i;
	}
	EventTimes[Slot] = Now;
}

BYTE ABaseCivilian::GetEventTimeLevel() const
{
	// Counts the slots in use whatever their age; no time expires here.
	INT Used = 0;
	for (FLOAT T : EventTimes)
		if (T != 0.f) ++Used;
	// Indexed by the count of used slots, 0 to 5, hence one entry more than there are slots. The
	// level is highest with two times recorded and drops to 2 from three on.
	static const BYTE Levels[EventSlots + 1] = {0, 1, 3, 2, 2, 2};
	return Levels[Used];
}

// --- Points and directions ------------------------------------------------------------------

UBOOL ABaseCivilian::IsWayClearOfPoint(const FVector& Dest, const FVector& Point) const
{
	// Tells whether the pawn can walk straight to Dest without entering the circle of 100 round
	// Point. Direction and circle are taken flat, so height differences do not count there. With
	// no flat way to go, the answer is 1.
	const FVector From = GetPawnLocation();
	const FVector O = appFlatVector(From), D = appFlatVector(Dest - From).SafeNormal(), C = appFlatVector(Point);
	if (D.IsZero()) return 1;
	// The ray from the pawn against the circle round the point.
	const FLOAT Along = (C - O) | D;
	// The squared distance by which the line passes the point's centre, compared with the squared
	// radius to spare a root.
	const FLOAT Miss = ((C - O) - D * Along).SizeSquared();
	const FLOAT R2 = WayClearance * WayClearance;
	if (Miss > R2) return 1;
	// Half the length of line inside the circle, by Pythagoras. If the line passes 60 from the
	// point, this is 80.
	const FLOAT Half = std::sqrt(R2 - Miss);
	FLOAT Hit = Along - Half;
	// The entry lies behind the pawn, so take the exit: the pawn stands inside the circle, or the
	// circle is wholly behind it.
	if (Hit < 0.f) Hit = Along + Half;
	// Both crossings are behind, so walking leads away from the point.
	if (Hit < 0.f) return 1;
	// A point 350 ahead and 60 aside is met at 350 - 80 = 270. A destination 300 away is not
	// clear, one 250 away is.
	return Hit > (Dest - From).Size();
}

UBOOL ABaseCivilian::IsPointAtLowAngle(const FVector& P) const
{
	const FVector At = GetPawnLocation();
	// A point level with the pawn's location or below it is not a low one here, so the answer is
	// 0.
	if (!(P.Z > At.Z)) return 0;
	// The angle is taken from near the top of the collision cylinder, while the test above uses
	// the pawn's location. A point between the two heights has a negative angle and counts as low.
	const FLOAT Eye = At.Z + 0.9f * GetPawnCollisionHeight();
	const FLOAT Across = (P - At).Size2D();
	// Straight above there is no angle to compare: a point overhead is never a low one.
	if (Across <= 0.f) return 0;
	// At 100 across, a rise of 150 over the eye is about 56 degrees and low; a rise of 200 is
	// about 63 and not.
	return std::atan((P.Z - Eye) / Across) * (180.f / 3.14159265f) < LowAngleDegrees;
}

FVector ABaseCivilian::GetPointAhead(const FRotator& R) const
{
	// The pitch of R is kept, so a rotation looking up gives a point above the pawn.
	return GetPawnLocation() + R.Vector().SafeNormal() * PointAheadDistance;
}

UBOOL ABaseCivilian::IsAheadOfMovement(const AActor* A, const FVector& P) const
{
	// An actor given takes the place of P.
	const FVector Point = A ? A->Location : P;
	const APawn* Pawn = GetPawn();
	// A pawn at rest has no direction to compare with, and a zero point means none was given.
	if (!Pawn || Point.IsZero() || Pawn->Velocity.IsZero()) return 0;
	return (Pawn->Velocity.SafeNormal() | (Point - Pawn->Location).SafeNormal()) > AheadDot;
}

UBOOL ABaseCivilian::IsComingTowardsMe(const AActor* A) const
{
	// An actor at rest is not coming, and one in the root motion physics mode is left out whatever
	// its velocity.
	if (!A || A->Velocity.IsZero() || A->Physics == RootMotionPhysics) return 0;
	return (A->Velocity.SafeNormal() | (GetPawnLocation() - A->Location).SafeNormal()) > TowardsDot;
}

// --- Known actors and the enemy -----------------------------------------------------------

FLOAT ABaseCivilian::FindNearestKnownActor(const FVector& P, INT& Index, UBOOL bUseLastKnownLocation) const
{
	// Both outputs start at -1, which is what the caller gets when nothing is known. Index is a
	// position in KnownActors, so it holds just until that list changes.
	Index = -1;
	FLOAT Best = -1.f;
	const FNpcKnowledge* K = KnowledgeOf(this);
	if (!K) return Best;
	for (INT i = 0; i < K->KnownActors.Num(); ++i)
	{
		const FKnownActor& R = K->KnownActors(i);
		// Without an actor there is no present location to measure. In last known mode such a
		// record still takes part, since it does not need the actor.
		if (!bUseLastKnownLocation && !R.Actor) continue;
		const FLOAT D = ((bUseLastKnownLocation ? R.LastKnownLocation : R.Actor->Location) - P).Size();
		// The index test lets the first record in, as Best is still -1 and no distance is below
		// that.
		if (Index < 0 || D < Best)
		{
			Index = i;
			Best = D;
		}
	}
	return Best;
}

UBOOL ABaseCivilian::IsAwayFromKnownActors() const
{
	const FNpcKnowledge* K = KnowledgeOf(this);
	// Knowing of nobody, or having no pawn, counts as being away.
	if (!K || !GetPawn()) return 1;
	// Records without the in sight flag are ignored, however near their last known place is.
	for (const FKnownActor& R : K->KnownActors)
		if ((R.KnownFlags & KF_LastKnownInSight) && (R.LastKnownLocation - GetPawnLocation()).Size() < KnownActorNearDistance) return 0;
	return 1;
}

UBOOL ABaseCivilian::IsEnemyBehindMe() const
{
	const FKnownActor* E = EnemyRecord();
	const APawn* Pawn = GetPawn();
	if (!E || !Pawn) return 0;
	// Uses where the civilian last knew the enemy to be, not where the enemy is now, so it can be
	// wrong about one that moved unseen.
	return (Pawn->Rotation.Vector().SafeNormal() | (E->LastKnownLocation - Pawn->Location).SafeNormal()) < BehindDot;
}

UBOOL ABaseCivilian::IsEnemyFacingAway() const
{
	const FKnownActor* E = EnemyRecord();
	if (!E || !Controller->Enemy || !GetPawn()) return 0;
	// The enemy's facing is the present one, while its place is the last known one.
	return (Controller->Enemy->Rotation.Vector().SafeNormal() | (GetPawnLocation() - E->LastKnownLocation).SafeNormal()) < BehindDot;
}

UBOOL ABaseCivilian::IsBetweenMeAndEnemy(const FVector& P) const
{
	const FKnownActor* E = EnemyRecord();
	if (!E || !GetPawn()) return 0;
	const FVector Me = GetPawnLocation(), Them = E->LastKnownLocation;
	// P must lie ahead of each end when looking at the other, which puts it between two planes
	// square to the line. Sideways distance is not limited: between (0, 0, 0) and (100, 0, 0), the
	// point (50, 900, 0) passes and (-10, 0, 0) does not.
	return ((P - Me).SafeNormal() | (Them - Me).SafeNormal()) > 0.f && ((Me - Them).SafeNormal() | (P - Them).SafeNormal()) > 0.f;
}

UBOOL ABaseCivilian::IsMarkedActor(AActor* A) const { return A && MarkedActors.FindItemIndex(A) >= 0; }

// --- The tracked point and the held door --------------------------------------------------

void ABaseCivilian::SetTrackedPoint(UBOOL bSet, const FVector& P)
{
	// Reset first, so clearing the point, a zero point and a failed lookup all end with -1.
	PointTriangle = -1;
	const UENavMesh* Mesh = GetNavMesh();
	if (!bSet || P.IsZero() || !Mesh || !Controller) return;
	const FName Base = Controller->GetNavMeshBaseName();
	INT T = -1;
	FVector Dropped;
	// The nearest triangle is asked for when none holds the point, so a point slightly off the
	// mesh can still be tracked.
	if (Mesh->FindTriangle(Base, P, T, Dropped, -1, 0, 0, NAV_EXCLUDE_USUAL) || Mesh->FindNearestTriangle(Base, P, T, nullptr, NAV_EXCLUDE_USUAL, -1, 0, 0))
		PointTriangle = T;
}

// The flags are compared whole, not masked: the door bit together with another bit gives 0. Door
// and DoorPoint are written just when the answer is 1.
UBOOL ABaseCivilian::GetDoorInUse(AActor*& Door, FVector& DoorPoint) const
{
	// Only a held door counts: a ladder or a claim beside it leaves other bits set.
	if (!Controller || Controller->MarkedEdge.Flags != EUB_DoorInUse) return 0;
	Door = Controller->DoorUse.Door;
	DoorPoint = Controller->DoorUse.Point;
	return 1;
}

UBOOL ABaseCivilian::IsWeaponReloading() const
{
	static const FName Reloading(TEXT("s_Reloading"));
	const AEPawn* Body = Controller ? Cast<AEPawn>(GetPawn()) : nullptr;
	// The item in hand goes before the primary weapon, which is asked about when the hand is
	// empty.
	AActor* Weapon = Body ? (Body->HandItem ? Body->HandItem : Body->PrimaryWeapon) : nullptr;
	if (!Weapon) return 0;
	if (Weapon->IsInState(Reloading)) return 1;
	// The rounds are the weapon's own to tell; without its reader only the state speaks.
	FNpcWeaponView View;
	FNpcWeaponLink* Link = appNpcWeaponLink();
	// An empty clip counts as reloading even before the state changes. View is looked at just
	// after a successful read, as its contents mean nothing otherwise.
	return Link && Link->Read(Weapon, 0.f, View) && View.ClipAmmo == 0;
}

// --- Script natives -----------------------------------------------------------------------

static void intABaseCivilianexecRecordEventTime(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The script passes no time: the civilian's own clock is read at the moment of the call.
	P_FINISH
	if (ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack)) C->RecordEventTime(C->GetTime());
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecRecordEventTime, 2326)

static void intABaseCivilianexecGetEventTimeLevel(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(BYTE, C ? C->GetEventTimeLevel() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecGetEventTimeLevel, 2324)

static void intABaseCivilianexecIsMarkedActor(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(AActor*, A)
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->IsMarkedActor(A) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsMarkedActor, 3473)

static void intABaseCivilianexecIsWayClearOfPoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, Dest)
	P_GET(FVector, Point)
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->IsWayClearOfPoint(Dest, Point) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsWayClearOfPoint, 1569)

static void intABaseCivilianexecIsPointAtLowAngle(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, P)
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->IsPointAtLowAngle(P) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsPointAtLowAngle, 3480)

static void intABaseCivilianexecGetPointAhead(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FRotator, R)
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(FVector, C ? C->GetPointAhead(R) : FVector(0.f, 0.f, 0.f))
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecGetPointAhead, 2242)

static void intABaseCivilianexecIsAheadOfMovement(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(AActor*, A)
	P_GET(FVector, P)
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->IsAheadOfMovement(A, P) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsAheadOfMovement, 1560)

static void intABaseCivilianexecIsComingTowardsMe(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(AActor*, A)
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->IsComingTowardsMe(A) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsComingTowardsMe, 1481)

static void intABaseCivilianexecFindNearestKnownActor(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, P)
	P_GET_REF(INT, Index)
	P_GET(UBOOL, bUseLastKnownLocation)
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	// Set here as well, so a failed lookup of the civilian gives the same -1 as a civilian that
	// knows nobody.
	Index = -1;
	P_RESULT(FLOAT, C ? C->FindNearestKnownActor(P, Index, bUseLastKnownLocation) : -1.f)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecFindNearestKnownActor, 1494)

static void intABaseCivilianexecIsAwayFromKnownActors(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	// The fallback is 1 and not 0, to match the answer for a civilian without knowledge.
	P_RESULT(UBOOL, C ? C->IsAwayFromKnownActors() : 1)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsAwayFromKnownActors, 3506)

static void intABaseCivilianexecIsEnemyBehindMe(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->IsEnemyBehindMe() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsEnemyBehindMe, 1573)

static void intABaseCivilianexecIsEnemyFacingAway(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->IsEnemyFacingAway() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsEnemyFacingAway, 2378)

static void intABaseCivilianexecIsBetweenMeAndEnemy(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, P)
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->IsBetweenMeAndEnemy(P) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsBetweenMeAndEnemy, 1574)

static void intABaseCivilianexecReturnNoObject(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	// Answers without looking at the object, so it gives null for whatever it is called on.
	P_FINISH
	P_RESULT(UObject*, nullptr)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecReturnNoObject, 1468)

static void intABaseCivilianexecReturnTrue(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	// Read and dropped: the frame has to move past the argument although the answer is fixed.
	P_GET(FVector, Ignored)
	(void)Ignored;
	P_FINISH
	P_RESULT(UBOOL, 1)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecReturnTrue, 1466)

static void intABaseCivilianexecReturnFalse(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	// The same for an integer argument, with a fixed answer of 0.
	P_GET(INT, Ignored)
	(void)Ignored;
	P_FINISH
	P_RESULT(UBOOL, 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecReturnFalse, 1464)

static void intABaseCivilianexecSetTrackedPoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Passing 0 here clears the tracked point; P is still read but has no effect then.
	P_GET(UBOOL, bSet)
	P_GET(FVector, P)
	P_FINISH
	if (ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack)) C->SetTrackedPoint(bSet, P);
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecSetTrackedPoint, 1482)

static void intABaseCivilianexecGetDoorInUse(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// Both references keep the script's values when no door is held.
	P_GET_REF(AActor*, Door)
	P_GET_REF(FVector, DoorPoint)
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->GetDoorInUse(Door, DoorPoint) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecGetDoorInUse, 2295)

static void intABaseCivilianexecIsWeaponReloading(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->IsWeaponReloading() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsWeaponReloading, 1570)
