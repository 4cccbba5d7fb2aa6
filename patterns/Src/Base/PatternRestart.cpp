// Starting and restarting an NPC's behaviour from what its set-up asks: the
// restart goal, the group it belongs to and the reactions it plays, and the
// waking of a group's members that idle in their default state.
#include "patterns/Base/EPattern.h"

#include "ai/Controller/EAIController.h"
#include "ai/Manager/EAIManager.h"
#include "game/Pawns/EAIPawn.h"

namespace
{
	// A pawn that is dying or about to be removed restarts nothing.
	UBOOL CanRestart(const APawn* Pawn)
	{
		return Pawn && Pawn->Health > 0 && !Pawn->IsPendingDestroy();
	}
}

void AEPattern::JoinGroup(UObject* Group, BYTE Team)
{
	AEPattern* GroupPattern = Cast<AEPattern>(Group);
	APawn* Own = GetPawn();
	if (!GroupPattern || !Own) return;
	GroupPattern->AddGroupPawn(Own);
	if (AEAIPawn* Body = Cast<AEAIPawn>(Own)) Body->TeamByte = Team;
}

void AEPattern::StartReactionEntries(const TArray<FNpcReactionEntry>& Entries)
{
	static const FName Begin(TEXT("Begin"), NameAddPermanent);
	// The list is copied: a behaviour started here may change the pawn's set-up.
	const TArray<FNpcReactionEntry> Copy = Entries;
	for (const FNpcReactionEntry& Entry : Copy)
	{
		if (!Entry.Starts()) continue;
		OutgoingEvent = PartnerTemplate;
		OutgoingEvent.Subject = Entry.Actor;
		ContinueBehaviour(EventStateName, Begin, OutgoingEvent, -1);
	}
}

void AEPattern::RestartAtBegin()
{
	AEAIPawn* Body = Controller ? Cast<AEAIPawn>(Controller->Pawn) : nullptr;
	if (!Body || !CanRestart(Body)) return;
	if (Body->RestartGoalType != 0) Controller->SetDefaultGoalFrom(Body->RestartGoal());
	if (Body->StartGroup) JoinGroup(Body->StartGroup, Body->StartTeam);
	StartReactionEntries(Body->RestartReactions);
}

void AEPattern::StartReactions()
{
	AEAIPawn* Body = Controller ? Cast<AEAIPawn>(Controller->Pawn) : nullptr;
	if (!Body || (PatternFlags & PTF_ReactionsStarted)) return;
	PatternFlags |= PTF_ReactionsStarted;
	Body->DropAttachedTools(0);
	if (Body->StartGroup) JoinGroup(Body->StartGroup, Body->StartTeam);
	StartReactionEntries(Body->StartReactions);
}

void AEPattern::WakeGroupPatterns()
{
	static const FName Default(TEXT("s_Default"), NameAddPermanent);
	APawn* Own = GetPawn();
	AEAIManager* Manager = GetAIManager();
	const AEAIPawn* Body = Cast<AEAIPawn>(Own);
	if (!Controller || !Body || !Manager) return;
	TArray<APawn*> Members;
	Manager->GetGroupMembers(Own, Members, 0, 0);
	for (APawn* Member : Members)
	{
		const AEAIPawn* Other = Cast<AEAIPawn>(Member);
		AEPattern* P = PatternOf(Member);
		if (!Other || !P || P == this || Other->TeamByte != Body->TeamByte || !P->IsInState(Default)) continue;
		P->RestartAtBegin();
	}
}

void AEPattern::StartBehavior(FName State, FName Label, FAIEvent Event)
{
	Event.MarkFlags &= ~DWORD(0x1);
	// The record starts a behaviour of its own: it is no longer a group request holding the front.
	Event.StickyFlags &= ~DWORD(0x1);
	EventQueue.Empty();
	BehaviourFlags |= 0x3;
	ContinueBehaviour(State, Label, Event, -1);
}
