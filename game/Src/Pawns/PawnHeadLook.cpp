// The character's head turned toward a direction: the turn relative to a
// reference direction, held inside yaw and pitch limits, handed to the head
// bone's fading rotation controller so that it blends in and back out.
#include "game/Pawns/EPawn.h"

#include "core/Base/SafeArith.h"
#include "core/Math/MathFunctions.h"

#include <cmath>

namespace
{
	constexpr DOUBLE UnitsPerDegree = 65536.0 / 360.0;
	constexpr DOUBLE HeadRadToDeg = 57.29577951308232;
	// The head reaches its turn in about a quarter of a second and lets go as fast.
	constexpr FLOAT HeadLookRate = 4.f;

}

void AEPawn::TurnHeadToward(const FVector& Wanted, const FVector& Reference, FLOAT YawMin, FLOAT YawMax, FLOAT PitchMin, FLOAT PitchMax)
{
	const FVector W = Wanted.SafeNormal(), R = Reference.SafeNormal();
	if (W.IsZero() || R.IsZero()) return;
	// Yaw about the vertical, from the reference's heading to the wanted one, in -180..180.
	DOUBLE Yaw = (std::atan2(static_cast<DOUBLE>(W.Y), static_cast<DOUBLE>(W.X)) - std::atan2(static_cast<DOUBLE>(R.Y), static_cast<DOUBLE>(R.X))) * HeadRadToDeg;
	while (Yaw > 180.0) Yaw -= 360.0;
	while (Yaw < -180.0) Yaw += 360.0;
	const auto Elevation = [](const FVector& V)
	{ return std::atan2(static_cast<DOUBLE>(V.Z), std::sqrt(static_cast<DOUBLE>(V.X) * V.X + static_cast<DOUBLE>(V.Y) * V.Y)) * HeadRadToDeg; };
	const DOUBLE Pitch = Elevation(W) - Elevation(R);
	HeadLookTurn = FRotator(appTruncToInt(appClamp(static_cast<FLOAT>(Pitch), PitchMin, PitchMax) * UnitsPerDegree), appTruncToInt(appClamp(static_cast<FLOAT>(Yaw), YawMin, YawMax) * UnitsPerDegree), 0);
	SetBoneRotation(HeadBone, HeadLookTurn, HeadLookRate, HeadLookRate, 0.f);
}
