// The first map's door: a gate across the middle of the corridor between
// room A and room B that stands open (raised into the ceiling) when play
// begins. Shutting it takes the corridor out of the navigation mesh through
// the level's door switches; opening it puts the corridor back.
#pragma once

#include "core/Base/Strings.h"
#include "core/Math/Color.h"
#include "core/Math/Vector.h"

class AEBaseDoor;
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

// A shut door that NPCs and players may open, drawing and colliding with a box
// of HalfSize in Color (its mesh made in Package as Name), placed at At; it
// rises by Rise in MoveTime seconds to stand open. None with Error when the
// mesh fails or it finds no room.
AEBaseDoor* appPlaceRisingDoor(UObject* Package, ULevel* Level, const TCHAR* Name, const FVector& At, const FVector& HalfSize, FColor Color,
	FLOAT Rise, FLOAT MoveTime, FString& Error);

// Places the gate in Level: a door drawing and colliding with its own box
// mesh, open at begin play, applying the corridor's switches.
bool appPlaceFirstMapDoor(UObject* Package, ULevel* Level, FString& Error);

// Puts every door that begins play open into its open pose (Open) or back
// to where it was placed (!Open), so the navigation mesh is built with the
// doors as play begins with them.
void appPoseFirstMapDoorsForBuild(ULevel* Level, bool Open);

// Whether Level holds a door that begins play shut and that NPCs may open.
bool appHasShutNpcDoor(ULevel* Level);

// Begins the level's doors as play does (the corridor's gate rises open),
// for the tests that use a level without beginning its play.
void appBeginFirstMapDoors(ULevel* Level);
