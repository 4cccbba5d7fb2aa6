// What soldier script asks before it raises its weapon: whether the weapon's
// own line to its muzzle is clear, whether a point lies near where the weapon
// is aimed, and whether the enemy can be aimed at from where the soldier stands.
#include "patterns/Soldier/BaseSoldier.h"

#include "ai/Controller/EAIController.h"
#include "ai/Goals/NpcWeapon.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Perception/NpcKnowledge.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Level.h"
#include "game/Pawns/EAIPawn.h"

#include <cmath>

namespace
{
	constexpr FLOAT WeaponAimReach = 150.f;
	constexpr DWORD NoAimTriangleFlag = 0x200;
	constexpr FLOAT CrowdedReach = 700.f;
	// Only this share of the widest angle is accepted: 45 degrees leaves a cone of 38.25 degrees
	// to either side.
	constexpr FLOAT AimConeShare = 0.85f;
	constexpr FLOAT AimRoomReach = 80.f;
	constexpr DWORD AimRoomCheckFlags = 0x10000;
	constexpr DWORD AimLineTraceFlags = 23;
	constexpr FLOAT AimLineLowering = 0.85f;
	constexpr FLOAT DegreesToRadians = 3.14159265f / 180.f;
	// When the controller's script gives no widest aim, the pawn's horizontal half field of
	// view stands in (degrees), half a quarter turn when it has none.
	constexpr FLOAT FallbackHalfViewDegrees = 45.f;


	struct FMaximumAimAngleParms
	{
		// The event writes its answer here, so the struct has to match the parameter layout of the
		// script function.
		FLOAT ReturnValue = 0.f;
	};
}

FLOAT ABaseSoldier::GetMaximumAimAngle() const
{
	const AEAIPawn* Body = Cast<AEAIPawn>(GetPawn());
	FMaximumAimAngleParms Parms;
	// Filled in before the event is raised, so this value is what remains when the event writes
	// nothing.
	Parms.ReturnValue = Body && Body->NPCSightHalfAngleH > 0.f ? Body->NPCSightHalfAngleH : FallbackHalfViewDegrees;
	if (Controller) Controller->RaiseEvent(FName(TEXT("GetMaximumAimAngle")), &Parms);
	return Parms.ReturnValue;
}

UBOOL ABaseSoldier::IsNearWeaponAim(const FVector& Point) const
{
	const AEAIPawn* Body = Cast<AEAIPawn>(GetPawn());
	AActor* Weapon = Body ? Body->PrimaryWeapon : nullptr;
	// Returning 1 means there is nothing to object to: without a weapon, a controller or an aimed
	// weapon, no point counts as too far off.
	if (!Weapon || !Controller || !(Controller->AimFlags & AIMF_WeaponAimed)) return 1;
	FNpcWeaponView View;
	FNpcWeaponLink* Link = appNpcWeaponLink();
	// A weapon no reader knows has no aim point to be far from.
	if (!Link || !Link->Read(Weapon, 0.f, View)) return 1;
	return FDist(Point, View.AimPoint) <= WeaponAimReach;
}

// Runs through a series of refusals, beginning with the floor triangle and other actors and
// leaving the line trace for last. Target decides the facing and the room, but the final trace
// goes to the enemy's last known location.
UBOOL ABaseSoldier::CanAimAtEnemy(const FVector& Target)
{
	APawn* Pawn = GetPawn();
	const FNpcKnowledge* K = Controller ? Controller->Knowledge() : nullptr;
	const UENavMesh* Mesh = Controller ? Controller->NavMesh : nullptr;
	if (!Pawn || !K || !Mesh || !Level) return 0;
	const INT Tri = Controller->PawnTriangle;
	// A triangle index that is not in the mesh does not refuse; only a flagged triangle does.
	if (Mesh->Triangles.IsValidIndex(Tri) && (Mesh->Triangles(Tri).Flags & NoAimTriangleFlag)) return 0;
	for (INT i = 0; i < K->KnownActors.Num(); ++i)
	{
		const FKnownActor& R = K->KnownActors(i);
		// Both the remembered and the real position must be within 700 units. An actor remembered
		// at 300 but now at 900 does not stop the aim. The enemy's own record is tested like the
		// others.
		if (R.Actor && FDist(R.LastKnownLocation, Pawn->Location) < CrowdedReach && FDist(R.Actor->Location, Pawn->Location) < CrowdedReach)
			return 0;
	}
	AActor* Door = nullptr;
	FVector Mid;
	if (FindDoorEdgeNear(Pawn->Location, Door, Mid, 0)) return 0;
	const FVector U = (Target - Pawn->Location).SafeNormal();
	// Cosines shrink as angles grow, so a value at or below the limit lies outside the cone. At
	// the fallback of 45 degrees the limit is cos 38.25, about 0.785.
	if ((Pawn->Rotation.Vector() | U) <= std::cos(AimConeShare * GetMaximumAimAngle() * DegreesToRadians)) return 0;
	const FVector Room(40.f, 40.f, 20.f);
	// The checks return nonzero when the space is free. Room is needed 80 units both ahead and
	// behind along the line to Target.
	if (!Level->SinglePointCheck(Pawn->Location + AimRoomReach * U, Room, AimRoomCheckFlags, Pawn, nullptr) ||
		!Level->SinglePointCheck(Pawn->Location - AimRoomReach * U, Room, AimRoomCheckFlags, Pawn, nullptr))
		return 0;
	// The index may be -1 or out of date, so it is checked before the record is read.
	if (!K->KnownActors.IsValidIndex(Controller->EnemyIndex)) return 0;
	const FKnownActor& E = K->KnownActors(Controller->EnemyIndex);
	FCheckResult Hit = FreshCheckResult();
	// The trace starts low on the body: with a CollisionHeight of 80 it begins 68 units below the
	// pawn's centre.
	const FVector Low = Pawn->Location - FVector(0.f, 0.f, AimLineLowering * Pawn->CollisionHeight);
	// Hitting the enemy itself counts as a clear line, since its body may stand at the end of the
	// trace.
	return Level->SingleLineCheck(Hit, Pawn, E.LastKnownLocation, Low, AimLineTraceFlags, FVector(0.f, 0.f, 0.f)) || Hit.Actor == E.Actor;
}

static void intABaseSoldierexecWeaponLineCheck(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	// The answer comes from the controller, so a soldier without one reports 0.
	P_RESULT(UBOOL, S && S->Controller ? S->Controller->WeaponLineCheck() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecWeaponLineCheck, 1496)

static void intABaseSoldierexecIsNearWeaponAim(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, Point)
	P_FINISH
	const ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	// A missing soldier gives 1 here, the same answer IsNearWeaponAim gives when it has nothing to
	// measure.
	P_RESULT(UBOOL, S ? S->IsNearWeaponAim(Point) : 1)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecIsNearWeaponAim, 1678)

static void intABaseSoldierexecCanAimAtEnemy(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, Target)
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	P_RESULT(UBOOL, S ? S->CanAimAtEnemy(Target) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecCanAimAtEnemy, 1583)
