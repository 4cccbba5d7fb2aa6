// A physics scene file turned into gameplay objects of a level: each body an
// object actor with a rigid-body description and a mesh found by its name,
// each supported constraint and motor an actor of its own, all members of one
// system actor; and the level's "PHYSKIT" console command that offers it.
#pragma once

#include "core/Base/CoreTypes.h"

class ULevel;
class UClass;
class FOutputDevice;
class AEHkSystem;

// The kit objects of the import are thrown away: the actors make their own bodies
// later. ObjectClass stands in for the gameplay object class found by its path.
// The system actor spawned, or null when it could not be.
AEHkSystem* appImportHkSceneObjects(ULevel* Level, const TCHAR* FileName, UBOOL bConvert, UClass* ObjectClass = nullptr);
// Whether the command was the physics command; its reply goes to Out.
UBOOL appExecPhyskit(ULevel* Level, const TCHAR* Cmd, FOutputDevice& Out);
