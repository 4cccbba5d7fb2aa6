// The rotation settings an actor points to: how fast it turns, toward what,
// and how (rotations in units of 65536 per full turn).
#pragma once

#include "core/Math/Rotator.h"

struct FRotationParams
{
	enum EFlags : DWORD
	{
		// Keep turning one way by the rate (with ToDesired: until the desired angle).
		FixedDirection = 0x1,
		// Turn the shorter way toward DesiredRotation and stop there.
		ToDesired = 0x2,
	};
	// Units per second for pitch, yaw and roll.
	FRotator RotationRate;
	FRotator DesiredRotation;
	DWORD Flags = 0;

	UBOOL HasFlag(DWORD Bit) const { return (Flags & Bit) != 0; }
};
