// AEAIManager: the level's one group AI manager. It queues the AI events sent
// to NPC controllers and delivers them after every actor ticked, hands out
// turns for expensive per-NPC work, numbers goals and drives its sub-managers.
#pragma once

#include "ai/Events/AIEvent.h"
#include "ai/Goals/GoalRegistry.h"
#include "ai/Manager/TurnList.h"
#include "engine/Level/Info.h"

class AEAIController;
class FAIEventPattern;
class UEBarkManager;
class UEChangedActorManager;
class UESRAManager;

class AEAIManager : public AInfo
{
	DECLARE_CLASS(AEAIManager, AInfo, 0, Tessera)

public:
	TArray<FAIEvent> PendingStimuli;
	TArray<FAIEvent> DirectEvents;
	UEBarkManager* BarkManager = nullptr;
	UEChangedActorManager* ChangedActorManager = nullptr;
	UESRAManager* SRAManager = nullptr;
	// The level info's view-scoring manager, which the gameplay rules update.
	UObject* HollywoodManager = nullptr;
	APawn* SoldierSlotPawn = nullptr;
	APawn* CivilianSlotPawn = nullptr;
	TArray<BYTE> ImmediateCodes;
	FTurnList PhasedTurns[3];
	FTurnList PatternTickTurns;
	FTurnList ControllerTickTurns;
	FTurnList FriendWarnTurns;
	FTurnList SoldierTurns;
	INT FramePhase = 0;
	INT NextGoalSerial = 0;
	// Every goal of the level's controllers, until the level ends.
	FGoalRegistry Goals;
	// The level's controllers in the order they were registered: the delivery
	// pass and the neighbour search walk them in this order.
	TArray<AEAIController*> Controllers;
	// Sees every event first, goal results included; none in most levels.
	FAIEventPattern* GlobalPattern = nullptr;
	// Group patterns, asked in this order whether a receiver is one of theirs.
	TArray<FAIEventPattern*> GroupPatterns;
	// The frame counter the turn lists are stamped with; the level's when zero.
	QWORD FrameOverride = 0;

	void SendAIEvent(AEAIController* Controller, const FAIEvent& Event);
	static UBOOL IsInterruptCode(BYTE Code);
	UBOOL IsImmediateCode(BYTE Code) const;

	// A plain turn list: the first entry holds the turn.
	UBOOL TakeTurn(UObject* Object, FTurnList& List, UBOOL bKeep);
	// One object per three frames for each kind 0, 1, 2.
	UBOOL TakePhasedTurn(UObject* Object, INT Kind);
	INT GetNextGoalSerial() { return NextGoalSerial++; }

	// Registering twice keeps one entry; forgetting a controller also drops its queued events.
	void RegisterController(AEAIController* Controller);
	void UnregisterController(AEAIController* Controller);
	// Makes the sub-managers a level did not bring, and takes the level info's view-scoring manager.
	void EnsureSubManagers();

	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	void PostTickAll() override;
	// The delivery pass alone: personal events, then shared stimuli.
	void DeliverEvents();
	void Destroy() override;

	QWORD CurrentFrame() const;

private:
	void DeliverDirectEvents();
	void DeliverStimuli();
	UBOOL IsEligible(AEAIController* Controller) const;
	TArray<FAIEvent> Deferred;
	TArray<FAIEvent> Kept;
	FLOAT LastDeltaSeconds = 0.f;
};
