// The character's head turned toward a direction: the turn relative to a
// reference direction, held inside yaw and pitch limits, handed to the head
// bone's fading rotation controller so that it blends in and back out at the
// pawn's look rates; the head-look limb requests of the player's gestures.
#include "game/Pawns/EPawn.h"

#include "core/Base/SafeArith.h"
#include "core/Math/MathFunctions.h"

#include <cmath>

namespace
{
	constexpr DOUBLE UnitsPerDegree = 65536.0 / 360.0;
	constexpr DOUBLE HeadRadToDeg = 57.29577951308232;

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
	SetBoneRotation(HeadBone, HeadLookTurn, LookRateIn, LookRateOut, 0.f);
}

UBOOL AEPawn::RequestLimbIK(BYTE Type, const FVector& Direction, const FVector& Facing, FLOAT YawMin, FLOAT YawMax, FLOAT PitchMin, FLOAT PitchMax)
{
	static constexpr DWORD LimbOfType[] = {1, 4, 1, 512};
	if (Type >= 4 || !GetSkelInstance()) return 0;
	// The IK kit has no limb solve of its own yet: every head-look limb turns the head bone.
	LastLimbRequest = LimbOfType[Type];
	TurnHeadToward(Direction, Facing, YawMin, YawMax, PitchMin, PitchMax);
	return 1;
}

void AEPawn::SetLookRates(FLOAT RateIn, FLOAT RateOut)
{
	if (!GetSkelInstance()) return;
	LookRateIn = RateIn;
	LookRateOut = RateOut;
}
