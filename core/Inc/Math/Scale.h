// FScale: a scale with an optional shear, as world objects carry it.
#pragma once

#include "core/Math/Vector.h"

struct FScale
{
	FVector Scale = FVector(1.f, 1.f, 1.f);
	FLOAT ShearRate = 0.f;
	// 5 is the default code; nothing in the core interprets the others.
	BYTE ShearAxis = 5;

	FScale() = default;
	FScale(const FVector& InScale, FLOAT InShearRate, BYTE InShearAxis) : Scale(InScale), ShearRate(InShearRate), ShearAxis(InShearAxis) {}
};
