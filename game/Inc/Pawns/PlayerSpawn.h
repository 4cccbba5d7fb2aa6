// A player coming into a level at a start: his controller and his pawn
// spawned there, the pawn possessed and walking, the player set up.
#pragma once

#include "core/Base/Strings.h"

class AActor;
class ULevel;
class APlayerController;
class UClass;

// The parameter block of a game's "Login" event, as the level raises it.
struct FLoginEventParms
{
	FString Portal;
	FString Options;
	FString Error;
	APlayerController* ReturnValue;
};

// The PlayerId-th player start of Level in actor order, the same on every
// station of a co-operative game; the first one for an id the map has no
// start for (none when it has none).
AActor* appFindPlayerStart(ULevel* Level, INT PlayerId = 1);
// Spawns a controller of ControllerClass and a pawn of PawnClass at Start,
// possesses the pawn, turns the controller as the start and sets the pawn
// walking; the game's own controller is set up as a player. None with Error
// (and no actor left behind) when the level cannot take them.
APlayerController* appSpawnPlayerAt(ULevel* Level, AActor* Start, UClass* ControllerClass, UClass* PawnClass, FString& Error);
