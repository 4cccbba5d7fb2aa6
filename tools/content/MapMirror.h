// The first map's mirror: room A's wall on the -Y side, away from the view
// down the corridor, shows the room behind a player who turns to it, faintly
// tinted by its silvering.
#pragma once

#include "core/Base/Strings.h"

class UObject;
class ULevel;

namespace FirstMap
{
	// The silvering's share of what the mirror shows (of 255), and its grey.
	inline constexpr unsigned char MirrorOpacity = 40;
	inline constexpr unsigned char MirrorBrightness = 200;
}

// Gives room A's -Y wall the reflecting material; false with Error when the
// material cannot be made or the wall is not found.
bool appPlaceFirstMapMirror(UObject* Package, ULevel* Level, FString& Error);
