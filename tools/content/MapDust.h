// The first map's dust: motes that drift up and fade in the projector's beam
// by the back wall of room A, behind the player start, so that a player who
// turns round sees the moonlight's shaft hang in the air; and a sign that glows
// on the room's wall.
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
	// A glowing sign high on room A's -Y wall, to the left of the player start, drawn opaque and into the glow.
	inline const FVector GlowSignAt(-150.f, -509.f, 180.f);
	inline const FVector GlowSignHalfSize(40.f, 2.f, 12.f);
	inline constexpr unsigned char GlowSignHue = 85;
}

// The mote picture, its additive particle material, the sprite emitter and its
// actor; false with Error when one of them cannot be made.
bool appPlaceFirstMapDust(UObject* Package, ULevel* Level, FString& Error);
// The sign's picture, its glow material, its thin box and its static actor, which collides with nothing;
// false with Error when one of them cannot be made.
bool appPlaceFirstMapGlowSign(UObject* Package, ULevel* Level, FString& Error);
