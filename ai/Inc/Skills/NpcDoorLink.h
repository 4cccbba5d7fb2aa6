// What an NPC's controller asks of the doors it meets. Doors are the gameplay
// module's, which sits above the AI: it installs the link to its own doors
// here. Until one is installed no actor is a door an NPC may open.
#pragma once

#include "core/Base/CoreTypes.h"

class AActor;

class FNpcDoorLink
{
public:
	virtual ~FNpcDoorLink() = default;
	// False for an actor that is no door, or a door that does not let itself be opened.
	virtual UBOOL IsUsable(AActor* Door) = 0;
};

// The one link to the game's doors; none uninstalls it.
void appSetNpcDoorLink(FNpcDoorLink* Link);
FNpcDoorLink* appNpcDoorLink();
