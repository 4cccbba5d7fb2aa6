// The pattern's behaviour queue, its jumps and the goals it gives: which
// behaviour runs next, where in its state code the pattern goes, and the
// goal waits that move the code on when a character's goal ends.
#include "patterns/Base/EPattern.h"

#include "ai/Controller/EAIController.h"
#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalList.h"
#include "ai/Manager/EAIManager.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Pawn.h"

namespace
{
	const FName& TransitionGoalID()
	{
		static const FName Name(TEXT("IDTransition"));
		return Name;
	}
}

AController* AEPattern::GetCharacter(INT Index) const
{
	// The script's indices are not trusted: the slots are ten.
	if (Index < 0 || Index >= PatternMemberSlots) return nullptr;
	return Index == 0 ? PlayerCharacter : Members[Index];
}

AEAIController* AEPattern::GetNpcCharacter(INT Index) const
{
	return Cast<AEAIController>(GetCharacter(Index));
}

APawn* AEPattern::GetCharacterPawn(INT Index) const
{
	AController* C = GetCharacter(Index);
	return C ? C->Pawn : nullptr;
}

void AEPattern::RunStateCodeNow()
{
	// A jump made by state code runs state code again from inside the native;
	// nested without end it would exhaust the stack.
	if (ImmediateRuns >= PatternMaxImmediateRuns) return;
	++ImmediateRuns;
	appRunStateCode(this, 0.f);
	--ImmediateRuns;
}

UBOOL AEPattern::JumpToLabel(FName Label, UBOOL bNow, UBOOL bSoft)
{
	if (Label == NAME_None) return 0;
	const UBOOL bTaken = bSoft ? GotoLabel(Label, 0, 0) : GotoLabel(Label, 1, 1);
	// A pattern without state code plays its branch natively: the label it went to is its branch.
	BranchLabel = Label;
	if (bTaken && bNow) RunStateCodeNow();
	return bTaken;
}

void AEPattern::GotoStateAndLabel(FName State, FName Label, UBOOL bDeferWhenBusy)
{
	if (bDeferWhenBusy && (LatentFlags & PLT_Running))
	{
		PendingStateName = State;
		PendingLabelName = Label;
		return;
	}
	LatentFlags &= ~PLT_Running;
	PendingStateName = NAME_None;
	PendingLabelName = NAME_None;
	if (State != NAME_None)
	{
		GotoState(State, 0);
		BranchState = State;
	}
	if (Label != NAME_None) JumpToLabel(Label, 1);
}

void AEPattern::SetCharacters(AController* Member, AController* Player)
{
	if (AEAIController* Npc = Cast<AEAIController>(Member)) Members[1] = Npc;
	if (Player) PlayerCharacter = Player;
}

void AEPattern::RestartDefault()
{
	GotoStateAndLabel(DefaultStateName, DefaultLabelName, 0);
	ConversationFlags |= 0x1;
}

void AEPattern::NotifyConversationStarted()
{
	ConversationFlags = (ConversationFlags | 0x2) & ~0x40u;
}

void AEPattern::EndBehaviourStep()
{
	if (FStateFrame* Frame = GetStateFrame()) Frame->LatentAction = 0;
	LatentFlags &= ~PLT_Running;
}

void AEPattern::PushEventFront(FName State, FName Label, const FAIEvent& Event, INT Parameter)
{
	FPatternBehaviour Request;
	Request.Event = Event;
	Request.State = State;
	Request.Label = Label;
	Request.Parameter = Parameter;
	Request.Area = AreaAt(Event.Location);
	EventQueue.InsertItem(Request, 0);
	while (EventQueue.Num() > PatternMaxQueuedBehaviours) EventQueue.Remove(EventQueue.Num() - 1);
}

void AEPattern::PopEventFront()
{
	if (EventQueue.Num()) EventQueue.Remove(0);
}

void AEPattern::CopyEventsFromPawn(APawn* Pawn, UBOOL bAsCurrent)
{
	if (!Pawn || Pawn == GetPawn()) return;
	AEPattern* Source = PatternOf(Pawn);
	if (!Source || Source == this) return;
	static const FName Continue(TEXT("ContinueBehavior"), NameAddPermanent);
	if (Source->EventQueue.Num())
	{
		// The behaviour the source was running is taken over where it stands.
		FPatternBehaviour& Front = Source->EventQueue(0);
		Front = Source->CurrentBehaviour;
		Front.Label = Continue;
		Front.HandledFlags &= ~PHB_Handled;
	}
	auto LeaderOnly = [&](FName State) {
		return State != NAME_None && (State == LeaderOnlyStateA || State == LeaderOnlyStateB);
	};
	UBOOL bFirst = 1;
	for (INT i = 0; i < Source->EventQueue.Num() && EventQueue.Num() < PatternMaxQueuedBehaviours; ++i)
	{
		const FPatternBehaviour& Record = Source->EventQueue(i);
		if (LeaderOnly(Record.State)) continue;
		EventQueue.AddItem(Record);
		if (bAsCurrent && bFirst) CurrentBehaviour = Record;
		bFirst = 0;
		AActor* Subject = Record.Event.Subject;
		if (Subject && (Record.PriorityFlags & PPB_SubjectListed) && !(Record.HandledFlags & PHB_Handled)) Subject->AddToPriorityList(Record.Event.Code);
	}
}

UBOOL AEPattern::HasCharacterGoal(INT Index, FName ID) const
{
	const AEAIController* C = GetNpcCharacter(Index);
	for (const UEGoal* G = C && C->GoalList ? C->GoalList->Head : nullptr; G; G = G->NextGoal)
		if (G->GoalName == ID) return 1;
	return 0;
}

void AEPattern::ResetGoalReport(INT Index)
{
	AEAIController* C = GetNpcCharacter(Index);
	if (!C || IsCharacterCulled(C)) return;
	C->LastGoalType = GOAL_Wait;
	C->LastGoalSucceeded = -1;
	C->LastGoalName = NAME_None;
	C->LastGoalParam = 0;
}

void AEPattern::ClearCharacterGoals(INT Index, UBOOL bKeepCurrent, FName GoalID, UBOOL bByPriority, INT PriorityLimit)
{
	AEAIController* C = GetNpcCharacter(Index);
	if (!C || IsCharacterCulled(C)) return;
	if (!(ControlFlags & 0x2))
		if (AEPattern* Theirs = dynamic_cast<AEPattern*>(C->Pattern))
			if (Theirs->PatternFlags & (PTF_TimedBehaviour | PTF_Combat)) return;
	if (GoalID == NAME_None) ResetGoalReport(Index);
	if (C->GoalList) C->GoalList->RemoveGoals(bKeepCurrent, GoalID, bByPriority, PriorityLimit);
}

UEGoal* AEPattern::MakeOwnerGoal(BYTE Type, FName ID, BYTE Priority)
{
	return MakeGoalFor(Controller, Type, ID, Priority);
}

void AEPattern::BeginGoalWait(BYTE Type, INT Index, FName Label, FName ID, UBOOL bArm, UObject* Object)
{
	AEAIController* C = GetNpcCharacter(Index);
	APawn* P = C ? C->Pawn : nullptr;
	FStateFrame* Frame = GetStateFrame();
	if (!P || P->Health <= 0 || IsCharacterCulled(C))
	{
		// Nobody can report: the script sleeps a moment and goes on without the wait.
		SleepBriefly();
		return;
	}
	CurrentIndex = Index;
	GoalWaitType = Type;
	GoalWaitLabel = Label;
	GoalWaitID = ID;
	GoalWaitObject = Object;
	LatentFlags = bArm ? (LatentFlags | PLT_Busy) : (LatentFlags & ~PLT_Busy);
	LatentFlags &= ~PLT_Running;
	if (Frame) Frame->LatentAction = PatternGoalWaitLatent;
}

UBOOL AEPattern::PollGoalWait()
{
	AEAIController* C = GetNpcCharacter(CurrentIndex);
	APawn* P = C ? C->Pawn : nullptr;
	AEPattern* Theirs = C ? dynamic_cast<AEPattern*>(C->Pattern) : nullptr;
	const UBOOL bAlerted = !(ControlFlags & 0x2) && Theirs && (Theirs->PatternFlags & (PTF_TimedBehaviour | PTF_Combat));
	UBOOL bEnded = 0;
	if (!P || P->Health <= 0 || P->IsInState(FName(TEXT("s_Unconscious"))) || bAlerted)
	{
		EndBehaviourStep();
		JumpToLabel(GoalWaitLabel, 0);
		LatentFlags &= ~PLT_Busy;
		return 1;
	}
	// A report counts once a goal ended since the last reset (a fresh controller has reported nothing).
	const UBOOL bReported = C->LastGoalSucceeded >= 0 && C->LastGoalType != GOAL_None;
	const UBOOL bMatches = bReported && (GoalWaitType == 0 || GoalWaitType == C->LastGoalType)
		&& (GoalWaitID == NAME_None || GoalWaitID == C->LastGoalName) && GoalWaitObject == nullptr;
	if (bMatches)
	{
		const UBOOL bJump = C->LastGoalSucceeded == 0;
		ResetGoalReport(CurrentIndex);
		EndBehaviourStep();
		if (bJump) JumpToLabel(GoalWaitLabel, 0);
		bEnded = 1;
	}
	else if (GoalWaitID != NAME_None && C->GoalList && C->GoalList->Head && C->GoalList->Head->GoalName != TransitionGoalID())
	{
		if (!HasCharacterGoal(CurrentIndex, GoalWaitID))
		{
			// The awaited goal has gone from the list: it ended, reported or not.
			ResetGoalReport(CurrentIndex);
			EndBehaviourStep();
			JumpToLabel(GoalWaitLabel, 0);
			bEnded = 1;
		}
	}
	if (bEnded)
	{
		LatentFlags &= ~PLT_Busy;
		RunStateCodeNow();
	}
	return bEnded;
}
