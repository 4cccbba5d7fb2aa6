// AEFireDoor: a swinging door never opened by stealth, and not at all from its blocked side.
#pragma once

#include "gameplay/Objects/ESwingingDoor.h"

class AEFireDoor : public AESwingingDoor
{
	DECLARE_CLASS(AEFireDoor, AESwingingDoor, 0x100000, TesseraGameplay)
	void StaticConstructor();

public:
	// 1 or 2: the side it cannot be opened from; 3 both.
	BYTE BlockedSide = 0;

	void GetAvailableInteractions(APawn* Pawn, FDoorUseEntry (&Entries)[DU_Count]) override;
};
