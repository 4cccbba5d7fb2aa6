// GMath: the read-only math tables, built before any other static initialiser runs.
#pragma once

#include "core/Math/Coords.h"
#include "core/Math/Scale.h"
#include "core/Base/SafeArith.h"

class FGlobalMath
{
public:
	enum { ANGLE_SHIFT = 2, NUM_ANGLES = 16384, ANGLE_MASK = NUM_ANGLES - 1 };

	const FVector WorldLow;
	const FVector WorldHigh;
	const FCoords IdentityCoords;
	const FScale DefaultScale;
	const FCoords CameraCoords;
	FLOAT SineTable[NUM_ANGLES];

	FGlobalMath();
	FGlobalMath(const FGlobalMath&) = delete;
	FGlobalMath& operator=(const FGlobalMath&) = delete;

	// Sine and cosine of an angle in rotator units (65536 per turn); any angle wraps.
	FLOAT SinTab(INT Angle) const { return SineTable[(Angle >> ANGLE_SHIFT) & ANGLE_MASK]; }
	FLOAT CosTab(INT Angle) const { return SineTable[(appWrapAdd(Angle, 16384) >> ANGLE_SHIFT) & ANGLE_MASK]; }
};

extern const FGlobalMath GMath;
