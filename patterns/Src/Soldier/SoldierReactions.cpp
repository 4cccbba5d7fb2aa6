// The soldier's reactions and hook overrides: its transition to its weapon
// when it turns alerted, the look for the player once the enemy's trail has
// gone cold, what its behaviour's end lets go of, where it fires from while
// peeking, its move values, and the second threat among the actors it knows.
#include "patterns/Soldier/BaseSoldier.h"

#include "ai/Controller/EAIController.h"
#include "ai/Goals/GoalList.h"
#include "ai/Manager/EAIManager.h"
#include "ai/Perception/NpcKnowledge.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "engine/Level/Level.h"
#include "game/Pawns/EAIPawn.h"

namespace
{
	const FName& TransitionGoalName()
	{
		static const FName Name(TEXT("IDTransition"), NameAddPermanent);
		return Name;
	}

	constexpr BYTE TransitionPriority = 29;
	constexpr FLOAT TransitionStartFrame = 0.2f;
	constexpr DWORD TransitionGoalFlag = 0x8;
	constexpr INT TransitionAnimBChannel = 18;
	constexpr FLOAT ColdTrailAlone = 25.f;
	constexpr FLOAT ColdTrailWithMates = 15.f;
	constexpr FLOAT SecondThreatMemory = 15.f;
	constexpr FLOAT ThreatPlaceTolerance = 150.f;
	constexpr FLOAT ThreatMemory = 10.f;
	constexpr FLOAT PeekStep = 100.f;
	// Bit 0 of the posture word: the pawn crouches; bit 1 holds back reactions.
	constexpr DWORD PostureCrouched = 0x1;
	constexpr DWORD PostureNoReaction = 0x2;

	// Comparing the start frame with == works because OnAlerted stores this same constant. Either
	// transition animation matches, so a goal queued while crouched still counts once the soldier
	// stands.
	UBOOL SameTransition(const UEGoal& G, const AEAIPawn& Body)
	{
		return G.GoalName == TransitionGoalName() && G.GoalType == GOAL_Anim && G.Priority == TransitionPriority &&
			(G.Anim == Body.TransitionAnim || G.Anim == Body.CrouchTransitionAnim) && G.PatrolPoint == -1 && G.IntParam6 == 1 &&
			(G.GoalFlags & TransitionGoalFlag) && G.FloatParam3 == TransitionStartFrame;
	}
}

// Queues the weapon transition as an animation goal. The base class handles the event first and
// IsAlerted is asked only afterwards; a missing body, goal list or manager ends the method with no
// goal added.
void ABaseSoldier::OnAlerted(const FAIEvent* Event)
{
	ABaseCivilian::OnAlerted(Event);
	AEAIPawn* Body = Controller ? Cast<AEAIPawn>(Controller->Pawn) : nullptr;
	AEAIManager* Manager = GetAIManager();
	if (!Body || !IsAlerted() || !Controller->GoalList || !Manager) return;
	// There must be an armed item, and the hand must not already hold the primary weapon, or there
	// is no transition to play.
	if (!Body->ArmedItem || Body->HandItem == Body->PrimaryWeapon) return;
	if ((Controller->ReactionBlockB & 0x1) || (Controller->ReactionBlockA & 0x2) || (Controller->PostureFlags & PostureNoReaction) ||
		(Controller->ReactionBlockC & 0x1))
		return;
	// A second alert while the transition is still queued must not play it twice, so an equal goal
	// already in the list ends the method.
	for (const UEGoal* G = Controller->GoalList->Head; G; G = G->NextGoal)
		if (SameTransition(*G, *Body)) return;

	UEGoal* Goal = appNewGoal(GetOuter() ? GetOuter() : static_cast<UObject*>(GTransientPackage), Manager->Goals);
	Goal->GoalName = TransitionGoalName();
	Goal->GoalType = GOAL_Anim;
	Goal->Priority = TransitionPriority;
	Goal->GoalLocation = Body->Location;
	Goal->Anim = (Controller->PostureFlags & PostureCrouched) ? Body->CrouchTransitionAnim : Body->TransitionAnim;
	// For an animation goal: no end event, one play, from the start frame.
	Goal->PatrolPoint = -1;
	Goal->IntParam6 = 1;
	Goal->GoalFlags |= TransitionGoalFlag;
	Goal->FloatParam3 = TransitionStartFrame;
	// The cast makes this a test of bit 0x80 in the linked object's flags: a low byte of 0x7f
	// reads as 127 and passes, 0x80 reads as -128 and fails. Only with that bit clear is the
	// second animation filled in.
	if (LinkedObject && static_cast<signed char>(LinkedObject->GetFlags() & 0xff) >= 0)
	{
		Goal->AnimB = Body->TransitionAnimB;
		Goal->IntParam5 = Body->TransitionParam;
		Goal->FloatParam4 = 1.f;
		Goal->IntParam7 = TransitionAnimBChannel;
	}
	if (Event) Goal->FocusLocation = Event->Location;
	// The wait reactions queued before are overtaken by the transition.
	Controller->GoalList->RemoveGoals(0, FName(TEXT("ReacWait")), 0, 0);
	Controller->AddGoal(Goal, 0);
}

// The base class ends the timed behaviour first; the event is raised only for a soldier in combat
// whose enemy has gone unsensed past the limit in IsEnemyTrailCold.
void ABaseSoldier::AbortTimedBehavior()
{
	ABaseCivilian::AbortTimedBehavior();
	if ((PatternFlags & PTF_Combat) && IsEnemyTrailCold())
	{
		RegisterTesseraAINames();
		RaiseEvent(TESSERAAI_LookForPlayer);
	}
}

void ABaseSoldier::StopBehavior()
{
	ABaseCivilian::StopBehavior();
	AEAIPawn* Body = Controller ? Cast<AEAIPawn>(Controller->Pawn) : nullptr;
	if (!Body) return;
	// A player who attacked last has its record refreshed, so the knowledge of it outlives the end
	// of the fight. Controller needs no test here, since Body came from it.
	if ((PatternFlags & PTF_Combat) && Body->LastAttacker && Body->LastAttacker->IsPlayerPawn())
		if (FNpcKnowledge* K = Controller->Knowledge()) K->RefreshActorRecord(Body->LastAttacker, 0, 1, 0, 0);
	if (AEAIManager* Manager = GetAIManager())
	{
		// The reservation is cleared only when it names this pawn; another soldier's claim stays
		// as it is.
		if (Manager->ReservedSoldierPawn == Body) Manager->ReservedSoldierPawn = nullptr;
		Manager->SetTeamAlert(0, Controller);
	}
}

// Without a pawn both outputs keep what the caller put in them. Outside combat or the peek state
// the answer is simply the pawn's place and facing.
void ABaseSoldier::OnPeekFire(FVector& OutLocation, FVector& OutDirection)
{
	static const FName PeekFire(TEXT("s_PeekFire"), NameAddPermanent);
	const APawn* Pawn = GetPawn();
	if (Pawn)
	{
		OutLocation = Pawn->Location;
		OutDirection = Pawn->Rotation.Vector();
	}
	if (!(PatternFlags & PTF_Combat) || !IsInState(PeekFire)) return;
	// Turning the direction round comes before the side step, so the step swaps sides too. Facing
	// (1, 0), side 0 moves the point by (0, -100); fired backwards, it moves by (0, 100).
	if (PeekOptions & SPO_FireBackwards) OutDirection = -OutDirection;
	const FLOAT X = OutDirection.X;
	const FLOAT Y = OutDirection.Y;
	// The step uses the horizontal part of the direction without normalising it, so it shrinks
	// with pitch: a horizontal length of 0.5 gives a step of 50. Any side other than 0 or 1 fires
	// from above.
	if (PeekSide == 0)
		OutLocation += FVector(PeekStep * Y, -PeekStep * X, 0.f);
	else if (PeekSide == 1)
		OutLocation += FVector(-PeekStep * Y, PeekStep * X, 0.f);
	else
		OutLocation.Z += PeekStep;
}

void ABaseSoldier::ResetMoveParameters()
{
	// The base class has to run first, or its reset could overwrite the three values set below.
	ABaseCivilian::ResetMoveParameters();
	MoveNearDistance = 85.f;
	MoveFarDistance = 1500.f;
	MoveSpeedScale = 5.f;
}

// The trail is cold once the enemy has gone unsensed for 25 seconds when alone, or 15 with team
// mates. At time 100 with mates, an enemy last sensed at 85 is just cold (15 >= 15), one sensed at
// 86 is not. No knowledge or no valid enemy record means not cold.
UBOOL ABaseSoldier::IsEnemyTrailCold() const
{
	const FNpcKnowledge* K = Controller ? Controller->Knowledge() : nullptr;
	if (!K) return 0;
	const FLOAT Limit = HasNoTeamMates() ? ColdTrailAlone : ColdTrailWithMates;
	const FLOAT Now = GetTime();
	auto Valid = [&](INT i) { return i >= 0 && i < K->KnownActors.Num(); };
	if (CivilianFlags & CVF_SecondThreat)
	{
		// While a second threat is flagged it must be cold as well, so one fresh threat is enough
		// to keep the soldier from looking for the player.
		const INT Second = Controller->SecondThreatIndex;
		if (!Valid(Second) || Now - K->KnownActors(Second).LastSensedTime < Limit) return 0;
	}
	const INT Enemy = K->EnemyIndex;
	return Valid(Enemy) && Now - K->KnownActors(Enemy).LastSensedTime >= Limit;
}

UBOOL ABaseSoldier::IsThreatening(AActor* Actor) const
{
	if (!Actor) return 0;
	if (Actor->IsPawnActor()) return 1;
	const FNpcKnowledge* K = Controller ? Controller->Knowledge() : nullptr;
	const INT Index = K ? K->FindKnownActor(Actor) : -1;
	if (Index < 0) return 0;
	const FKnownActor& R = K->KnownActors(Index);
	if (R.LastKnownLocation.IsZero() || (R.LastKnownLocation - Actor->Location).Size() >= ThreatPlaceTolerance) return 0;
	if (GetTime() - R.LastSensedTime >= ThreatMemory) return 0;
	// The level's group records name the actors each group targets; the level keeps none yet, so no other actor threatens.
	return 0;
}

// Walks the records in order. The first threat with any awareness wins at once, however far off;
// failing that, the nearest one remembered from the last 15 seconds is taken. The flag is cleared
// up front, so SecondThreatIndex counts only while CVF_SecondThreat is set.
void ABaseSoldier::PickSecondThreat()
{
	CivilianFlags &= ~CVF_SecondThreat;
	const FNpcKnowledge* K = Controller ? Controller->Knowledge() : nullptr;
	const APawn* Pawn = GetPawn();
	if (!K || !Pawn) return;
	const FLOAT Now = GetTime();
	INT Nearest = -1;
	FLOAT NearestDistance = 0.f;
	for (INT i = 0; i < K->KnownActors.Num(); ++i)
	{
		if (i == K->EnemyIndex) continue;
		const FKnownActor& R = K->KnownActors(i);
		APawn* A = R.Actor;
		if (!A || A->Health <= 0 || !IsThreatening(A)) continue;
		const AEAIController* Mind = Cast<AEAIController>(A->Controller);
		// A pawn without an AI controller passes this test, because only an AI mind can be held by
		// the player.
		if (A->IsPawnActor() && Mind && Mind->IsHeldByPlayer()) continue;
		if (R.Awareness > AWARE_None)
		{
			Controller->SecondThreatIndex = i;
			CivilianFlags |= CVF_SecondThreat;
			return;
		}
		if (R.LastKnownLocation.IsZero() || Now - R.LastSensedTime >= SecondThreatMemory) continue;
		const FLOAT D = (R.LastKnownLocation - Pawn->Location).Size();
		// Nearest below zero means none chosen yet, so the first candidate is taken whatever its
		// distance; on equal distances the earlier record stays.
		if (Nearest < 0 || D < NearestDistance)
		{
			Nearest = i;
			NearestDistance = D;
		}
	}
	if (Nearest >= 0)
	{
		Controller->SecondThreatIndex = Nearest;
		CivilianFlags |= CVF_SecondThreat;
	}
}
