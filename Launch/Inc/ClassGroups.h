// The native classes register in package groups, in the program entry's fixed
// order: later groups rely on what the earlier ones registered.
#pragma once

#include "core/Base/CoreTypes.h"

enum EClassGroup
{
	CLASSGROUP_Engine,       // the engine's classes, but for the device, list, game-engine and client classes
	CLASSGROUP_RenderDevice, // the Direct3D device, then the device interface
	CLASSGROUP_Game,         // the Windows driver, the game's packages, the engine's lists, the audio subsystem
	CLASSGROUP_GameEngine,
	CLASSGROUP_Client,
};

// Calls the class accessor of every class of the group; returns how many there were.
INT appRegisterClassGroup(EClassGroup Group);
// The group of a class of the static class table (by name with its prefix and package).
EClassGroup appClassGroupOf(const ANSICHAR* Name, const ANSICHAR* Package);
