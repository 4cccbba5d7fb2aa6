// The first map's pane of glass and med kit: a pane standing in room A's back
// corner that a shot breaks once, its clear look going crazed, and a first-aid
// box on room A's +Y wall whose use takes its items out one at a time, each
// healing once.
#pragma once

#include "MapLayout.h"

#include "core/Base/Strings.h"
#include "core/Math/Vector.h"

class UObject;
class ULevel;

namespace FirstMap
{
	// The pane stands by room A's back wall behind the start, turned to span
	// along Y, past the sentry's beat at x = -420 and out of the views the
	// start and the projector give.
	inline const FVector GlassPaneHalfSize(40.f, 2.f, 56.f);
	inline const FVector GlassPaneAt(-490.f, 380.f, RoomAFloor + 56.f);
	inline constexpr int GlassPaneYaw = 16384;
	// What a thrown thing must beat to break it; one shot's worth of hit points.
	inline constexpr int GlassPaneBreakSpeed = 400;
	inline constexpr int GlassPaneHitPoints = 1;
	// The box hangs at chest height on the +Y wall behind the start; its front
	// (its X axis) faces into the room.
	inline const FVector MedKitHalfSize(5.f, 16.f, 12.f);
	inline const FVector MedKitAt(-470.f, StepX - 5.f, RoomAFloor + 110.f);
	inline constexpr int MedKitYaw = -16384;
	inline constexpr int MedKitItems = 2;
	inline constexpr int MedKitHeal = 25;
}

// The pane and the box with its use; false with Error when one of them cannot be made.
bool appPlaceFirstMapGlassAndMedKit(UObject* Package, ULevel* Level, FString& Error);
