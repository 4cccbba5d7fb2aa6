// The classes the first map's characters are placed with: script classes
// over the NPC body and its controller, kept in the map's own package so
// that the map brings them wherever it is loaded, so that a struck
// character's body and mind have the unconscious state to lie in, and whose
// body answers the close action's traces (and the shots' channel with them).
#pragma once

#include "core/Base/Strings.h"

class UClass;
class UObject;

#define GUARD_BODY_CLASS TEXT("GHGuard")
#define GUARD_MIND_CLASS TEXT("GHGuardController")

// Builds both classes into Package; false with Error.
bool appBuildGuardClasses(UObject* Package, FString& Error);

// The class Name (one of the two above) of Package (the map's), built there
// first when it lacks them; none with Error.
UClass* appGuardClass(UObject* Package, const TCHAR* Name, FString& Error);
