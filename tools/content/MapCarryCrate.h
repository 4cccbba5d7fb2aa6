// The first map's small crate, the one thing in it the player can pick up,
// carry and throw: it stands in room A behind the player start, out of the
// start's view and off the time demos' walk.
#pragma once

#include "core/Base/Strings.h"
#include "core/Math/Vector.h"

#include "MapLayout.h"

class UObject;
class ULevel;

namespace FirstMap
{
	inline constexpr FLOAT CarryCrateHalfSize = 12.f;
	inline const FVector CarryCrateAt(-200.f, -200.f, RoomAFloor + CarryCrateHalfSize);
}

// Places the pick-able crate; false with Error when its mesh fails or it finds no room.
bool appPlaceFirstMapCarryCrate(UObject* Package, ULevel* Level, FString& Error);
