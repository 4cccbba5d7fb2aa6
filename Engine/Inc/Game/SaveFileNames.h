// The one form of save file names that the engine's save and load commands
// take and the save-game manager sends: a plain name of the engine's save
// folder, or a path that stays inside one of the places saves are kept.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/Strings.h"

// One component of a path: no separator, no drive, no leading dot, no control character.
UBOOL appIsPlainFileName(const TCHAR* Name);

// The engine's save folder: the system's save path, "..\Save" without one.
FString appEngineSaveFolder();
// The cache folder, where co-operative quick saves are kept: the system's
// cache path, "..\Cache" without one.
FString appCacheSaveFolder();
// The profiles folder: "Profiles" in the game's common data folder.
FString appProfilesFolder();

// The file a save name names, or 0 when it is refused. A plain file name is a
// file of the engine's save folder (".sav" added when missing); a path is
// taken as it is when it lies inside the engine's save folder, the cache
// folder or the profiles folder and never climbs out of it on the way.
UBOOL appResolveSaveName(const TCHAR* Name, FString& OutFile);
