// Whether a soldier may throw a fragmentation grenade at a point: it must
// carry one, nobody else may be engaging the enemy, the last grenade of the
// level must be a while ago, the point must be far enough and level enough,
// no squad mate near the point may be watching the enemy there, and the
// throw's first stretch must be clear of walls.
#include "patterns/Soldier/BaseSoldier.h"
#include "patterns/Soldier/GrenadeCheck.h"

#include "ai/Controller/EAIController.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Perception/NpcKnowledge.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"

#include <cmath>

namespace
{
	constexpr FLOAT GrenadeStampFloor = 0.01f;
	constexpr FLOAT GrenadeInterval = 15.f;
	constexpr FLOAT ThrowHeightLimit = 150.f;
	constexpr FLOAT ThrowNearest = 450.f;
	constexpr FLOAT SquadSafetyRadius = 500.f;
	constexpr FLOAT GrenadeSideStepReach = 70.f;
	constexpr DWORD ThrowTraceFlags = 131080;
	constexpr FLOAT ThrowTraceWidth = 4.f;
	constexpr FLOAT ThrowTraceHeightShare = 0.7f;
	constexpr DWORD PeekNoSideStep = 0x2;

	FHeldItemQuery GHeldItemQuery = nullptr;

	const FName& FragGrenadeClassName()
	{
		static const FName Name(TEXT("EFragGrenade"), NameAddPermanent);
		return Name;
	}
}

void appSetHeldItemQuery(FHeldItemQuery Query) { GHeldItemQuery = Query; }

UBOOL appHoldsItemOfClass(APawn* Holder, FName ClassName) { return Holder && GHeldItemQuery && GHeldItemQuery(Holder, ClassName); }

UBOOL ABaseSoldier::CanThrowFragGrenade(FVector& Target, UBOOL bSideStep)
{
	APawn* Pawn = GetPawn();
	AEAIManager* Manager = GetAIManager();
	FNpcKnowledge* Own = Controller ? Controller->Knowledge() : nullptr;
	if (!Pawn || !Manager || !Own || !Level) return 0;
	if (!appHoldsItemOfClass(Pawn, FragGrenadeClassName())) return 0;
	APawn* Enemy = Controller->Enemy;
	if (Manager->GetNearestAttacker(Enemy)) return 0;
	if (Manager->LastGrenadeTime >= GrenadeStampFloor && GetTime() <= Manager->LastGrenadeTime + GrenadeInterval) return 0;
	const FLOAT Distance = (Target - Pawn->Location).Size();
	if (!(std::fabs(Pawn->Location.Z - Target.Z) < ThrowHeightLimit && Distance > ThrowNearest)) return 0;

	TArray<APawn*> Members;
	GetGroupMembers(Members, 0);
	for (APawn* M : Members)
	{
		if (!M || (M->Location - Target).Size() >= SquadSafetyRadius) continue;
		AEAIController* Mind = Cast<AEAIController>(M->Controller);
		const FNpcKnowledge* Theirs = Mind ? Mind->Knowledge() : nullptr;
		if (!Theirs) continue;
		for (const FKnownActor& R : Theirs->KnownActors)
			if (R.Actor == Enemy && R.Has(KF_LastKnownInSight)) return 0;
	}

	FVector Origin = Pawn->Location;
	FVector Aim = Target;
	AActor* Passable = nullptr;
	if (bSideStep)
	{
		const INT EnemyRecord = Own->EnemyIndex;
		const UBOOL bFocused = EnemyRecord >= 0 && EnemyRecord < Own->KnownActors.Num() && Own->KnownActors(EnemyRecord).KnownTriangle == FocusRegion;
		if (!(bFocused || StepCoverActor) || (PeekOptions & PeekNoSideStep)) return 0;
		const FVector F = Pawn->Rotation.Vector();
		const INT LeftSelector = (PeekOptions & SPO_FireBackwards) ? 0 : 1;
		const FVector Side = GrenadeSideSelector == LeftSelector ? FVector(-F.Y, F.X, 0.f) : FVector(F.Y, -F.X, 0.f);
		Origin = Pawn->Location + GrenadeSideStepReach * Side;
		if (GrenadeTargetVertex >= 0)
		{
			// A vertex script names from an older mesh than the one walked on is no place to throw at.
			UENavMesh* Mesh = Controller->NavMesh;
			if (!Mesh || GrenadeTargetVertex >= Mesh->Vertices.Num()) return 0;
			Aim = Mesh->Vertices(GrenadeTargetVertex);
		}
		Passable = StepCoverActor;
	}
	FCheckResult Hit = FreshCheckResult();
	const FVector Extent(ThrowTraceWidth, ThrowTraceWidth, ThrowTraceHeightShare * Pawn->CollisionHeight);
	if (!Level->SingleLineCheck(Hit, Passable, Aim, Origin, ThrowTraceFlags, Extent)) return 0;
	Target = Aim;
	return 1;
}

static void intABaseSoldierexecCanThrowFragGrenade(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET_REF(FVector, Target)
	P_GET(UBOOL, bSideStep)
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	P_RESULT(UBOOL, S ? S->CanThrowFragGrenade(Target, bSideStep) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecCanThrowFragGrenade, 2111)
