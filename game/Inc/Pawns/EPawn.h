// AEPawn: the game's pawn, with the collision size, speeds and health a
// player needs to stand and walk.
#pragma once

#include "engine/Level/Pawn.h"

class AEPawn : public APawn
{
	DECLARE_CLASS(AEPawn, APawn, 0, Tessera)

	void StaticConstructor();
};
