// A world in which nothing blocks a line and every point lies in zone 0: what
// the AI's parts see when they play outside a level.
#pragma once

#include "ai/NavMesh/NavWorld.h"

class FOpenNavWorld : public FNavWorld
{
public:
	UBOOL LineBlocked(FNavLineHit&, const FVector&, const FVector&, const FVector&, DWORD, AActor*) override { return 0; }
	INT ZoneOf(const FVector&) const override { return 0; }
};
