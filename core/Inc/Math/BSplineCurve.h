// FBSplineCurve: a uniform B-spline over control points, evaluated at evenly spaced samples.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Math/Vector.h"

class FBSplineCurve
{
public:
	INT N = 0;          // number of control points minus one
	INT Order = 0;      // k
	TArray<INT> Knots;
	FLOAT Step = 0.f;
	TArray<FVector> Points;

	// InN + 1 control points of order InOrder, sampled at Samples evenly spaced parameters.
	void Init(INT InN, INT InOrder, const TArray<FVector>& InPoints, INT Samples);
	// The open uniform knot vector from 0 to N - Order + 2.
	void ComputeKnots();
	FLOAT Basis(INT I, INT K, FLOAT U) const;
	FVector Evaluate(FLOAT U) const;
	FVector EvaluateSample(INT Sample) const { return Evaluate(static_cast<FLOAT>(Sample) * Step); }
	void EvaluateSample(INT Sample, FVector& Out) const { Out = EvaluateSample(Sample); }
};
