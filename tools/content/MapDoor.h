// The first map's door: a gate across the middle of the corridor between
// room A and room B that stands open (raised into the ceiling) when play
// begins. Shutting it takes the corridor out of the navigation mesh through
// the level's door switches; opening it puts the corridor back.
#pragma once

#include "core/Base/Strings.h"
#include "core/Math/Vector.h"

class UObject;
class ULevel;

namespace FirstMap
{
	// The gate's centre when shut, and its half size: it fills the corridor
	// but for a unit at each wall and at the floor.
	inline const FVector CorridorGate(768.f, 0.f, 35.f);
	inline const FVector CorridorGateHalfSize(8.f, 126.f, 118.f);
	// Seconds the gate takes to rise or come down.
	inline constexpr FLOAT CorridorGateMoveTime = 2.f;
}

// Places the gate in Level: a door drawing and colliding with its own box
// mesh, open at begin play, applying the corridor's switches.
bool appPlaceFirstMapDoor(UObject* Package, ULevel* Level, FString& Error);

// Puts every door that begins play open into its open pose (Open) or back
// to where it was placed (!Open), so the navigation mesh is built with the
// doors as play begins with them.
void appPoseFirstMapDoorsForBuild(ULevel* Level, bool Open);

// Begins the level's doors as play does (the corridor's gate rises open),
// for the tests that use a level without beginning its play.
void appBeginFirstMapDoors(ULevel* Level);
