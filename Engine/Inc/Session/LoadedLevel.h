// The world's level as the game engine sees it: a loaded ULevel behind the
// engine's level interface. The level information's stored members (mission
// settings, map flags, pause, sound map) are the actor's own; the engine's copy
// is kept in step with it, and what only this run needs (engine state, sway)
// lives here.
#pragma once

#include "engine/Session/EngineLevel.h"
#include "engine/Session/GameLevelServices.h"

#include "core/Base/DynamicArray.h"

class ULevel;
class ALevelInfo;
class APlayerStart;
class UEngine;
class UStreamer;

class FLoadedLevel : public FEngineLevel
{
public:
	// The level is connected to Engine (its link and its services) until this is deleted.
	FLoadedLevel(ULevel* InLevel, UEngine* Engine);
	~FLoadedLevel() override;
	FLoadedLevel(const FLoadedLevel&) = delete;
	FLoadedLevel& operator=(const FLoadedLevel&) = delete;

	ULevel* GetLevel() const { return Level; }
	// Every actor of the list learns its level and level information (they are not stored with it).
	void AdoptActors();
	// The level links to the engine and its services again (a loaded save gives the level no link).
	void Connect();
	ALevelInfo* GetActorInfo() const;

	FEngineLevelInfo& GetLevelInfo() override;
	const TCHAR* GetMapName() override;
	DOUBLE GetTimeSeconds() override;
	void Tick(INT TickType, FLOAT DeltaSeconds) override;
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override;
	UObject* GetGameRules() override;
	// The level's player controllers in actor-list order.
	INT NumPlayerControllers() override;
	UObject* GetPlayerController(INT Index) override;
	UObject* GetLevelPackage() override;
	UObject* GetLevelObject() override;
	// The level's own noise table, which the camera sway reads.
	FLOAT Noise(FLOAT X) override;
	// The holder of the level's streamers, when its level information has one.
	UStreamer* GetStreamer() const;
	void UpdateStreamers(UViewport* Viewport) override;

	// The two static boundaries the last actor sort found (the first dynamic actor is the level's).
	INT StaticKindsEnd = 0;
	INT StaticOthersEnd = 0;
	// Every player's pawn after a tick (place, turn and velocity, bit for bit)
	// folded into the path digest the log gives when the map is left, so two
	// plays of a demo can be told apart anywhere along the way, not only at the end.
	void FoldPlayerPaths();
	DWORD GetPathDigest() const { return PathDigest; }
	INT GetPathTicks() const { return PathTicks; }

	// The level's player starts in actor-list order; the level information names the first.
	TArray<APlayerStart*> PlayerStarts;
	// Links the player starts of the actor list and answers how many there are.
	INT LinkPlayerStarts();

private:
	// Hands what the engine changed in its copy to the actor, then reads the actor's values.
	void Refresh();
	// Where each player's pawn ends, in the log: a played time demo is judged by it.
	void LogPlayersLeft();
	DWORD PathDigest = 0;
	INT PathTicks = 0;
	ULevel* Level;
	UEngine* Engine;
	FGameLevelServices Services;
	FEngineLevelInfo Info;
	// The engine's copy as the last refresh left it.
	FEngineLevelInfo Seen;
};
