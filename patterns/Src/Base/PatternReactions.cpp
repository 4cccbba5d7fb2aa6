// The owner NPC's reactions to the events its pattern hears: the codes that
// name a reaction animation of the pawn get an animation goal towards the
// event; every other code gets a wait that faces the event's side.
#include "patterns/Base/EPattern.h"

#include "ai/Controller/EAIController.h"
#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalList.h"
#include "ai/Manager/EAIManager.h"
#include "core/Math/Rotator.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EPawn.h"

#include <algorithm>
#include <cmath>

namespace
{
	constexpr DWORD PatternReactionsOff = 0x2000;
	constexpr DWORD PatternHandOver = 0x400;
	constexpr BYTE ReactionPriority = 30;
	constexpr BYTE UrgentReactionPriority = 50;
	constexpr BYTE ReactionWaitPriority = 29;
	constexpr BYTE StartlePriority = 31;
	// The line a heard NPC checks towards a noise: the AI's own channel.
	constexpr DWORD ReactionTraceFlags = 0x80000;
	constexpr FLOAT ReactionWaitSeconds = 2.f;

	// The alert level as the reactions weigh it.
	INT ReactionScale(BYTE AlertLevel)
	{
		if (AlertLevel == 0 || AlertLevel >= 6) return 0;
		if (AlertLevel <= 2) return 1;
		return AlertLevel == 3 ? 2 : 3;
	}

	// The way the pawn faces, level, turned by Turn rotation units.
	FVector FlatHeading(const APawn* Pawn, INT Turn = 0)
	{
		return FRotator(0, Pawn->Rotation.Yaw + Turn, 0).Vector();
	}

	FVector Unit(const FVector& V)
	{
		const FLOAT Size = V.Size();
		return Size > 0.f ? V * (1.f / Size) : FVector(0.f, 0.f, 0.f);
	}
}

UBOOL AEPattern::IsReactionEvent(const FAIEvent& Event)
{
	switch (Event.Code)
	{
	case 57: case 58: case 59: case 70: case 72: case 87: case 89: case 90: case 91: case 101: case 108: return 1;
	case 78: return Event.Value == 121;
	default: return 0;
	}
}

void AEPattern::ReactToEvent(const FAIEvent& Event)
{
	APawn* Pawn = Controller ? Controller->Pawn : nullptr;
	// A controller whose reaction word holds reactions back keeps to what it does.
	if (!Pawn || !Controller->GoalList || (PatternFlags & PatternReactionsOff) || (Controller->ReactionBlockA & 0x2)) return;
	const AEPawn* Body = Cast<AEPawn>(Pawn);
	FName Anim, AnimB;
	BYTE Priority = ReactionPriority;
	FVector Point = Event.Location;
	FLOAT Variation = 0.f;
	UBOOL bCleared = 0;
	switch (Event.Code)
	{
	case 126: return;
	case 120:
	case 121:
		if (PatternFlags & PTF_Combat) return;
		[[fallthrough]];
	case 114:
		Anim = Body ? Body->ReactAnimE : FName(NAME_None);
		AnimB = Body ? Body->ReactAnimE2 : FName(NAME_None);
		Priority = UrgentReactionPriority;
		Point = Pawn->Location + FlatHeading(Pawn) * 100.f;
		// The level's NPCs duck each a little differently, in turn.
		if (AEAIManager* Manager = GetAIManager())
		{
			static const FLOAT Variations[5] = {0.f, 1.f, 0.25f, 0.75f, 0.5f};
			Variation = Variations[static_cast<DWORD>(Manager->ReactionCounter) % 5u];
			Manager->ReactionCounter = static_cast<INT>(static_cast<DWORD>(Manager->ReactionCounter) + 1u);
		}
		break;
	case 58:
	case 70:
		Anim = Body ? Body->ReactAnimA : FName(NAME_None);
		if (Level && Body)
		{
			// Heard through something in the way: the NPC reacts towards where it came from;
			// heard in the open, it startles first and then turns to it.
			FCheckResult Hit;
			const FVector Eye = Pawn->Location + FVector(0.f, 0.f, Pawn->CollisionHeight * 0.5f);
			const UBOOL bBlocked = !Level->SingleLineCheck(Hit, Pawn, Event.Location, Eye, ReactionTraceFlags) && Hit.Actor && Hit.Actor != Event.Subject;
			if (bBlocked) Point = Event.SecondLocation;
			else if (Anim != NAME_None)
			{
				Controller->GoalList->RemoveAllButDefault();
				bCleared = 1;
				UEGoal* Startle = MakeOwnerGoal(GOAL_Anim, ReactionGoalID, StartlePriority);
				if (!Startle) return;
				Startle->GoalLocation = Pawn->Location;
				Startle->Anim = Anim;
				Startle->Target = Event.Subject;
				Startle->FocusLocation = Event.SecondLocation;
				Startle->GoalTime = -1.f;
				Startle->GoalDuration = 1.f;
				Startle->MoveFlag = MOVE_StandWalk;
				LastReactionTime = GetTime();
				Controller->AddGoal(Startle, 0);
				Anim = FName(TEXT("ReacStNmFd2"));
			}
		}
		break;
	case 112: case 113: Anim = Body ? Body->ReactAnimA : FName(NAME_None); break;
	case 80: case 81: Anim = Body ? Body->ReactAnimB : FName(NAME_None); break;
	case 96: Anim = Body ? Body->ReactAnimC : FName(NAME_None); break;
	case 161: Anim = Body ? Body->ReactAnimD : FName(NAME_None); break;
	default: break;
	}
	// The default goal outlives the clearing; a patrol there picks up again where the NPC reacted.
	UEGoal* const HeadBefore = Controller->GoalList->Head;
	const UBOOL bHeadStays = HeadBefore && HeadBefore == Controller->GoalList->GetDefaultGoal();
	if (!bCleared) Controller->GoalList->RemoveAllButDefault();
	if (Anim != NAME_None)
	{
		UEGoal* Goal = MakeOwnerGoal(GOAL_Anim, ReactionGoalID, Priority);
		if (!Goal) return;
		Goal->GoalLocation = Pawn->Location;
		Goal->Anim = Anim;
		Goal->AnimB = AnimB;
		Goal->Target = Event.Subject;
		Goal->FocusLocation = Point;
		Goal->FloatParam1 = Variation;
		Goal->SetFlag(0x200, 0);
		Goal->SetFlag(0x8, 1);
		const UBOOL bFollowUp = Event.Code == 112 || Event.Code == 113;
		Goal->GoalTime = -1.f;
		Goal->GoalDuration = 1.f;
		Goal->FloatParam2 = bFollowUp ? 0.5f : 0.f;
		Goal->MoveFlag = MOVE_StandWalk;
		LastReactionTime = GetTime();
		Controller->AddGoal(Goal, 0);
		// A shot that startles an NPC with its weapon in hand is followed by its ready pose.
		if (bFollowUp && !(PatternFlags & PatternHandOver) && Body && Body->HandItem == Body->PrimaryWeapon)
			if (UEGoal* FollowUp = MakeOwnerGoal(GOAL_Anim, ReactionGoalID, ReactionWaitPriority))
			{
				FollowUp->Anim = Body->ReactFollowUpAnim;
				FollowUp->Target = Event.Subject;
				FollowUp->FocusLocation = Point;
				FollowUp->SetFlag(0x200, Body->AnimVariant == 1);
				FollowUp->SetFlag(0x1, 1);
				FollowUp->SetFlag(0x8, 1);
				FollowUp->GoalTime = -1.f;
				FollowUp->GoalDuration = 1.f;
				FollowUp->GoalLocation = Pawn->Location;
				FollowUp->MoveFlag = MOVE_StandWalk;
				LastReactionTime = GetTime();
				Controller->AddGoal(FollowUp, 0);
			}
		return;
	}

	// No animation of its own: the NPC waits facing the event's side.
	const FVector Heading = FlatHeading(Pawn);
	const FVector Towards = Unit(Event.Location - Pawn->Location);
	const UBOOL bLeftSide = Heading.X * Towards.Y - Heading.Y * Towards.X > 0.f;
	// A dot product of unit vectors can stray past 1 by rounding: the angle would be no number.
	const FLOAT Dot = std::clamp(Towards.X * Heading.X + Towards.Y * Heading.Y + Towards.Z * Heading.Z, -1.f, 1.f);
	const FLOAT Angle = std::acos(Dot) * 57.29577951308232f;
	const INT Scale = ReactionScale(AlertLevel);
	FLOAT Blend = 0.f;
	if (Scale == 1 || Scale == 2) Blend = Angle >= 90.f ? (Angle - 90.f) / 90.f * 0.66f + 0.3f : Angle / 90.f * 0.3f;
	UBOOL bStill = 0;
	if (Scale == 0)
	{
		if (bHeadStays && !bCleared && HeadBefore->GoalType == GOAL_Patrol)
		{
			HeadBefore->SetFlag(GF_Resume, 1);
			HeadBefore->ResumeLocation = Pawn->Location;
		}
		// A calm NPC glances half-way round, towards the side the event came from, and up.
		Point = Pawn->Location + FlatHeading(Pawn, bLeftSide ? 8192 : -8192) * 500.f + FVector(0.f, 0.f, 200.f);
		bStill = 1;
	}
	if ((PatternFlags & PatternHandOver) && Scale != 0)
	{
		UEGoal* Hold = MakeOwnerGoal(GOAL_Wait, FName(TEXT("IDTransition")), 31);
		if (!Hold) return;
		Hold->FloatParam1 = 0.1f;
		Hold->FocusLocation = Event.Location;
		Hold->MoveFlag = MOVE_StandWalk;
		Hold->WaitFlag = MOVE_StandWalk;
		Controller->AddGoal(Hold, 0);
		return;
	}
	UEGoal* Wait = MakeOwnerGoal(GOAL_Wait, FName(TEXT("ReacWait")), ReactionWaitPriority);
	if (!Wait) return;
	Wait->FocusLocation = Point;
	Wait->GoalDuration = ReactionWaitSeconds;
	Wait->FloatParam2 = Blend;
	Wait->SetFlag(0x100, bStill);
	Wait->SetFlag(0x40, 1);
	Controller->AddGoal(Wait, 0);
}
