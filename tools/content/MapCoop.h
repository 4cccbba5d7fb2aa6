// The first map as a co-operative map: marked as one, with a second player
// start beside the first, so that two players' game starts both pawns there.
#pragma once

#include "MapWriter.h"

namespace FirstMap
{
	// The partner's start, a pawn's width and a half beside the first.
	inline const FVector PartnerStart(PlayerStart.X, PlayerStart.Y + 128.f, PlayerStart.Z);
}

// Marks Level a co-operative map and places the partner's player start;
// false with Error when it finds no room.
bool appMakeFirstMapCoop(ULevel* Level, FString& Error);
