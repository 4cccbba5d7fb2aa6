// The first map's sentry: an NPC in room A keeping watch between two posts
// along the room's west wall, off the crates and the player's start, driven
// by a sentry pattern that walks it from post to post and sends it to look
// where a noise or a sighting happened.
#pragma once

#include "MapLayout.h"

#include "core/Base/Strings.h"

class ULevel;

namespace FirstMap
{
	inline const FVector SentryPostA(-420.f, -400.f, RoomAFloor + 84.f);
	inline const FVector SentryPostB(-420.f, 400.f, RoomAFloor + 84.f);
	// Facing its first walk, north along the wall.
	inline constexpr INT SentryYaw = 16384;
}

// Places the sentry, its controller and its pattern; false with Error when one finds no room.
bool appPlaceFirstMapSentry(ULevel* Level, FString& Error);
