// A civilian tells the others of its group what it has seen: a guard hears
// where the enemy is, team mates in combat are asked to come, and the group is
// asked whether anyone able is left on a pawn's team.
#include "patterns/Civilian/BaseCivilian.h"

#include "ai/Controller/EAIController.h"
#include "ai/Events/AIEvent.h"
#include "ai/Manager/EAIManager.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "game/Pawns/EAIPawn.h"

namespace
{
	constexpr BYTE CivilianReportCode = 132;
	constexpr BYTE CombatCallCode = 142;
	constexpr FLOAT RegionCrowdDistance = 500.f;
}

void ABaseCivilian::ReportEnemyTo(AActor* Receiver)
{
	AEAIController* Other = Cast<AEAIController>(Receiver);
	if (!Other || !Controller || !Controller->Enemy) return;
	Other->EventRecord = FAIEvent();
	Other->EventRecord.Code = CivilianReportCode;
	Other->EventRecord.Location = Controller->Enemy->Location;
	if (AEAIManager* Manager = Other->AIManager) Manager->SendAIEvent(Other, Other->EventRecord);
}

void ABaseCivilian::CallCombatTeam()
{
	APawn* Pawn = GetPawn();
	const AEAIPawn* Body = Cast<AEAIPawn>(Pawn);
	if (!Controller || !Body) return;
	TArray<APawn*> Members;
	GetGroupMembers(Members, 0);
	for (APawn* M : Members)
	{
		const AEPattern* Other = PatternOf(M);
		const AEAIPawn* Mate = Cast<AEAIPawn>(M);
		AEAIController* Mind = Cast<AEAIController>(M->Controller);
		if (!Other || !Mate || !Mind || !(Other->PatternFlags & PTF_Combat) || Mate->TeamByte != Body->TeamByte) continue;
		Controller->EventRecord = FAIEvent();
		Controller->EventRecord.Code = CombatCallCode;
		Controller->EventRecord.Subject = Pawn;
		if (AEAIManager* Manager = Mind->AIManager) Manager->SendAIEvent(Mind, Controller->EventRecord);
	}
}

UBOOL ABaseCivilian::HasAbleTeamMember(APawn* Of) const
{
	const AEAIPawn* Body = Cast<AEAIPawn>(Of);
	AEAIManager* Manager = GetAIManager();
	if (!Body || !Manager) return 0;
	TArray<APawn*> Members;
	Manager->GetGroupMembers(Of, Members, 0, 0);
	Members.AddItem(Of);
	for (APawn* M : Members)
	{
		const AEAIPawn* Mate = Cast<AEAIPawn>(M);
		const AEAIController* Mind = M ? Cast<AEAIController>(M->Controller) : nullptr;
		if (Mate && Mind && Mind->Pawn == M && Mate->TeamByte == Body->TeamByte && !Mind->IsHeldByPlayer()) return 1;
	}
	return 0;
}

UBOOL ABaseCivilian::IsRegionClearOfGroup(INT Region) const
{
	TArray<APawn*> Members;
	GetGroupMembers(Members, 0);
	for (APawn* M : Members)
	{
		const AEPattern* Other = PatternOf(M);
		if (Other && Other->RegionIndex == Region && (M->Location - GetPawnLocation()).Size() < RegionCrowdDistance) return 0;
	}
	return 1;
}

static void intABaseCivilianexecIsRegionClearOfGroup(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(INT, Region)
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->IsRegionClearOfGroup(Region) : 1)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsRegionClearOfGroup, 3483)

static void intABaseCivilianexecReportEnemyTo(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(AActor*, Receiver)
	P_FINISH
	if (ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack)) C->ReportEnemyTo(Receiver);
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecReportEnemyTo, 1683)

static void intABaseCivilianexecCallCombatTeam(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack)) C->CallCombatTeam();
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecCallCombatTeam, 1682)

static void intABaseCivilianexecHasAbleTeamMember(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(AActor*, Of)
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->HasAbleTeamMember(Cast<APawn>(Of)) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecHasAbleTeamMember, 2282)
