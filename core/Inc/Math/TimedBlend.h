// FTimedBlend: a float that moves linearly from From to To while Time runs from 0 to Duration
// (fades such as wetness).
#pragma once

#include "core/Base/CoreTypes.h"

struct FTimedBlend
{
	FLOAT From = 0.f, To = 0.f, Duration = 0.f, Time = 0.f;

	// A zero Duration becomes 1e-8 so that it can divide; Time starts at -Delay.
	void Init(FLOAT InFrom, FLOAT InTo, FLOAT InDuration, FLOAT Delay);
	FLOAT GetValue() const;
	FLOAT Advance(FLOAT Delta) { Time += Delta; return GetValue(); }
};
