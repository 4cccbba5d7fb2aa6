// Under a low ceiling a grenade is thrown flatter: the flight time comes down
// a quarter second at a time until the arc's top can be seen from the hand.
#include "ai/Goals/GrenadeThrow.h"

#include <algorithm>
#include <cmath>

namespace
{
	constexpr FLOAT FlightTimeStep = 0.25f;
	constexpr FLOAT GravityShare = 0.25f;
}

FVector appThrowVelocityFor(const FVector& Start, const FVector& Target, FLOAT Time, const FVector& Gravity)
{
	if (Time <= 0.f) return FVector(0.f, 0.f, 0.f);
	return (Target - Start) * (1.f / Time) - Gravity * (Time * GravityShare);
}

UBOOL appChooseThrowArc(const FVector& ThrowPoint, const FVector& Target, FLOAT Time, const FVector& Gravity, FLOAT GravityZ,
	const std::function<UBOOL(const FVector& Apex, const FVector& ThrowPoint)>& ApexClear, FThrowArc& Out)
{
	FLOAT T = Time > 0.f ? Time : ThrowDefaultFlightTime;
	// Counted in steps, so the times tried are exact quarters whatever the start.
	for (; T >= FlightTimeStep - 1e-4f; T -= FlightTimeStep)
	{
		const FVector V = appThrowVelocityFor(ThrowPoint, Target, T, Gravity);
		FVector Apex = ThrowPoint;
		// Without a downward gravity there is no top to the arc but the throw point.
		if (GravityZ < 0.f)
		{
			const FLOAT Rise = -V.Z * V.Z / GravityZ;
			const FLOAT Root = std::sqrt(std::max(0.f, V.Z * V.Z - 2.f * Rise * GravityZ)) - V.Z;
			const FLOAT ToApex = std::fabs(Root / GravityZ);
			Apex = ThrowPoint + FVector(V.X, V.Y, 0.f) * ToApex + FVector(0.f, 0.f, Rise);
		}
		if (!ApexClear(Apex, ThrowPoint)) continue;
		Out.Time = T;
		Out.Velocity = V;
		Out.Apex = Apex;
		return 1;
	}
	return 0;
}
