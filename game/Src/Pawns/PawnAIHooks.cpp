// The hooks through which game events reach the mind of an NPC: an event the
// game raises near it, a record the manager hands on, and where its current
// goal lies. A body without a mind, or whose mind is shut to events, takes none.
#include "game/Pawns/EPawn.h"
#include "game/Pawns/NpcControllerLink.h"

#include "engine/Level/ActorFlags.h"

INT AEPawn::SendAIEvent(AActor* Subject, const FVector& Where, AActor* Other, UBOOL bRefreshOnly, UBOOL bAlert)
{
	FNpcControllerLink* Link = Controller ? GetNpcLink() : nullptr;
	if (!Link || !Link->HasPattern() || Link->BlocksEvents()) return 0;
	const UBOOL bBusy = (Link->GetPatternFlags() & NPF_Busy) != 0;
	if (bRefreshOnly)
	{
		// A busy pattern still keeps track of who is about.
		if (bBusy && Other) Link->RefreshKnownActor(Other);
		return 1;
	}
	if (bBusy) return 0;
	if (bAlert)
	{
		Link->DeliverEventCode(NBE_Alarmed);
		return 1;
	}
	if (Other && Other->HasFlag2(AF2_IsPlayerPawn)) Link->RefreshKnownActor(Other);
	FNpcEventRecord Record;
	Record.Code = NBE_Stimulus;
	Record.Location = Where;
	Record.Subject = Subject;
	Record.Other = Other;
	Link->DeliverEvent(Record);
	return 1;
}

void AEPawn::NotifyAIManager(const FNpcEventRecord& Record)
{
	if (!HasAIFlag()) return;
	if (FNpcControllerLink* Link = Controller ? GetNpcLink() : nullptr) Link->DeliverEvent(Record);
}

FVector AEPawn::GetGoalLocation()
{
	FVector Where(0, 0, 0);
	FNpcControllerLink* Link = HasAIFlag() && Controller ? GetNpcLink() : nullptr;
	if (Link && Link->GetGoalLocation(Where)) return Where;
	return FVector(0, 0, 0);
}
