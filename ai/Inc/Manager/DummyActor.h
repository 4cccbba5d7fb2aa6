// AEDummyActor: a stand-in body for a pawn, owned by it. What bumps into the
// stand-in bumps into the pawn, so a pawn that is moved about as a prop still
// feels the player walk into it.
#pragma once

#include "engine/Level/Actor.h"

class AEDummyActor : public AActor
{
	DECLARE_CLASS(AEDummyActor, AActor, 0, Tessera)

public:
	void ProcessBump(AActor* Other) override;
};
