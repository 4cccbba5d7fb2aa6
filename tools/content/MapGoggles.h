// The first map's goggles: a pair lying on room A's floor near the med kit,
// with two vision modes that ride with them, taken up by the player through
// a pick-up and worn from then on. The solo map alone has them; the
// co-operative map leaves them out, so its two players start alike.
#pragma once

#include "MapLayout.h"

#include "core/Base/Strings.h"
#include "core/Math/Vector.h"

class UObject;
class ULevel;

#define NIGHT_VISION_CLASS TEXT("GHNightVision")
#define THERMAL_VISION_CLASS TEXT("GHThermalVision")

namespace FirstMap
{
	// On the floor by the +Y wall, between the computer and the crate, out of reach of both.
	inline const FVector GogglesHalfSize(6.f, 10.f, 3.f);
	inline const FVector GogglesAt(-100.f, StepX - 40.f, RoomAFloor + 3.f);
	// The pick-up reaches this far beyond the goggles.
	inline constexpr FLOAT GogglesUseMargin = 30.f;
}

// The goggles, their pick-up and their modes (night vision first); false with
// Error when one of them cannot be made.
bool appPlaceFirstMapGoggles(UObject* Package, ULevel* Level, FString& Error);
