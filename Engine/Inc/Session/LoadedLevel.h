// The world's level as the game engine sees it: a loaded ULevel behind the
// engine's level interface. The engine-side state of the level information
// (mission settings, engine state, the host's co-op map flag) lives here; the
// level time and the begun-play bit are the level information actor's own.
#pragma once

#include "engine/Session/EngineLevel.h"

class ULevel;
class ALevelInfo;

class FLoadedLevel : public FEngineLevel
{
public:
	explicit FLoadedLevel(ULevel* InLevel);

	ULevel* GetLevel() const { return Level; }
	// Every actor of the list learns its level and level information (they are not stored with it).
	void AdoptActors();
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

	// The two static boundaries the last actor sort found (the first dynamic actor is the level's).
	INT StaticKindsEnd = 0;
	INT StaticOthersEnd = 0;
	// Player starts the last load linked.
	INT NumPlayerStarts = 0;
	// The friendly-fire switch of the map's URL.
	UBOOL FriendlyFire = 0;
	// This station's game rules host the co-operative session.
	UBOOL HostsGame = 0;

private:
	// Pushes the actor-held values into Info.
	void Refresh();
	ULevel* Level;
	FEngineLevelInfo Info;
};
