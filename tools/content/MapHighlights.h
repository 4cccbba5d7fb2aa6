// The first map's highlights: room B's lamp gives the surfaces it lights a
// highlight, and room B's reflecting crate, whose casing is metal, shows one
// where the lamp's reflection reaches the eye.
#pragma once

#include "core/Base/Strings.h"

class UObject;
class ULevel;

namespace FirstMap
{
	// How bright the casing's highlight is, and how tight (a level of 255 is the sharpest).
	inline constexpr unsigned char CasingSpecularBrightness = 160;
	inline constexpr unsigned char CasingSpecularExponent = 40;
	// How bright room B's lamp comes into the casing's lit pass (the casing's own diffuse brightness).
	inline constexpr unsigned char RoomBLampDiffuseBrightness = 16;
}

// Call after the lights and the reflections are made; false with Error when room B's lamp or the
// crate's casing is missing.
bool appMakeFirstMapHighlights(UObject* Package, ULevel* Level, FString& Error);
