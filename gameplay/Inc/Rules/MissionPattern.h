// The built-in mission's master pattern until the level's behaviour patterns
// run script: the frame of its script-side class ("GHMissionPattern" of the
// game's script package, a pattern). It gives each player his interaction and
// mission managers and the mission's goals (reach the goal zone, take the
// mission item), offers the interactions a player's pawn stands in, starts the
// offered one when the player presses his interaction button and plays its use
// through as the controller's state code would, and ends the mission: a
// success once every goal is completed, a failure when the count-down runs out
// or when the player has raised as many alarms as the pattern allows. It
// also runs the level's AI zones as a mission's script would (MissionZones.h).
#pragma once

#include "core/Base/CoreTypes.h"

class AActor;
class AController;
class AEInteractObject;
class AEInventoryItem;
class APawn;
class UEInventory;
class UEMissionManager;

#define MISSION_PATTERN_CLASS TEXT("GHMissionPattern")
// The script-side class of the thing the mission asks the player to take.
#define MISSION_ITEM_CLASS TEXT("GHMissionItem")
// The script-side class of the charges the mission's placing spots make.
#define MISSION_CHARGE_CLASS TEXT("GHPlaceableCharge")
// The goals of the built-in mission, by key.
#define MISSION_GOAL_REACH_ZONE TEXT("ReachRoomB")
#define MISSION_GOAL_TAKE_ITEM TEXT("TakeTheItem")
// The section of the map's localisation file that holds the goals' lines, by key.
#define MISSION_GOAL_SECTION TEXT("OBJECTIVES")

// What the pattern's script-side class declares.
struct FMissionPatternSettings
{
	// The zone the player must reach, and the thing he must take into his hands.
	BYTE GoalZone = 0;
	AActor* MissionItem = nullptr;
	INT GoalPoints = 0;
	// Seconds the player has; 0 gives him all the time there is.
	FLOAT TimeLimit = 0.f;
	// The alarms (statistics of the alarm kind) that fail the mission; 0 for none.
	INT AlarmLimit = 0;
};
FMissionPatternSettings appReadMissionPattern(AActor* Pattern);

// One frame of the mission for every player controller of the pattern's level.
void appMissionPatternFrame(AActor* Pattern, FLOAT DeltaSeconds);
void appMissionPlayerFrame(AActor* Pattern, const FMissionPatternSettings& Settings, AController* C, FLOAT DeltaSeconds);
// What the controller's state code does with a started interaction: places
// the pawn, uses the interaction and ends it unless the use ended it.
void appPlayThroughUse(AEInteractObject* I, AController* C);
void appEndMission(AController* C, UEMissionManager* M, BYTE Result);

// The pawn's inventory, made (the pawn its holder) when it has none; none for a pawn that is not the game's character.
UEInventory* appEnsureInventory(APawn* Pawn);
// Item into the inventory of Taker's pawn, taken out of the room; false when the inventory refuses it.
UBOOL appTakeIntoInventory(AEInventoryItem* Item, AController* Taker);

// The controller's interaction button, a byte its script-side class declares ("bInteraction").
UBOOL appInteractionButtonOf(AController* C);
