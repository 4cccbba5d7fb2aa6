// Whether the soldier has a line of fire to an actor it knows: the line it
// last saw the actor along (from its weapon to the part of the actor it saw,
// or from its chest to where the actor was last known) must be clear, and a
// box the size of its shoulders must have room along the first stretch
// toward the aim point. And whether its weapon, swung toward a point, would
// run into something.
#include "patterns/Soldier/BaseSoldier.h"

#include "ai/Controller/EAIController.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Goals/NpcWeapon.h"
#include "ai/Perception/NpcKnowledge.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Level.h"
#include "game/Pawns/EAIPawn.h"

namespace
{
	constexpr DWORD SightLineTraceFlags = 262176;
	constexpr DWORD RoomTraceFlags = 262151;
	constexpr FLOAT RoomReach = 250.f;
	constexpr FLOAT RoomExtent = 30.f;
	constexpr DWORD WeaponTraceFlags = 0x20008;
	constexpr FLOAT WeaponSideOffset = 15.f;
	constexpr FLOAT WeaponHeightShare = 0.6f;
	constexpr FLOAT WeaponReachBeyond = 55.f;
}

FVector ABaseSoldier::GetFireStart() const
{
	APawn* Pawn = GetPawn();
	if (!Pawn) return FVector(0.f, 0.f, 0.f);
	const AEAIPawn* Body = Cast<AEAIPawn>(Pawn);
	AActor* Item = Body ? (Body->HandItem ? Body->HandItem : Body->PrimaryWeapon) : nullptr;
	FNpcWeaponView Weapon;
	if (FNpcWeaponLink* Link = appNpcWeaponLink(); Link && Item && Link->Read(Item, 0.f, Weapon)) return Weapon.Muzzle;
	// Without a weapon it would fire from, it aims from its eyes, as a weapon held by a player does.
	return Pawn->Location + FVector(0.f, 0.f, Pawn->BaseEyeHeight);
}

UBOOL ABaseSoldier::HasLineOfFire(const FVector& AimPoint, INT RecordIndex)
{
	APawn* Pawn = GetPawn();
	const FNpcKnowledge* K = Controller ? Controller->Knowledge() : nullptr;
	// An index past the records is as meaningless as a negative one.
	if (!Pawn || !K || !Level || RecordIndex < 0 || RecordIndex >= K->KnownActors.Num()) return 0;
	const FKnownActor& R = K->KnownActors(RecordIndex);
	APawn* Target = R.Actor;
	// The target itself never stands in its own line of fire; its own collision is left as it is.
	FCheckResult Hit = FreshCheckResult();
	if (R.Has(KF_SeenThisCycle))
	{
		TArray<FVector> Points;
		if (Target && Controller->Host) Controller->Host->GetSenses().GetSightPoints(Target, Points);
		if (R.SamplePoint < 0 || R.SamplePoint >= Points.Num()) return 0;
		if (!Level->SingleLineCheck(Hit, Pawn, Points(R.SamplePoint), GetFireStart(), SightLineTraceFlags, FVector(0.f, 0.f, 0.f)) &&
			Hit.Actor != Target)
			return 0;
	}
	else if (R.Has(KF_LastKnownInSight))
	{
		const FVector Chest = Pawn->Location + FVector(0.f, 0.f, 0.5f * Pawn->CollisionHeight);
		if (!Level->SingleLineCheck(Hit, Pawn, R.LastKnownLocation, Chest, SightLineTraceFlags, FVector(0.f, 0.f, 0.f)) && Hit.Actor != Target)
			return 0;
	}
	const FVector Toward = (AimPoint - Pawn->Location).SafeNormal();
	Hit = FreshCheckResult();
	if (Level->SingleLineCheck(Hit, Pawn, Pawn->Location + RoomReach * Toward, Pawn->Location, RoomTraceFlags,
			FVector(RoomExtent, RoomExtent, RoomExtent)))
		return 1;
	return Target && Hit.Actor == Target;
}

UBOOL ABaseSoldier::IsWeaponBlocked(const FVector& Target)
{
	SoldierFlags2 &= ~SDF2_WeaponBlocked;
	APawn* Pawn = GetPawn();
	const AEAIPawn* Body = Cast<AEAIPawn>(Pawn);
	AActor* Weapon = Body ? Body->PrimaryWeapon : nullptr;
	if (!Weapon || !Level) return 0;
	FNpcWeaponView View;
	FNpcWeaponLink* Link = appNpcWeaponLink();
	const FLOAT Length = Link && Link->Read(Weapon, 0.f, View) ? View.Length : 0.f;
	FVector D = Target - Pawn->Location;
	D.Z = 0.f;
	D = D.SafeNormal();
	const FVector Start =
		Pawn->Location + WeaponSideOffset * FVector(-D.Y, D.X, 0.f) + FVector(0.f, 0.f, WeaponHeightShare * Pawn->CollisionHeight);
	FCheckResult Hit = FreshCheckResult();
	if (!Level->SingleLineCheck(Hit, Pawn, Start + (Length + WeaponReachBeyond) * D, Start, WeaponTraceFlags, FVector(0.f, 0.f, 0.f)))
		SoldierFlags2 |= SDF2_WeaponBlocked;
	return (SoldierFlags2 & SDF2_WeaponBlocked) != 0;
}

static void intABaseSoldierexecIsWeaponBlocked(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, Target)
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	P_RESULT(UBOOL, S ? S->IsWeaponBlocked(Target) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecIsWeaponBlocked, 2106)

static void intABaseSoldierexecHasLineOfFire(UObject* Self, FScriptFrame& Stack, void* Result)
{
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	P_GET(FVector, AimPoint)
	P_GET_OPT(INT, RecordIndex, S && S->Controller ? S->Controller->EnemyIndex : -1)
	P_FINISH
	P_RESULT(UBOOL, S ? S->HasLineOfFire(AimPoint, RecordIndex) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecHasLineOfFire, 1589)
