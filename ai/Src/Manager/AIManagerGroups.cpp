// Who a pawn's fellow group members are, and the sharing's view of them.
#include "ai/Manager/AIManagerGroups.h"
#include "ai/Controller/EAIController.h"
#include "ai/Events/AIEventPattern.h"
#include "ai/Manager/EAIManager.h"

#include "engine/Level/Level.h"
#include "game/Pawns/EAIPawn.h"

namespace
{
	// The group flag of a pawn: set on the pawns of the players, which an NPC's group may list as opponents.
	UBOOL IsGroupFlagged(const APawn* Pawn)
	{
		return Pawn && Pawn->IsPlayerPawn();
	}
}

FLOAT FAIManagerGroups::FClock::GetTime() const
{
	// Without a level the time stands at 0.
	return Manager.Level ? static_cast<FLOAT>(Manager.Level->TimeSeconds) : 0.f;
}

FAIManagerGroups::FAIManagerGroups(AEAIManager& InManager) : Manager(InManager), Clock(InManager), Knowledge(*this, Clock) {}

AEAIController* FAIManagerGroups::ControllerOf(APawn* Pawn)
{
	// A pawn being destroyed counts as having no controller, and the queries built on this then
	// answer null or false.
	return Pawn && !Pawn->IsPendingDestroy() ? Cast<AEAIController>(Pawn->Controller) : nullptr;
}

FAIEventPattern* FAIManagerGroups::PatternOf(APawn* Pawn)
{
	const AEAIController* C = ControllerOf(Pawn);
	return C ? C->Pattern : nullptr;
}

FAIEventPattern* FAIManagerGroups::GroupPatternOf(APawn* Pawn)
{
	const AEAIPawn* Body = Cast<AEAIPawn>(Pawn);
	// A group object of another type gives null, the same as having no group.
	return Body ? dynamic_cast<FAIEventPattern*>(Body->GroupObject) : nullptr;
}

// Lists the others in the pawn's group, without the pawn itself. With bMode1 only player pawns are
// listed and bGroupWork has no effect; otherwise only able NPCs that have a pattern and are not
// held. Out is emptied first, so a pawn without a group leaves it empty.
void FAIManagerGroups::GetMembers(APawn* Pawn, TArray<APawn*>& Out, UBOOL bMode1, UBOOL bGroupWork) const
{
	Out.Empty();
	const FAIEventPattern* Group = GroupPatternOf(Pawn);
	const TArray<APawn*>* Pawns = Group ? Group->GetGroupPawns() : nullptr;
	if (!Pawns) return;
	for (APawn* M : *Pawns)
	{
		if (!M || M == Pawn || M->IsPendingDestroy()) continue;
		if (bMode1)
		{
			if (IsGroupFlagged(M)) Out.AddItem(M);
			continue;
		}
		const AEAIController* C = ControllerOf(M);
		if (!C || !IsAble(C->Pawn) || !C->Pattern || C->IsHeldByPlayer()) continue;
		if (bGroupWork && !(C->Pattern->GetPatternFlags() & GPF_GroupWork)) continue;
		Out.AddItem(M);
	}
}

UObject* FAIManagerGroups::GroupOf(APawn* Pawn) const
{
	const AEAIPawn* Body = Cast<AEAIPawn>(Pawn);
	return Body ? Body->GroupObject : nullptr;
}

FNpcKnowledge* FAIManagerGroups::KnowledgeOf(APawn* Pawn) const
{
	const AEAIController* C = ControllerOf(Pawn);
	return C ? C->Knowledge() : nullptr;
}

BYTE FAIManagerGroups::TeamOf(APawn* Pawn) const
{
	const AEAIPawn* Body = Cast<AEAIPawn>(Pawn);
	// A pawn that is not an AEAIPawn reports team 0.
	return Body ? Body->TeamByte : 0;
}

UBOOL FAIManagerGroups::InCombatMode(APawn* Pawn) const
{
	const FAIEventPattern* P = PatternOf(Pawn);
	return P && (P->GetPatternFlags() & PMF_Combat);
}

// Unlike GetMembers this asks nothing about ability or control, and a pawn listed by two groups
// appears twice.
void FAIManagerGroups::GetAllGroupPawns(TArray<APawn*>& Out) const
{
	Out.Empty();
	for (const FAIEventPattern* Group : Manager.GroupPatterns)
		if (const TArray<APawn*>* Pawns = Group ? Group->GetGroupPawns() : nullptr)
			for (APawn* P : *Pawns)
				if (P && !P->IsPendingDestroy()) Out.AddItem(P);
}

UBOOL FAIManagerGroups::IsEngaged(APawn* Pawn) const
{
	const FAIEventPattern* P = PatternOf(Pawn);
	// Reads the flag for being engaged in cover, while AnswersEngagement asks the pattern itself,
	// so the two can differ.
	return P && (P->GetPatternFlags() & GPF_EngagedInCover);
}

UBOOL FAIManagerGroups::AnswersEngagement(APawn* Pawn) const
{
	const FAIEventPattern* P = PatternOf(Pawn);
	return P && P->IsEngaged();
}

void FAIManagerGroups::RecodePendingEvents(FNpcKnowledge& Member, BYTE From, BYTE To)
{
	const AEAIController* C = ControllerOf(Member.Pawn);
	if (!C) return;
	// Changes only the events still queued for this member's controller; the same code waiting for
	// another receiver stays as it is.
	for (FAIEvent& E : Manager.DirectEvents)
		if (E.Receiver == C && E.Code == From) E.Code = To;
}

void FAIManagerGroups::SendAIEvent(FNpcKnowledge& To, const FAIEventNote& Event)
{
	// The event is dropped when the pawn has no NPC controller.
	if (AEAIController* C = ControllerOf(To.Pawn)) C->SendKnowledgeEvent(Event);
}
