// Whether the soldier stands exposed to someone who may shoot it: a player
// looking along his weapon with his aim on the soldier (or, from cover, with
// a clear line from his weapon to the top of the cover), or an NPC whose
// shoot goal aims at it and who knows it is there.
#include "patterns/Soldier/BaseSoldier.h"

#include "ai/Controller/EAIController.h"
#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalList.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Perception/NpcKnowledge.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Level.h"
#include "game/Pawns/EAIPawn.h"
#include "game/Pawns/EPlayerController.h"

namespace
{
	constexpr DWORD ExposedLineTraceFlags = 0x40000;
	constexpr FLOAT ExposedTopRaise = 100.f;
	constexpr FLOAT ExposedTrackDistance = 200.f;
	constexpr FLOAT DimVisibility = 1.f;
	constexpr BYTE AwareOfTarget = 3;

	struct FFireStartParms
	{
		FVector ReturnValue{0.f, 0.f, 0.f};
	};

	// Where a controller's pawn fires from, by its script; its eyes when the script says nothing.
	FVector ScriptFireStart(AController* Controller, const APawn* Pawn)
	{
		FFireStartParms Parms;
		Parms.ReturnValue = Pawn->Location + FVector(0.f, 0.f, Pawn->BaseEyeHeight);
		if (Controller) Controller->RaiseEvent(FName(TEXT("GetFireStart")), &Parms);
		return Parms.ReturnValue;
	}
}

UBOOL ABaseSoldier::IsExposedToTarget(UBOOL bFromCover, AActor* Target)
{
	if (!Target && Controller) Target = Controller->Enemy;
	APawn* Pawn = GetPawn();
	const FNpcKnowledge* K = Controller ? Controller->Knowledge() : nullptr;
	if (!Target || !Target->IsPawnActor() || !Pawn || !K) return 0;
	APawn* Other = static_cast<APawn*>(Target);
	if (Target->IsPlayerPawn())
	{
		const INT Index = K->FindKnownActor(Target);
		if (Index < 0 || K->KnownActors(Index).LastKnownLocation.IsZero()) return 0;
		AEPlayerController* Player = Cast<AEPlayerController>(Other->Controller);
		if (!Player || !Player->ViewState) return 0;
		if (bFromCover)
		{
			const UENavMesh* Mesh = Controller->NavMesh;
			if (!Level || !Mesh || !Mesh->Vertices.IsValidIndex(CurrentCover.VertexA)) return 0;
			FCheckResult Hit = FreshCheckResult();
			const FVector Top = Mesh->Vertices(CurrentCover.VertexA) + FVector(0.f, 0.f, ExposedTopRaise);
			return Level->SingleLineCheck(Hit, Target, Top, ScriptFireStart(Player, Other), ExposedLineTraceFlags, FVector(0.f, 0.f, 0.f)) != 0;
		}
		if (appFlatVector(K->KnownActors(Index).LastKnownLocation - Target->Location).Size() >= ExposedTrackDistance) return 0;
		const AEAIPawn* Own = Cast<AEAIPawn>(Pawn);
		if (Target->GetVisibility() <= DimVisibility && !(Own && (Own->bLit || Own->bExposed))) return 0;
		return Player->AimTarget == Pawn;
	}
	if (Target->HasFlag2(AF2_IsAIPawn))
	{
		AEAIController* Mind = Cast<AEAIController>(Other->Controller);
		const UEGoal* Goal = Mind && Mind->GoalList ? Mind->GoalList->Head : nullptr;
		if (!Goal || Goal->GoalType != GOAL_Shoot || Goal->Target != Pawn) return 0;
		const FNpcKnowledge* Theirs = Mind->Knowledge();
		const INT Index = Theirs ? Theirs->FindKnownActor(Pawn) : -1;
		return Index >= 0 && Theirs->KnownActors(Index).Awareness > AwareOfTarget;
	}
	return 0;
}

static void intABaseSoldierexecIsExposedToTarget(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET_OPT(UBOOL, bFromCover, 1)
	P_GET_OPT(UObject*, Target, nullptr)
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	AActor* A = Cast<AActor>(Target);
	// Only a pawn stands for a target; anything else leaves the enemy to be asked about.
	if (A && !A->IsPawnActor()) A = nullptr;
	P_RESULT(UBOOL, S ? S->IsExposedToTarget(bFromCover, A) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecIsExposedToTarget, 1559)
