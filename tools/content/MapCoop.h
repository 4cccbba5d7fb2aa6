// The first map as a co-operative map: marked as one, with a second player
// start beside the first, so that two players' game starts both pawns there,
// and a speech dispatcher through which the map's NPCs speak as one group.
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

// Places the speech dispatcher whose speakers are the level's NPCs; false with
// Error when the level has none or the dispatcher finds no room.
bool appPlaceCoopMapSpeech(ULevel* Level, FString& Error);
