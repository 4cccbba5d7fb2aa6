// What an NPC's controller asks of the doors it meets. Doors are the gameplay
// module's, which sits above the AI: it installs the link to its own doors
// here. Until one is installed no actor is a door an NPC may open.
#pragma once

#include "core/Base/CoreTypes.h"

class AActor;
class AController;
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
	// The door's kind (EDoorKind); -1 for an actor that is no door.
	virtual INT Kind(AActor* Door)
	{
		(void)Door;
		return -1;
	}
	// The door's own test of Pawn refuses it.
	virtual UBOOL Refuses(AActor* Door, APawn* Pawn)
	{
		(void)Door;
		(void)Pawn;
		return 1;
	}
	// Hands Controller the door's interaction on its pawn's side, to open a door not open,
	// else to close it.
	virtual void StartInteraction(AActor* Door, AController* Controller)
	{
		(void)Door;
		(void)Controller;
	}
};

// The one link to the game's doors; none uninstalls it.
void appSetNpcDoorLink(FNpcDoorLink* Link);
FNpcDoorLink* appNpcDoorLink();
