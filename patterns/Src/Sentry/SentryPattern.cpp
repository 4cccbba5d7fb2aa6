// The sentry's two branches, played natively: the walk between its posts and
// the look at a stimulus, each a move goal whose end moves the branch on.
#include "patterns/Sentry/SentryPattern.h"

#include "ai/Controller/EAIController.h"
#include "ai/Goals/Goal.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(ASentryPattern)

namespace
{
	const UBOOL GSentryPatternInstalled = appInstallStaticClassAccessor(TEXT("ASentryPattern"), &ASentryPattern::StaticClass);

	constexpr BYTE SentryStepPriority = 40;

	const FName& PostGoalID()
	{
		static const FName Name(TEXT("SentryPost"));
		return Name;
	}
	const FName& LookGoalID()
	{
		static const FName Name(TEXT("SentryLook"));
		return Name;
	}
}

void ASentryPattern::StaticConstructor()
{
	const FNativeMember Stored[] = {
		{TEXT("PostA"), CPP_PROPERTY_OFFSET(PostA), NMK_Vector},
		{TEXT("PostB"), CPP_PROPERTY_OFFSET(PostB), NMK_Vector},
	};
	appRegisterNativeMembers(GetClass(), Stored, appNativeMemberCount(Stored));
}

FName ASentryPattern::LookState()
{
	static const FName Name(TEXT("s_Investigate"));
	return Name;
}

void ASentryPattern::HandleEvent(FAIEvent& Event)
{
	// Stimuli only; one look at a time, a new stimulus during it waits its turn.
	if (Event.Code == 0 || Event.Code > AIEVENT_LastStimulus) return;
	const UBOOL bLooking = BranchState == LookState();
	if (!QueueBehaviour(LookState(), FName(TEXT("Begin")), Event, Event.Code, bLooking)) return;
	if (!bLooking) NextBehaviour(1);
}

void ASentryPattern::GiveStep(FName ID, const FVector& Where)
{
	UEGoal* Goal = MakeOwnerGoal(GOAL_MoveTo, ID, SentryStepPriority);
	if (!Goal) return;
	Goal->GoalLocation = Where;
	Goal->MoveFlag = MOVE_StandWalk;
	Controller->AddGoal(Goal, 0);
	StepGoal = ID;
}

void ASentryPattern::TickBehaviour(FLOAT DeltaSeconds)
{
	(void)DeltaSeconds;
	if (!Controller || !Controller->GoalList) return;
	// Its own NPC is the script's character 1.
	if (!Members[1]) Members[1] = Controller;
	if (BranchState == NAME_None) NextBehaviour(0);
	if (BranchState != PlayedState || BranchLabel != PlayedLabel)
	{
		// A new branch: the step of the old one is dropped.
		if (StepGoal != NAME_None) ClearCharacterGoals(1, 0, StepGoal, 0, 1410065408);
		StepGoal = NAME_None;
		PlayedState = BranchState;
		PlayedLabel = BranchLabel;
	}
	if (BranchState == LookState())
	{
		if (StepGoal == NAME_None)
			GiveStep(LookGoalID(), CurrentBehaviour.Event.Location);
		else if (!HasCharacterGoal(1, StepGoal))
		{
			++LooksTaken;
			StepGoal = NAME_None;
			NextBehaviour(0);
		}
		return;
	}
	if (StepGoal != NAME_None && HasCharacterGoal(1, StepGoal)) return;
	if (StepGoal != NAME_None)
	{
		++LegsWalked;
		NextPost ^= 1;
	}
	GiveStep(PostGoalID(), NextPost ? PostB : PostA);
}
