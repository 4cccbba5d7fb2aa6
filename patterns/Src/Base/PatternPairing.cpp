// Two NPCs' patterns as a pair for a group behaviour: the pair that stands,
// the new one the AI manager's partner search binds, and how the search sees
// a pattern's pair references.
#include "patterns/Base/EPattern.h"

#include "ai/Controller/EAIController.h"
#include "ai/Manager/EAIManager.h"
#include "core/Object/UnObject.h"
#include "engine/Level/Pawn.h"

UBOOL AEPattern::IsInPatternState(FName State) const
{
	const FStateFrame* Frame = GetStateFrame();
	if (Frame && Frame->StateNode) return IsInState(State);
	return State != NAME_None && BranchState == State;
}

UBOOL AEPattern::GetJointView(FJointView& Out)
{
	// The search binds the pawn a pattern goes after as its partner and the pawn that goes
	// after it as its leader: the queue's follower is the search's leader, and the other way round.
	Out.Partner = &Leader;
	Out.Leader = &Partner;
	Out.HandoverLeader = FormerLeaderPawn;
	Out.HandoverPartner = FormerFollowerPawn;
	Out.CoopStateName = GroupState;
	Out.CoopKey = PairKey;
	// Bit 0x4 there: the new follower waits for its leader.
	Out.CoopFlags = &SwitchFlags;
	Out.BehaviourFlags = &BehaviourFlags;
	Out.Target = nullptr;
	Out.RegionIndex = RegionIndex;
	return 1;
}

INT AEPattern::FindPartner()
{
	APawn* Own = GetPawn();
	if (!Own || GroupState == NAME_None || !IsQueueState(CurrentBehaviour.State, GroupState)) return 0;
	// A pair that stands is kept: this pattern leads it.
	AEPattern* Follower = PatternOf(Partner);
	if (Follower && Follower->Leader == Own) return 1;
	AEAIManager* Manager = GetAIManager();
	if (!Manager || !Controller) return 0;
	INT Role = 0;
	if (!Manager->FindJointPartner(Controller, GroupState, PairKey, Role)) return 0;
	return Role == 1 || Role == 2 ? Role : 0;
}
