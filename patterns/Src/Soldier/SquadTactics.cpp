// What a soldier asks about its team: whether flanking is worth it, whether
// a mate holds its place or fires, whether anyone is aware of the enemy and
// whether the team fights; the call to the team and the points script keeps. A team is the group's pawns of one team byte; the
// squad mates are those of them taking part in squad work.
#include "patterns/Soldier/BaseSoldier.h"
#include "patterns/Soldier/SquadMembers.h"

#include "ai/Controller/EAIController.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Perception/NpcKnowledge.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "game/Pawns/EAIPawn.h"

namespace
{
	constexpr FLOAT MateHoldingSeconds = 2.f;

	const FName& FireStateName()
	{
		static const FName Name(TEXT("s_Fire"), NameAddPermanent);
		return Name;
	}

	using soldiersquad::MindOf;
	using soldiersquad::SameTeam;

	// The member's record of its own enemy; none when its index is not one of its records.
	const FKnownActor* OwnEnemyRecord(APawn* Pawn)
	{
		AEAIController* C = MindOf(Pawn);
		const FNpcKnowledge* K = C ? C->Knowledge() : nullptr;
		if (!K || K->EnemyIndex < 0 || K->EnemyIndex >= K->KnownActors.Num()) return nullptr;
		return &K->KnownActors(K->EnemyIndex);
	}

	UBOOL IsAwareOfOwnEnemy(APawn* Pawn)
	{
		const FKnownActor* R = OwnEnemyRecord(Pawn);
		return R && R->Awareness > AWARE_None;
	}

	// The group's members of Pawn (only the squad mates when bSquad), and Pawn itself when bWithSelf.
	void MembersOf(ABaseSoldier& S, APawn* Pawn, UBOOL bSquad, UBOOL bWithSelf, TArray<APawn*>& Out)
	{
		Out.Empty();
		if (AEAIManager* M = S.GetAIManager()) M->GetGroupMembers(Pawn, Out, 0, bSquad);
		if (bWithSelf && Pawn) Out.AddItem(Pawn);
	}
}

UBOOL ABaseSoldier::ShouldFlank(AActor* Other)
{
	APawn* Pawn = GetPawn();
	APawn* Enemy = Controller ? Controller->Enemy : nullptr;
	if (!Pawn || !Enemy) return 0;
	const FLOAT Distance = (Pawn->Location - Enemy->Location).Size();
	INT Same = 1, Others = 0;
	UBOOL bNearest = 1;
	TArray<APawn*> Members;
	MembersOf(*this, Pawn, 1, 0, Members);
	for (APawn* M : Members)
	{
		AEAIController* C = MindOf(M);
		if (!C || !PatternOf(M) || M->Health <= 0 || !SameTeam(M, Pawn)) continue;
		if (C->Enemy != Enemy)
		{
			++Others;
			continue;
		}
		++Same;
		if ((M->Location - Enemy->Location).Size() < Distance) bNearest = 0;
	}
	if (Same <= Others || Same <= 1) return 0;
	const FKnownActor* Record = OwnEnemyRecord(Pawn);
	if (bNearest && Record && Record->Has(KF_LastKnownInSight)) return 0;
	return (Record ? Record->Actor : nullptr) != Other;
}

UBOOL ABaseSoldier::IsMateHolding()
{
	if (PatternFlags & (PTF_TeamAlert | PTF_TeamCover)) return 0;
	APawn* Pawn = GetPawn();
	TArray<APawn*> Members;
	MembersOf(*this, Pawn, 1, 0, Members);
	for (APawn* M : Members)
	{
		const ABaseSoldier* Mate = Cast<ABaseSoldier>(PatternOf(M));
		if (Mate && SameTeam(M, Pawn) && (Mate->PatternFlags & PTF_GroupWork) && Mate->HoldTime > MateHoldingSeconds) return 1;
	}
	return 0;
}

UBOOL ABaseSoldier::IsMateFiring()
{
	APawn* Pawn = GetPawn();
	TArray<APawn*> Members;
	MembersOf(*this, Pawn, 0, 0, Members);
	for (APawn* M : Members)
	{
		const AEPattern* Mate = PatternOf(M);
		if (Mate && SameTeam(M, Pawn) && Mate->IsInState(FireStateName()) && IsAwareOfOwnEnemy(M)) return 1;
	}
	return 0;
}

UBOOL ABaseSoldier::IsAnyoneAware()
{
	APawn* Pawn = GetPawn();
	TArray<APawn*> Members;
	MembersOf(*this, Pawn, 0, 1, Members);
	for (APawn* M : Members)
		if (SameTeam(M, Pawn) && IsAwareOfOwnEnemy(M)) return 1;
	return 0;
}

UBOOL ABaseSoldier::IsTeamUnaware()
{
	APawn* Pawn = GetPawn();
	TArray<APawn*> Members;
	MembersOf(*this, Pawn, 1, 0, Members);
	UBOOL bAnyMate = 0;
	for (APawn* M : Members)
	{
		if (!SameTeam(M, Pawn)) continue;
		if (IsAwareOfOwnEnemy(M)) return 0;
		bAnyMate = 1;
	}
	return bAnyMate;
}

UBOOL ABaseSoldier::IsTeamInCombat(APawn* Pawn)
{
	TArray<APawn*> Members;
	MembersOf(*this, Pawn, 1, 1, Members);
	for (APawn* M : Members)
	{
		const AEPattern* Mate = PatternOf(M);
		if (Mate && SameTeam(M, Pawn) && (Mate->PatternFlags & PTF_Combat)) return 1;
	}
	return 0;
}

UBOOL ABaseSoldier::GetPathLengthGap(AActor* Other, FLOAT& Gap)
{
	static const FName TakeCoverB(TEXT("s_TakeCoverB"), NameAddPermanent);
	Gap = 0.f;
	APawn* OtherPawn = Cast<APawn>(Other);
	AEAIController* Mind = MindOf(OtherPawn);
	const FKnownActor* Record = OwnEnemyRecord(GetPawn());
	if (!Mind || !Record) return 0;
	const FVector To = Record->LastKnownLocation;
	FLOAT Length = (To - OtherPawn->Location).Size();
	if (Mind->NavMesh && Mind->Host && Mind->Host->Mover.PathTriangles.Num())
	{
		TArray<FVector> Points;
		Length = Mind->NavMesh->SmoothPath(OtherPawn->Location, To, Mind->Host->Mover.PathTriangles, Points);
	}
	Gap = ((PatternFlags & PTF_EngagedInCover) && IsInState(TakeCoverB)) ? Controller->EnemyPathLength - Length
																		  : Length - Controller->EnemyPathLength;
	return 1;
}

void ABaseSoldier::CallTeamToEnemy()
{
	APawn* Pawn = GetPawn();
	AEAIManager* Manager = GetAIManager();
	if (!Pawn || !Manager || !Controller) return;
	TArray<APawn*> Members;
	MembersOf(*this, Pawn, 1, 0, Members);
	for (APawn* M : Members)
	{
		AEAIController* Mind = MindOf(M);
		if (!Mind || !SameTeam(M, Pawn) || Mind->Enemy != Controller->Enemy) continue;
		FAIEvent Call;
		Call.Code = AIEVENT_Code141;
		Call.Subject = Pawn;
		Manager->SendAIEvent(Mind, Call);
	}
}

void ABaseSoldier::AddScriptPoint(INT Tag, const FVector& Point)
{
	FScriptPoint P;
	P.Tag = Tag;
	P.Owner = ScriptPointTag;
	P.Point = Point;
	ScriptPoints.AddItem(P);
}

namespace
{
	ABaseSoldier* SquadSoldierOf(UObject* Self, FScriptFrame& Stack) { return Cast<ABaseSoldier>(Self ? Self : Stack.Object); }
}

static void intABaseSoldierexecShouldFlank(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, Other)
	P_FINISH
	ABaseSoldier* S = SquadSoldierOf(Self, Stack);
	P_RESULT(UBOOL, S ? S->ShouldFlank(Cast<AActor>(Other)) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecShouldFlank, 2103)

static void intABaseSoldierexecIsMateHolding(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	ABaseSoldier* S = SquadSoldierOf(Self, Stack);
	P_RESULT(UBOOL, S ? S->IsMateHolding() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecIsMateHolding, 2109)

static void intABaseSoldierexecIsMateFiring(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	ABaseSoldier* S = SquadSoldierOf(Self, Stack);
	P_RESULT(UBOOL, S ? S->IsMateFiring() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecIsMateFiring, 1595)

static void intABaseSoldierexecIsAnyoneAware(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	ABaseSoldier* S = SquadSoldierOf(Self, Stack);
	P_RESULT(UBOOL, S ? S->IsAnyoneAware() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecIsAnyoneAware, 1504)

static void intABaseSoldierexecIsTeamUnaware(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	ABaseSoldier* S = SquadSoldierOf(Self, Stack);
	P_RESULT(UBOOL, S ? S->IsTeamUnaware() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecIsTeamUnaware, 1684)

static void intABaseSoldierexecIsTeamInCombat(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, Pawn)
	P_FINISH
	ABaseSoldier* S = SquadSoldierOf(Self, Stack);
	P_RESULT(UBOOL, S ? S->IsTeamInCombat(Cast<APawn>(Pawn)) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecIsTeamInCombat, 1522)

static void intABaseSoldierexecCallTeamToEnemy(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (ABaseSoldier* S = SquadSoldierOf(Self, Stack)) S->CallTeamToEnemy();
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecCallTeamToEnemy, 1673)

static void intABaseSoldierexecAddScriptPoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Tag)
	P_GET(FVector, Point)
	P_FINISH
	if (ABaseSoldier* S = SquadSoldierOf(Self, Stack)) S->AddScriptPoint(Tag, Point);
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecAddScriptPoint, 1571)

static void intABaseSoldierexecGetPathLengthGap(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, Other)
	P_GET_REF(FLOAT, Gap)
	P_FINISH
	ABaseSoldier* S = SquadSoldierOf(Self, Stack);
	P_RESULT(UBOOL, S ? S->GetPathLengthGap(Cast<AActor>(Other), Gap) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecGetPathLengthGap, 1519)
