// What an NPC's controller asks of the doors it meets. Doors are the gameplay
// module's, which sits above the AI: it installs the link to its own doors
// here. Until one is installed no actor is a door an NPC may open.
#pragma once

#include "core/Base/CoreTypes.h"

class AActor;
class APawn;

class FNpcDoorLink
{
public:
	virtual ~FNpcDoorLink() = default;
	// False for an actor that is no door, or a door that does not let itself be opened.
	virtual UBOOL IsUsable(AActor* Door) = 0;
	// The door stands fully open: an NPC may walk through its doorway.
	virtual UBOOL IsOpen(AActor* Door) = 0;
	// Asks Door to open for Pawn; false when it does not (it is locked on the pawn's side, say).
	virtual UBOOL Open(AActor* Door, APawn* Pawn) = 0;
	// Asks Door to close for Pawn, who is done with it.
	virtual void Close(AActor* Door, APawn* Pawn) = 0;
};

// The one link to the game's doors; none uninstalls it.
void appSetNpcDoorLink(FNpcDoorLink* Link);
FNpcDoorLink* appNpcDoorLink();
