// Play begins in a freshly loaded level in separate passes over the actor
// list: every actor has had PreBeginPlay before any gets BeginPlay, every actor
// is zoned before any gets PostBeginPlay, and so on, so that an actor's
// script may rely on what the earlier pass did for all the others.
#pragma once

#include "core/Base/CoreTypes.h"

class ULevel;
class APhysicsVolume;

// The mission settings a map's URL carries into the level (kept only in range).
struct FMissionSettings
{
	BYTE Mode = 1;
	BYTE Difficulty = 1;
	UBOOL FriendlyFire = 0;
};

// Reads MISSIONMODE= and MISSIONDIFF= (each kept only when 1..3) and FFIRE= (bit 0) over Settings.
void appReadMissionOptions(const TCHAR* ModeText, const TCHAR* DifficultyText, const TCHAR* FriendlyFireText, FMissionSettings& Settings);

// Begins play in the level. A level restored from a save game (begun play
// already set) only takes its time back from the level information; false then.
UBOOL appBeginLevelPlay(ULevel* Level);
