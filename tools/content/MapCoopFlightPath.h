// The helicopter's flight over room B in the co-operative map: a cinematic
// path through five control points above the room's far end, a hover at its
// middle keyframe, facing along its way, telling the patterns it takes off.
#pragma once

#include "MapCoopDevices.h"

#include "core/Base/Strings.h"

class UObject;
class ULevel;

namespace FirstMap
{
	inline const TCHAR* const FlightPathName = TEXT("HelicopterFlight");
	inline constexpr INT FlightControlPoints = 5;
	inline constexpr INT FlightSamples = 9;
	inline constexpr FLOAT FlightSpeed = 150.f;
	// The hover at the middle keyframe, in seconds.
	inline constexpr FLOAT FlightHover = 1.5f;
	inline const TCHAR* const FlightPattern = TEXT("HelicopterFlight");
	inline const TCHAR* const FlightLabel = TEXT("TakeOff");
	// The path's control points: from over the helicopter round room B's far end and back over the car.
	inline const FVector FlightPoints[FlightControlPoints] = {
		HelicopterAt + FVector(0.f, 0.f, 60.f),
		HelicopterAt + FVector(-200.f, -150.f, 100.f),
		HelicopterAt + FVector(-350.f, -450.f, 100.f),
		HelicopterAt + FVector(-150.f, -600.f, 80.f),
		CarAt + FVector(0.f, 0.f, 300.f),
	};
}

// Makes the flight path in the map's package (kept with the map under its
// name); false with Error when it cannot be made.
bool appPlaceCoopMapFlightPath(UObject* Package, ULevel* Level, FString& Error);
