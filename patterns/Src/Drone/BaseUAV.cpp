/*
 * Gives a drone two services that scripts can call: reading where its enemy is from the
 * controller's knowledge records, and alerting group members who are not yet fighting. Both go
 * through Controller and end early without one. The native wrappers at the end unpack the script
 * arguments and drop the return value, so a script learns neither whether a position was found nor
 * how many members were told.
 */
#include "patterns/Drone/BaseUAV.h"

#include "ai/Controller/EAIController.h"
#include "ai/Manager/EAIManager.h"
#include "ai/Perception/NpcKnowledge.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Pawn.h"

IMPLEMENT_CLASS(ABaseUAV)

UBOOL ABaseUAV::GetEnemyPosition(FVector& Out) const
{
	const FNpcKnowledge* K = Controller ? Controller->Knowledge() : nullptr;
	// The record is read only where it is: an index left from a shorter list names nobody.
	if (!K || K->EnemyIndex < 0 || K->EnemyIndex >= K->KnownActors.Num())
		return false;
	const FKnownActor& R = K->KnownActors(K->EnemyIndex);
	// With either sight flag set and the actor present, Out follows its current location;
	// otherwise it gets the remembered one. Out stays untouched when the method returns false.
	if ((R.KnownFlags & (KF_SeenThisCycle | KF_LastKnownInSight)) && R.Actor)
		Out = R.Actor->Location;
	else
		Out = R.LastKnownLocation;
	return true;
}

INT ABaseUAV::AlarmGroup(AActor* Enemy)
{
	if (!Controller || !Controller->AIManager)
		return 0;
	TArray<APawn*> Group;
	Controller->AIManager->GetGroupMembers(Controller->Pawn, Group, false, true);
	INT Told = 0;
	for (INT i = 0; i < Group.Num(); ++i)
	{
		APawn* Member = Group(i);
		AEAIController* C = Member ? Cast<AEAIController>(Member->Controller) : nullptr;
		if (!C || !C->Pawn || C->Pawn->Health <= 0 || C->Pawn->IsPendingDestroy())
			continue;
		// A member already in combat is skipped, so repeated alarms do not reach it again. A null
		// Enemy tells nobody and yields 0.
		if (!C->Pattern || (C->Pattern->GetPatternFlags() & PTF_Combat) || !Enemy)
			continue;
		C->EventRecord.Code = AIEVENT_EnemySpotted;
		C->EventRecord.Subject = Enemy;
		C->EventRecord.Other = Controller;
		Controller->AIManager->SendAIEvent(C, C->EventRecord);
		++Told;
	}
	return Told;
}

static void intABaseUAVexecGetEnemyPosition(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET_REF(FVector, Out)
	P_FINISH
	if (const ABaseUAV* U = Cast<ABaseUAV>(Self ? Self : Stack.Object)) U->GetEnemyPosition(Out);
}
IMPLEMENT_NATIVE_FUNCTION(intABaseUAVexecGetEnemyPosition, 3050)

static void intABaseUAVexecAlarmGroup(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Enemy)
	P_FINISH
	if (ABaseUAV* U = Cast<ABaseUAV>(Self ? Self : Stack.Object)) U->AlarmGroup(Cast<AActor>(Enemy));
}
IMPLEMENT_NATIVE_FUNCTION(intABaseUAVexecAlarmGroup, 3058)
