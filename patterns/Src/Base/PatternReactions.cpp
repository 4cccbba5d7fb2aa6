// The owner NPC's reactions to the events its pattern hears: the codes that
// name a reaction animation of the pawn get an animation goal towards the
// event; every other code turns the NPC by the event's side, as alarmed as its
// pattern is, and gets a wait that faces it.
#include "patterns/Base/EPattern.h"

#include "ai/Controller/EAIController.h"
#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalList.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/NavMesh/NavMeshRecords.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "core/Math/Rotator.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EAIPawn.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/ETransitionController.h"
#include "game/Pawns/PawnAnimChannels.h"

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
	constexpr FLOAT SteepReactionWaitSeconds = 3.f;
	constexpr FLOAT SteepReactionDegrees = 35.f;
	// A triangle a reaction's animation may neither start nor end on.
	constexpr INT NoReactionTriangle = 0x200;
	// The end of a reaction stands where the NPC does when the mesh below both lies this close in height.
	constexpr FLOAT ReactionSpotHeightSlack = 10.f;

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

	// Degrees between two unit vectors; their dot product can stray past 1 by rounding, which
	// would make the angle no number.
	FLOAT AngleBetween(const FVector& A, const FVector& B)
	{
		return std::acos(std::clamp(A | B, -1.f, 1.f)) * 57.29577951308232f;
	}

	// The upper-body channel the reaction profile's look plays on.
	constexpr INT ProfileChannel = 18;

	// A name the body's mesh lacks plays nothing: its goal would only fail.
	FName OnMesh(const FPawnAnimChannels& Ch, FName Name)
	{
		return Name != NAME_None && Ch.Instance && Ch.Length(Name) > 0.f ? Name : FName(NAME_None);
	}

	// The NPC puts away what it holds and takes up its weapon before it reacts; false when no goal could be made.
	UBOOL AddWeaponGoals(AEPattern& Pattern, const AEAIPawn& Npc, const FPawnAnimChannels& Ch, const FVector& Focus)
	{
		// Added last first: a goal goes before those of its own priority.
		for (INT i = 1; i >= 0; --i)
		{
			const FName Anim = OnMesh(Ch, Npc.ReactWeaponAnims[i]);
			if (Anim == NAME_None) continue;
			UEGoal* Goal = Pattern.MakeOwnerGoal(GOAL_Anim, FName(TEXT("IDTransition")), StartlePriority);
			if (!Goal) return 0;
			Goal->GoalLocation = Npc.Location;
			Goal->Anim = Anim;
			Goal->FocusLocation = Focus;
			// One play, no end event.
			Goal->PatrolPoint = -1;
			Goal->IntParam6 = 1;
			Pattern.Controller->AddGoal(Goal, 0);
		}
		return 1;
	}

	// The transition running now starts, stops or turns the NPC where it stands.
	UBOOL IsTurningOnTheSpot(const AEAIController& C)
	{
		const UETransitionController* T = C.Transition;
		return T && T->IsTransitioning() && T->Steps(0).TransitionKind <= 3;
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

	// No animation of its own: the NPC turns by the event's side and waits facing it.
	AEAIPawn* Npc = Cast<AEAIPawn>(Pawn);
	const FPawnAnimChannels Ch(Body ? Body->GetSkelInstance() : nullptr);
	auto OnBody = [&Ch](FName Name) { return OnMesh(Ch, Name); };
	const FVector Heading = FlatHeading(Pawn);
	const FVector Towards = Unit(Event.Location - Pawn->Location);
	const UBOOL bLeftSide = Heading.X * Towards.Y - Heading.Y * Towards.X > 0.f;
	const INT Side = bLeftSide ? 0 : 1;
	const FLOAT Angle = AngleBetween(Towards, Heading);
	const INT Scale = ReactionScale(AlertLevel);
	FLOAT Blend = 0.f;
	if (Scale == 1 || Scale == 2) Blend = Angle >= 90.f ? (Angle - 90.f) / 90.f * 0.66f + 0.3f : Angle / 90.f * 0.3f;
	// An event well above or below, for an NPC whose reactions look up and down, holds it longer.
	const UBOOL bLooksUpAndDown = (Controller->ReactionBlockA & 0x1) != 0;
	const UBOOL bSteep = bLooksUpAndDown
		&& AngleBetween(Unit(FVector(Event.Location.X, Event.Location.Y, Pawn->Location.Z) - Pawn->Location), Towards) > SteepReactionDegrees;
	const UBOOL bTurning = IsTurningOnTheSpot(*Controller);
	UBOOL bWantsAnim = 0, bAtPace = 0, bHolds = 0, bStill = 0, bFocusEachFrame = 0, bRearms = 0, bSeeksSpot = 0, bTookBase = 0;
	FLOAT WaitSeconds = ReactionWaitSeconds;
	FName WaitAnim, Fallback;
	switch (Scale)
	{
	case 0:
	{
		bAtPace = bStill = 1;
		if (bHeadStays && !bCleared && HeadBefore->GoalType == GOAL_Patrol)
		{
			HeadBefore->SetFlag(GF_Resume, 1);
			HeadBefore->ResumeLocation = Pawn->Location;
		}
		// A calm NPC glances half-way round, towards the side the event came from, and up.
		Point = Pawn->Location + FlatHeading(Pawn, bLeftSide ? 8192 : -8192) * 500.f + FVector(0.f, 0.f, 200.f);
		// Standing still (or with neither walk channel playing), a body that asks for it waits in
		// the pose it stands in, from the frame it is at.
		const FVector Flat(Pawn->Velocity.X, Pawn->Velocity.Y, 0.f);
		const UBOOL bStanding = Flat.SizeSquared() <= 10.f || (Ch.Instance && Ch.Alpha(4) == 0.f && Ch.Alpha(15) == 0.f);
		if (Ch.Instance && Body && bStanding && (Body->PawnFlagsB & 0x100))
		{
			WaitAnim = Ch.Sequence(0);
			Blend = Ch.Frame(0);
			bTookBase = 1;
		}
		break;
	}
	case 1:
	case 2:
		bWantsAnim = !(PatternFlags & PatternHandOver);
		bAtPace = Scale == 1;
		if (Angle < 45.f && !bTurning)
		{
			// A small turn plays towards the event's side and leaves the facing to the animation;
			// a body without that turn keeps facing the event instead.
			const FName Small = Npc ? OnBody(bLooksUpAndDown ? Npc->ReactLookTurnAnims[Side] : Npc->ReactTurnAnims[Side]) : FName(NAME_None);
			if (Small != NAME_None)
			{
				Point = FVector(0.f, 0.f, 0.f);
				Anim = WaitAnim = Small;
			}
		}
		else
		{
			// Too far round for a small turn: the large turn, from no blend.
			Anim = Npc ? OnBody(Npc->ReactLargeTurnAnim) : FName(NAME_None);
			Blend = 0.f;
			bFocusEachFrame = Scale == 1;
			if (bSteep) WaitSeconds = SteepReactionWaitSeconds;
		}
		break;
	default:
		bWantsAnim = bAtPace = bHolds = bSeeksSpot = 1;
		bRearms = Body && Body->AnimVariant == 1;
		if (Npc)
		{
			if (Angle < 45.f || (bSteep && (PatternFlags & PatternHandOver))) Anim = OnBody(Npc->ReactFollowUpAnim);
			else if (Angle > 135.f) Anim = OnBody(Npc->ReactTurnAroundAnim);
			else Anim = OnBody(Npc->ReactAlertAnims[Side]);
			Fallback = OnBody(Npc->ReactAlertFallbackAnim);
		}
		if (bSteep) WaitSeconds = SteepReactionWaitSeconds;
		break;
	}
	// The reaction profile the behaviour is tied to lends the goals the body's look on top.
	const UBOOL bProfile = Npc && LinkedObject && static_cast<signed char>(LinkedObject->GetFlags() & 0xff) >= 0;
	const FName ProfileAnim = bProfile ? OnBody(Npc->TransitionAnimB) : FName(NAME_None);
	if (bWantsAnim)
	{
		FVector Spot(0.f, 0.f, 0.f);
		const UBOOL bSpot = bSeeksSpot && FindReactionSpot(Anim, Spot);
		if (bSeeksSpot && !bSpot)
		{
			// Its own reaction would carry the NPC where it cannot stand: the alert in place, else nothing.
			if (Fallback == NAME_None) return;
			Anim = Fallback;
			if (Npc && Npc->HandItem && Npc->HandItem != Npc->PrimaryWeapon)
			{
				if (!AddWeaponGoals(*this, *Npc, Ch, Point)) return;
				struct { INT bVariantOne; } Parms{0};
				Pawn->RaiseEvent(FName(TEXT("AttachWeaponToHand")), &Parms);
			}
		}
		else if (Scale == 3 && Npc && !AddWeaponGoals(*this, *Npc, Ch, Point))
			return;
		if (Anim != NAME_None)
		{
			UEGoal* Goal = MakeOwnerGoal(GOAL_Anim, ReactionGoalID, ReactionPriority);
			if (!Goal) return;
			Goal->GoalLocation = Pawn->Location;
			Goal->Anim = Anim;
			Goal->Target = Event.Subject;
			Goal->FocusLocation = Point;
			Goal->SetFlag(0x80, bFocusEachFrame);
			Goal->SetFlag(0x200, bRearms);
			Goal->SetFlag(0x400, bTurning);
			Goal->SetFlag(0x40, 1);
			Goal->SetFlag(0x1, bSeeksSpot);
			Goal->SetFlag(0x8, 1);
			Goal->FloatParam1 = -1.f;
			Goal->GoalTime = Blend;
			// A wary NPC snaps round; a calmer or an alarmed one turns at the animation's own pace.
			Goal->GoalDuration = bAtPace ? 1.f : 3.f;
			Goal->FloatParam2 = 1.f;
			// Crouched, the reaction joins the animation a little further in.
			Goal->FloatParam3 = Pawn->IsCrouched() ? 0.4f : 0.2f;
			if (ProfileAnim != NAME_None)
			{
				Goal->AnimB = ProfileAnim;
				Goal->IntParam5 = Npc->TransitionParam;
				Goal->FloatParam4 = 1.f;
				Goal->IntParam7 = ProfileChannel;
			}
			if (bSpot)
			{
				Goal->SetFlag(0x2000, 1);
				Goal->AuxLocation = Spot;
			}
			if (Body->LocationMarker) Body->LocationMarker->RaiseEvent(FName(TEXT("ClearLocation")));
			LastReactionTime = GetTime();
			Controller->AddGoal(Goal, 0);
		}
	}
	if (!bWantsAnim && (PatternFlags & PatternHandOver) && !bTurning && !bTookBase)
	{
		// A pattern handing its behaviours over keeps its NPC facing the event a moment only.
		UEGoal* Hold = MakeOwnerGoal(GOAL_Wait, FName(TEXT("IDTransition")), StartlePriority);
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
	// The wait's own time: a wait without one would hold the NPC here for good.
	Wait->FloatParam1 = WaitSeconds;
	Wait->Anim = WaitAnim;
	Wait->GoalTime = Blend;
	Wait->SetFlag(0x100, bStill);
	Wait->SetFlag(0x8, bHolds);
	Wait->SetFlag(0x40, 1);
	if (ProfileAnim != NAME_None)
	{
		Wait->AnimB = ProfileAnim;
		Wait->IntParam5 = Npc->TransitionParam;
		Wait->IntParam7 = ProfileChannel;
	}
	Controller->AddGoal(Wait, 0);
}

UBOOL AEPattern::FindReactionSpot(FName Anim, FVector& Out) const
{
	APawn* Pawn = Controller ? Controller->Pawn : nullptr;
	const AEPawn* Body = Cast<AEPawn>(Pawn);
	USkeletalMeshInstance* Instance = Body ? Body->GetSkelInstance() : nullptr;
	const UENavMesh* Mesh = Controller ? Controller->NavMesh : nullptr;
	if (!Instance || !Mesh) return 0;
	FVector Root;
	FQuaternion Turn;
	if (!Instance->GetRootBonePose(Anim, 1.f, Root, Turn)) return 0;
	const FName Mask = Controller->GetNavMeshBaseName();
	const INT Current = Controller->PawnTriangle;
	auto Forbidden = [&](INT T) { return Mesh->Triangles.IsValidIndex(T) && (Mesh->Triangles(T).Flags & NoReactionTriangle); };
	INT End = -1, Under = -1;
	FVector OnEnd, OnUnder;
	if (!Mesh->FindTriangle(Mask, Root, End, OnEnd, Current, 0, 0, NAV_EXCLUDE_USUAL) || End < 0) return 0;
	if (Forbidden(End) || Forbidden(Current)) return 0;
	if (!Mesh->FindTriangle(Mask, Pawn->Location, Under, OnUnder, Current, 0, 0, NAV_EXCLUDE_USUAL) || Under < 0) return 0;
	if (!(std::fabs(OnEnd.Z - OnUnder.Z) < ReactionSpotHeightSlack)) return 0;
	const FVector Spot(Root.X, Root.Y, Pawn->Location.Z);
	// A body lower than the box's cut would give it a negative height: then it sweeps a line there.
	const FLOAT Radius = std::max(Pawn->CollisionRadius - 0.1f, 0.f);
	const FVector Extent(Radius, Radius, std::max(Pawn->CollisionHeight - 32.f, 0.f));
	FVector HitLocation, HitNormal;
	if (Pawn->Trace(HitLocation, HitNormal, Spot, Pawn->Location, Extent, nullptr, 1, 0)) return 0;
	Out = Spot;
	return 1;
}
