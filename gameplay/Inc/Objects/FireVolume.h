// AEFireVolume: a volume of fire; its script half burns what enters it.
#pragma once

#include "game/Volumes/EVolume.h"

class AEFireVolume : public AEVolume
{
	DECLARE_CLASS(AEFireVolume, AEVolume, 0x100000, TesseraGameplay)
};
