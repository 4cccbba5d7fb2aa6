// The first map's dust: motes that drift up and fade in the projector's beam
// by the back wall of room A, behind the player start, so that a player who
// turns round sees the moonlight's shaft hang in the air.
#pragma once

#include "core/Base/Strings.h"
#include "core/Math/Vector.h"

class UObject;
class ULevel;

namespace FirstMap
{
	// Where the motes rise from: in the beam, short of the picture on the back wall.
	inline const FVector DustAt(-420.f, 0.f, 130.f);
	inline constexpr int DustMotes = 48;
}

// The mote picture, its additive particle material, the sprite emitter and its
// actor; false with Error when one of them cannot be made.
bool appPlaceFirstMapDust(UObject* Package, ULevel* Level, FString& Error);
