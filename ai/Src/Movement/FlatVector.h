#pragma once
// Movement on the floor compares places by their ground position only.
#include "core/Math/Vector.h"

inline FVector FlatXY(const FVector& V)
{
	return FVector(V.X, V.Y, 0.f);
}
