// The soldier's search: what its script's search state does, bound natively.
// Alarmed, it takes the level's search points, walks to the one nearest by
// path to where its enemy was, looks round there, and picks the next, until
// the search manager has none left; then it goes back to its orders.
#include "patterns/Soldier/BaseSoldier.h"

#include "ai/Controller/EAIController.h"
#include "ai/Goals/GoalList.h"
#include "ai/Manager/Barks.h"

namespace
{
	constexpr BYTE SearchGoalPriority = 50;
}

FName ABaseSoldier::GetBehaviourStateName() const
{
	static const FName Default(TEXT("s_Default"), NameAddPermanent);
	static const FName Search(TEXT("s_Search"), NameAddPermanent);
	static const FName TakeCover(TEXT("s_TakeCoverB"), NameAddPermanent);
	if (IsFighting()) return TakeCover;
	return IsSearching() ? Search : Default;
}

void ABaseSoldier::HandleEvent(FAIEvent& Event)
{
	FilterAIEvent(Event);
	CurrentEvent = Event;
	if (!IsAlerted() || IsFighting()) return;
	if (CanFight())
		BeginCombat();
	else if (!IsSearching())
		BeginSearch();
}

void ABaseSoldier::BeginSearch()
{
	UESearchManager* Search = GetSearchManager();
	if (!Search) return;
	Search->CollectSearchPoints();
	Search->ClearVisitedPoints();
	StartPickNextSearchPoint(FVector(0.f, 0.f, 0.f));
	SoldierBehaviour = SB_PickingPoint;
	RequestOwnerBark(BARK_SearchBegins, BARKMODE_Maybe);
	LogStateChange(TEXT("searches"));
}

void ABaseSoldier::EndSearch()
{
	if (Controller && Controller->GoalList) Controller->GoalList->RemoveOwnerGoals(GetFName());
	SearchGoal = nullptr;
	if (LatentAction) Interrupt();
	SoldierBehaviour = SB_Default;
	// Nobody found: the soldier stays wary but no longer alerted.
	if (AlertLevel >= PatternAlertedLevel) AlertLevel = PatternAlertedLevel - 1;
	LogStateChange(TEXT("goes back to its patrol"));
}

void ABaseSoldier::TickBehaviour(FLOAT DeltaSeconds)
{
	(void)DeltaSeconds;
	// A mate alerted by its team, or a searcher that meets its enemy again, fights as well.
	if (!IsFighting() && IsAlerted() && CanFight())
	{
		BeginCombat();
		return;
	}
	if (IsFighting())
	{
		TickCombat();
		return;
	}
	const FLOAT Now = GetTime();
	switch (SoldierBehaviour)
	{
	case SB_PickingPoint:
		// The pick's latent action ended: its outcome is in the success bit.
		if (!(LatentFlags & PLT_Success))
		{
			EndSearch();
			return;
		}
		// The look round ends where the walk to the next point begins.
		if (Controller && Controller->GoalList) Controller->GoalList->RemoveOwnerGoals(GetFName());
		SearchGoal = GiveGoal(GOAL_MoveTo, Destination, FName(TEXT("SearchPoint")), SearchGoalPriority, MOVE_StandWalk);
		if (!SearchGoal)
		{
			EndSearch();
			return;
		}
		SoldierBehaviour = SB_WalkingToPoint;
		SearchStepStart = Now;
		return;
	case SB_WalkingToPoint:
	{
		const UBOOL bOver = IsGoalOver(SearchGoal);
		if (!bOver && Now - SearchStepStart < SearchWalkLimit) return;
		// A walk that takes too long is given up where the NPC stands.
		if (!bOver && Controller && Controller->GoalList) Controller->GoalList->RemoveOwnerGoals(GetFName());
		SearchGoal = nullptr;
		if (UESearchManager* Search = GetSearchManager())
		{
			Search->MarkSearchedNear(Destination);
			Search->AddVisitedPoint(GetPawnLocation());
		}
		// It stands where it got to while it looks round, rather than going back to its orders.
		GiveGoal(GOAL_Wait, GetPawnLocation(), FName(TEXT("LookRound")), SearchGoalPriority, MOVE_StandWalk);
		SoldierBehaviour = SB_LookingRound;
		SearchStepStart = Now;
		return;
	}
	case SB_LookingRound:
		if (Now - SearchStepStart < LookRoundSeconds) return;
		StartPickNextSearchPoint(FVector(0.f, 0.f, 0.f));
		SoldierBehaviour = SB_PickingPoint;
		return;
	default:
		return;
	}
}
