// The first map's lift: a platform in room A's corner at -X, +Y that a pawn
// steps on and rides up, and that sinks back once nobody stands on it.
#pragma once

#include "MapLayout.h"

#include "core/Base/Strings.h"

class UObject;
class ULevel;

namespace FirstMap
{
	// The platform's half size and its centre at rest on room A's floor.
	inline const FVector LiftHalfSize(64.f, 64.f, 8.f);
	inline const FVector LiftAt(-384.f, 384.f, RoomAFloor + 8.f);
	// How far it rises, and the seconds it takes up or down.
	inline constexpr FLOAT LiftRise = 96.f;
	inline constexpr FLOAT LiftMoveTime = 2.f;
	inline constexpr const TCHAR* LiftClass = TEXT("GHMover");
}

// Places the lift in Level: the game's mover class with a box mesh of its
// own, key 0 where it rests and key 1 risen; false with Error when it can't.
bool appPlaceFirstMapLift(UObject* Package, ULevel* Level, FString& Error);
