// AEMissionPattern: the built-in mission's master pattern until the level's
// behaviour patterns run script. It gives each player his interaction and
// mission managers and the mission's goals (reach the goal zone, take the
// mission item), offers the interactions a player's pawn stands in, starts the
// chosen one when the player presses his interaction button and plays its use
// through as the controller's state code would, and ends the mission: a
// success once every goal is completed, a failure when the count-down runs out.
#pragma once

#include "engine/Level/Actor.h"

class AController;
class AEInteractObject;
class UEMissionManager;

// The goals of the built-in mission, by key.
#define MISSION_GOAL_REACH_ZONE TEXT("ReachRoomB")
#define MISSION_GOAL_TAKE_ITEM TEXT("TakeTheItem")

class AEMissionPattern : public AActor
{
	DECLARE_CLASS(AEMissionPattern, AActor, 0, Tessera)
	void StaticConstructor();

	// The zone the player must reach, and the thing he must take into his hands.
	BYTE GoalZone = 0;
	AActor* MissionItem = nullptr;
	INT GoalPoints = 50;
	// Seconds the player has; 0 gives him all the time there is.
	FLOAT TimeLimit = 0.f;

	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;

	// One player's frame of the mission: managers, offers, the button, the goals, the count-down.
	void PlayerFrame(AController* C, FLOAT DeltaSeconds);
	// What the controller's state code does with a started interaction: places
	// the pawn, uses the interaction and ends it.
	static void PlayThroughUse(AEInteractObject* I, AController* C);
	void EndMission(AController* C, UEMissionManager* M, BYTE Result);

private:
	void StartMission(AController* C, UEMissionManager* M);
	void OfferInteractions(AController* C);
	void CheckGoals(AController* C, UEMissionManager* M);
	// The interaction button's last state per player, for its presses.
	TArray<AController*> ButtonHeld;
};

// The controller's interaction button, a byte its script-side class declares ("bInteraction").
UBOOL appInteractionButtonOf(AController* C);
