// The small steps the camera's rotation and placement share: signed 16-bit
// angles, clamps, and moves toward a goal by at most a step.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Math/Vector.h"

namespace CameraSteps
{
	inline INT Short(INT Value) { return static_cast<SWORD>(Value & 0xFFFF); }
	inline FLOAT Clamp(FLOAT V, FLOAT Lo, FLOAT Hi) { return V < Lo ? Lo : (V > Hi ? Hi : V); }
	inline FLOAT Min(FLOAT A, FLOAT B) { return A < B ? A : B; }
	inline FLOAT Max(FLOAT A, FLOAT B) { return A > B ? A : B; }
	// A step of no size (or no time) leaves the value where it is.
	inline FLOAT StepFloat(FLOAT Value, FLOAT Goal, FLOAT Step)
	{
		if (!(Step > 0.f)) return Value;
		if (Value < Goal) return Goal - Value > Step ? Value + Step : Goal;
		return Value - Goal > Step ? Value - Step : Goal;
	}
	inline INT StepInt(INT Value, INT Goal, INT Step)
	{
		if (Step < 0) Step = 0;
		if (Value < Goal) return static_cast<DOUBLE>(Goal) - Value > Step ? Value + Step : Goal;
		return static_cast<DOUBLE>(Value) - Goal > Step ? Value - Step : Goal;
	}
	// From moved toward To by Distance along the straight line, stopping at To.
	inline FVector Toward(const FVector& From, const FVector& To, FLOAT Distance)
	{
		const FVector D = To - From;
		const FLOAT Size = D.Size();
		if (Size <= Distance) return To;
		return From + D * (Distance / Size);
	}
}
