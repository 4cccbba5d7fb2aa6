// The first map's reflections: room B's crate is cased in metal panels that
// reflect a small cube map of the rooms' own walls, floor and ceiling, and a
// pane of glass on room B's far wall lets the bricks show through it under
// the same reflection.
#pragma once

#include "MapLayout.h"

#include "core/Base/Strings.h"

class UObject;
class ULevel;

namespace FirstMap
{
	// The crate of the layout that reflects: the one in room B.
	inline constexpr INT ReflectingCrate = 3;
	// Texels along a side of each cube face: the reflection is blurred by the bevel of a crate's faces anyway.
	inline constexpr INT ReflectionFaceSize = 16;
	inline constexpr unsigned char ReflectionBrightness = 120;
	// The pane: thin, a pawn's height, standing out from the far wall off the
	// corridor's line (the start views look down the corridor at the wall's middle).
	inline const FVector GlassHalfSize(2.f, 64.f, 80.f);
	inline const FVector GlassAt(RoomBEndX - 6.f, -380.f, RoomBFloor + 140.f);
	inline constexpr unsigned char GlassAlpha = 96;
}

// Gives the reflecting crate its own mesh of the reflecting material and
// places the glass pane; false with Error when the crate is missing or a part
// could not be made.
bool appMakeFirstMapReflections(UObject* Package, ULevel* Level, FString& Error);
