// ATesseraGameInfo: the game rules of a single-player level; logs the player
// in at a player start with a controller and a walking pawn.
#pragma once

#include "engine/Level/Info.h"

class APlayerController;
class APawn;
class UClass;

class ATesseraGameInfo : public AGameInfo
{
	DECLARE_CLASS(ATesseraGameInfo, AGameInfo, 0, Tessera)
	void StaticConstructor();

	// The mission's game variables (script's), and a mark script sets during a frame.
	UObject* GameVariables = nullptr;
	INT TickMarker = 0;

	// Every frame starts with the mark cleared.
	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	UObject* GetGameVariables() const { return GameVariables; }

	// The classes a login spawns: the game's script-side class names them in
	// its "PlayerControllerClass" and "DefaultPawnClass"; without them the
	// game's own native controller and pawn.
	UClass* GetPlayerControllerClass();
	UClass* GetDefaultPawnClass();

	// The player's own start: the level's PlayerId-th player start in actor
	// order (IDs count from 1), the first when the level has fewer; none when
	// the level has none.
	AActor* FindPlayerStart(INT PlayerId = 1);
	// Spawns the controller and the pawn at the start of the options'
	// "PlayerID=" (the first without one), possesses the pawn and sets it
	// walking. None with Error when the level cannot take them.
	APlayerController* Login(const FString& Portal, const FString& Options, FString& Error);
	// Every map load reads the system ini's "UseSkelMeshRecycling" of section "Init".
	void PostBeginPlay() override;
};
