// What an NPC controller's walking, goals, patrol and senses ask of the world,
// answered from its real pawn, level, navigation mesh and AI manager; it owns
// the mover, the goal executor, the patrol walker and the knowledge it hosts,
// so the controller makes one when it has a pawn on a mesh and drops it with
// the pawn.
#pragma once

#include "ai/Goals/GoalExecutor.h"
#include "ai/Goals/GrenadeGoal.h"
#include "ai/Goals/ShootGoal.h"
#include "ai/Movement/NpcMover.h"
#include "ai/NavMesh/NavWorld.h"
#include "ai/Patrol/PatrolWalker.h"
#include "ai/Perception/NpcKnowledge.h"

#include <map>
#include <memory>

class AEAIController;
class ULevel;

class FEAIControllerHost : public FMoverHost, public FGoalExecutionHost, public FPatrolHost, public FPerceptionHost
{
public:
	// Without a level (a controller made outside one) nothing blocks a line and every pawn the manager knows is in the way.
	FEAIControllerHost(AEAIController& InController, ULevel* InLevel);

	// Once a frame before the goal runs: the frame's time step, the level's
	// pawns as obstacles and the body's sight settings.
	void BeginFrame(FLOAT DeltaSeconds);

	// Shared by the walking, the goals and the patrol.
	FLOAT GetDeltaTime() const override { return DeltaTime; }
	FNavWorld& GetWorld() override { return *World; }
	UBOOL IsAlerted() const override;

	// FMoverHost
	const TArray<AActor*>& GetPawnList() const override { return *Pawns; }
	UBOOL TakeSearchTurn() override;
	UBOOL GetEnemyLastKnownLocation(FVector& Out) const override;
	FNpcMover* MoverOf(AActor* Pawn) override;
	void SendBlockedEvent(AActor* Blocker) override;
	void SendDestinationBlockedEvent(AActor* Blocker) override;
	UBOOL IsMoveHeld() const override;
	void NoteBlockingPawn(AActor* Blocker) override;
	FLOAT TransitionPace(FLOAT Pace) const override;
	void AskMoveSpeed(FMoveSpeedAsk& Ask) const override;
	UBOOL CheckMoveTransition(const FVector& Destination, const FVector& Direction, BYTE MoveKind, const FVector& StopOffset, UBOOL bStop,
		FLOAT SpeedValue) override;
	UBOOL CheckLadderPortal(INT A, INT B, const FVector& Midpoint) override;
	UBOOL CheckDoorPortal(INT A, INT B, const FVector& Midpoint) override;
	UBOOL TakeSeat() override;
	UBOOL SeatApproachFor(AActor* Target, FVector& Point) override;
	void ForgetSeatCandidate() override;
	void ReleaseHeldLadderEdge() override;
	UBOOL IsOnSeat() const override;

	// FGoalExecutionHost
	void SendGoalEvent(BYTE Code, UEGoal* Goal) override;
	UBOOL IsGrabbed() const override;
	UBOOL IsChainHeld() const override;
	UBOOL HasAnimInstance() const override;
	FName PlayGoalAnim(const FGoalAnimPlay& Play) override;
	void BlendChannelOut(INT Channel, FLOAT Time) override;
	FLOAT GetAnimLength(FName Anim) const override;
	UBOOL IsAnimFinished(INT Channel) const override;
	FLOAT GetPlayedFraction(INT Channel) const override;
	INT ExecuteShootGoal(UEGoal& Goal) override { return Shoot.Execute(Goal, DeltaTime); }
	INT ExecuteThrowGrenadeGoal(UEGoal& Goal) override { return Grenade.Execute(Goal, DeltaTime); }
	INT ExecuteUseMachineryGoal(UEGoal& Goal) override { return Shoot.ExecuteMachinery(Goal, DeltaTime); }

	// FPatrolHost
	const FPatrolTable& GetPatrolTable() const override { return PatrolTable; }
	void SendPatternEvent(FName Name, FName Label) override;
	// Back along the route, everything of interest is worth a glance again.
	void OnRouteTurnedBack() override;
	INT Rand() override;

	// FPerceptionHost
	FLOAT GetTime() const override;
	const FPawnSenses& GetSenses() const override { return Senses; }
	const FSightRules& GetRules() const override { return Rules; }
	void SendAIEvent(FNpcKnowledge& From, const FAIEventNote& Event) override;
	UBOOL HasPattern() const override;
	UBOOL IsHeldByPlayer() const override;
	UBOOL HasAIManager() const override;
	void ShareSighting(APawn* Enemy, FNpcKnowledge& Sender, UBOOL bAlreadyShared, UBOOL bForce, UBOOL bQuiet) override;
	UBOOL InCombatMode() const override;
	AActor* CombatEnemyOf(APawn* Npc) const override;

	AEAIController& Controller;
	ULevel* Level = nullptr;
	std::unique_ptr<FNavWorld> World;
	FPawnSenses Senses;
	FSightRules Rules;
	FPatrolTable PatrolTable;
	FNpcMover Mover;
	FGoalExecutor Executor;
	FPatrolWalker Patrol;
	FNpcKnowledge Knowledge;
	FShootGoal Shoot;
	FGrenadeGoal Grenade;
	// This NPC's place in the level's noise, so NPCs walking together do not
	// vary their pace in step: taken from its controller's name (0..99), which
	// draws nothing from the generators the rest of the play depends on.
	FLOAT SpeedNoiseSeed = 0.f;

private:
	FLOAT DeltaTime = 0.f;
	// The frame's pawns: the AI manager's scan of the level, or the host's own list.
	const TArray<AActor*>* Pawns = &PawnList;
	TArray<AActor*> PawnList;
	// The sequence a goal last started on each channel: another taking the
	// channel over ends the goal's play as surely as its own end does.
	std::map<INT, FName> GoalAnimOnChannel;
};
