// The arc of an NPC's throw: the launch velocity that lands a thrown object
// at a point after a given flight time, and the flight time to use so that
// the arc's top stays below whatever is overhead.
#pragma once

#include "core/Math/Vector.h"

#include <functional>

// The flight time a throw that names none is given, in seconds.
inline constexpr FLOAT ThrowDefaultFlightTime = 2.f;

// Per component (Target - Start) / Time - Time * Gravity / 4: the thrown
// object's own flight takes a quarter of the gravity it is given per second.
FVector appThrowVelocityFor(const FVector& Start, const FVector& Target, FLOAT Time, const FVector& Gravity);

struct FThrowArc
{
	FLOAT Time = 0.f;
	FVector Velocity{0.f, 0.f, 0.f};
	FVector Apex{0.f, 0.f, 0.f};
};

// Tries flight times from Time (0 means 2 s) down in quarter seconds until
// the line from the arc's top back to ThrowPoint is clear (ApexClear); false
// when even a quarter second is blocked. GravityZ is the vertical gravity the
// arc's top is worked out with.
UBOOL appChooseThrowArc(const FVector& ThrowPoint, const FVector& Target, FLOAT Time, const FVector& Gravity, FLOAT GravityZ,
	const std::function<UBOOL(const FVector& Apex, const FVector& ThrowPoint)>& ApexClear, FThrowArc& Out);
