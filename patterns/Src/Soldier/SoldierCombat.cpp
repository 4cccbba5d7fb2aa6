// The soldier's fight: what its script's cover states do, bound natively.
// An armed soldier alerted with an enemy in mind searches for cover from it
// (one soldier of the level searching at a time, each leaving the covers the
// others reserved), walks there and holds it: it faces the enemy and fires,
// and while the enemy keeps out of its sight it throws a grenade where the
// enemy was last known, once the throw check allows one. While a mate holds
// the enemy, a soldier the squad sends round the flank walks to a place on
// the emptier side that saw the enemy and fires from there. When the enemy's
// trail goes cold it gives up the cover and searches.
#include "patterns/Soldier/BaseSoldier.h"

#include "ai/Controller/EAIController.h"
#include "ai/Goals/GoalList.h"
#include "ai/Manager/EAIManager.h"
#include "ai/Perception/KnownActor.h"
#include "game/Pawns/EAIPawn.h"

namespace
{
	// Below the weapon's draw (29): the weapon is out before the walk starts.
	constexpr BYTE CombatGoalPriority = 25;
	constexpr BYTE GrenadeGoalPriority = 26;

	const FName& CoverGoalName()
	{
		static const FName Name(TEXT("TakeCover"), NameAddPermanent);
		return Name;
	}
	const FName& FireGoalName()
	{
		static const FName Name(TEXT("CoverFire"), NameAddPermanent);
		return Name;
	}
	const FName& GrenadeGoalName()
	{
		static const FName Name(TEXT("CoverGrenade"), NameAddPermanent);
		return Name;
	}
	const FName& FlankGoalName()
	{
		static const FName Name(TEXT("Flank"), NameAddPermanent);
		return Name;
	}
}

UBOOL ABaseSoldier::CanFight() const
{
	const AEAIPawn* Body = Controller ? Cast<AEAIPawn>(Controller->Pawn) : nullptr;
	const APawn* Enemy = Controller ? Controller->Enemy : nullptr;
	// A cold trail is searched, not fought.
	return Body && Body->ArmedItem && Enemy && Enemy->Health > 0 && EnemyRecord() && !IsEnemyTrailCold();
}

void ABaseSoldier::BeginCombat()
{
	// What the search left behind goes: its walk, its look round, its latent pick.
	if (Controller && Controller->GoalList) Controller->GoalList->RemoveOwnerGoals(GetFName());
	SearchGoal = nullptr;
	if (LatentAction) Interrupt();
	PatternFlags |= PTF_Combat;
	bGrenadeThrown = 0;
	bFlanked = 0;
	CombatStepStart = GetTime();
	SoldierBehaviour = SB_SeekingCover;
	LogStateChange(TEXT("takes cover"));
	// The search starts from where the soldier stands, not where it last asked.
	Controller->UpdatePawnTriangle();
	const FVector Zero(0.f, 0.f, 0.f);
	StartFindCover(Controller->Enemy, Zero, Zero, Zero, 0, -1);
	if (LatentAction != SLT_CoverSearch) TakeFoundCover();
}

void ABaseSoldier::EndCombat()
{
	if (Controller && Controller->GoalList) Controller->GoalList->RemoveOwnerGoals(GetFName());
	CombatGoal = nullptr;
	if (LatentAction) Interrupt();
	PatternFlags &= ~(PTF_Combat | PTF_EngagedInCover);
	ReservedPoint = FVector(0.f, 0.f, 0.f);
	HoldTime = 0.f;
	SoldierBehaviour = SB_Default;
}

void ABaseSoldier::TakeFoundCover()
{
	CombatStepStart = GetTime();
	if (!(LatentFlags & PLT_Success))
	{
		// No cover hides it from the enemy: it fights in the open.
		StartFiring();
		return;
	}
	// Reserved at once, so that the next mate's search leaves it to this soldier.
	ReservedPoint = CoverSearch.CoverLocation;
	CombatGoal = GiveGoal(GOAL_MoveTo, CoverSearch.CoverLocation, CoverGoalName(), CombatGoalPriority, MOVE_StandJog);
	if (!CombatGoal)
	{
		StartFiring();
		return;
	}
	CombatGoal->FocusLocation = CoverSearch.CoverLookPoint;
	SoldierBehaviour = SB_MovingToCover;
}

void ABaseSoldier::StartFiring()
{
	CombatStepStart = GetTime();
	SoldierBehaviour = SB_Firing;
	GiveFireGoal();
}

void ABaseSoldier::GiveFireGoal()
{
	APawn* Pawn = GetPawn();
	FireGoalTime = GetTime();
	UEGoal* Goal = Pawn ? MakeOwnerGoal(GOAL_Shoot, FireGoalName(), CombatGoalPriority) : nullptr;
	CombatGoal = Goal;
	if (!Goal) return;
	Goal->Target = Controller->Enemy;
	Goal->GoalLocation = Pawn->Location;
	Controller->AddGoal(Goal, 0);
}

void ABaseSoldier::ConsiderGrenade()
{
	const FKnownActor* Record = EnemyRecord();
	if (bGrenadeThrown || !Record || Record->Has(KF_Visible) || GetTime() - Record->LastSensedTime < GrenadeUnseenSeconds) return;
	FVector Target = Record->LastKnownLocation;
	if (!CanThrowFragGrenade(Target, 0)) return;
	UEGoal* Goal = MakeOwnerGoal(GOAL_ThrowGrenade, GrenadeGoalName(), GrenadeGoalPriority);
	if (!Goal) return;
	Goal->FocusLocation = Target;
	Goal->GoalLocation = GetPawnLocation();
	Controller->AddGoal(Goal, 0);
	bGrenadeThrown = 1;
	// The level's grenade pause runs from the throw the check allowed.
	if (AEAIManager* Manager = GetAIManager()) Manager->LastGrenadeTime = GetTime();
}

UBOOL ABaseSoldier::ConsiderFlank()
{
	if (bFlanked || HoldTime < FlankAfterSeconds || !ShouldFlank(nullptr) || !IsMateHolding()) return 0;
	ChooseFlankSideAndTell(nullptr);
	FVector Approach(0.f, 0.f, 0.f);
	if (!FindApproachPoint(Controller->Enemy, Approach, 0, 0)) return 0;
	if (Controller->GoalList) Controller->GoalList->RemoveOwnerGoals(GetFName());
	CombatGoal = GiveGoal(GOAL_MoveTo, Approach, FlankGoalName(), CombatGoalPriority, MOVE_StandJog);
	if (!CombatGoal) return 0;
	bFlanked = 1;
	// It leaves its cover for the others and holds no place while it walks.
	PatternFlags &= ~PTF_EngagedInCover;
	ReservedPoint = Approach;
	HoldTime = 0.f;
	CombatStepStart = GetTime();
	SoldierBehaviour = SB_Flanking;
	LogStateChange(TEXT("goes round the flank"));
	return 1;
}

void ABaseSoldier::TickCombat()
{
	if (!CanFight())
	{
		EndCombat();
		if (IsAlerted()) BeginSearch();
		return;
	}
	switch (SoldierBehaviour)
	{
	case SB_SeekingCover:
		// The search's latent action has ended: its outcome is in the success bit.
		TakeFoundCover();
		return;
	case SB_MovingToCover:
	{
		const UBOOL bOver = IsGoalOver(CombatGoal);
		if (!bOver && GetTime() - CombatStepStart < CoverWalkLimit) return;
		// A walk that takes too long ends where the soldier stands; it fights from there.
		if (!bOver && Controller->GoalList) Controller->GoalList->RemoveOwnerGoals(GetFName());
		CurrentCover = ChosenCover;
		PatternFlags |= PTF_EngagedInCover;
		StartFiring();
		return;
	}
	case SB_Firing:
		HoldTime = GetTime() - CombatStepStart;
		if (ConsiderFlank()) return;
		ConsiderGrenade();
		// The shoot goal ends when the enemy is lost to it (or fails at once
		// for a weapon that cannot fire); it takes aim again after a pause.
		if (IsGoalOver(CombatGoal) && GetTime() - FireGoalTime >= ReaimSeconds) GiveFireGoal();
		return;
	case SB_Flanking:
		if (!IsGoalOver(CombatGoal) && GetTime() - CombatStepStart < CoverWalkLimit) return;
		if (Controller->GoalList) Controller->GoalList->RemoveOwnerGoals(GetFName());
		StartFiring();
		return;
	default:
		return;
	}
}
