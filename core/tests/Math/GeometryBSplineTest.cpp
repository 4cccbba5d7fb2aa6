#include "core/Math/BSplineCurve.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
	TArray<FVector> Line(INT Count)
	{
		TArray<FVector> Points;
		for (INT i = 0; i < Count; i++) Points.AddItem(FVector(static_cast<FLOAT>(i), static_cast<FLOAT>(i % 2), 0.f));
		return Points;
	}
}

TEST(GeometryBSpline, KnotsStepAndEnds)
{
	FBSplineCurve Curve;
	Curve.Init(4, 3, Line(5), 11);
	// n = 4, k = 3: knots 0 0 0 1 2 3 3 3, step (4 - 3 + 2) / 10.
	const INT Expected[] = { 0, 0, 0, 1, 2, 3, 3, 3 };
	ASSERT_EQ(Curve.Knots.Num(), 8);
	for (INT i = 0; i < 8; i++) EXPECT_EQ(Curve.Knots(i), Expected[i]) << i;
	EXPECT_FLOAT_EQ(Curve.Step, 0.3f);

	// An open uniform curve starts on its first point and ends on its last, the
	// last sample too although its step rounds past the last knot.
	const FVector Start = Curve.EvaluateSample(0);
	EXPECT_NEAR(Start.X, 0.f, 1e-6f);
	EXPECT_NEAR(Start.Y, 0.f, 1e-6f);
	for (const FVector& End : {Curve.Evaluate(3.f), Curve.EvaluateSample(10), Curve.Evaluate(3.5f)})
	{
		EXPECT_NEAR(End.X, 4.f, 1e-5f);
		EXPECT_NEAR(End.Y, 0.f, 1e-5f);
	}
	// Inside the range the basis functions sum to one.
	for (FLOAT U = 0.f; U < 3.f; U += 0.25f)
	{
		FLOAT Sum = 0.f;
		for (INT i = 0; i <= 4; i++) Sum += Curve.Basis(i, 3, U);
		EXPECT_NEAR(Sum, 1.f, 1e-5f) << U;
	}
	FVector Out;
	Curve.EvaluateSample(5, Out);
	EXPECT_EQ(Out, Curve.Evaluate(5 * Curve.Step));
	// X grows along the control points.
	EXPECT_GT(Curve.EvaluateSample(6).X, Curve.EvaluateSample(3).X);
}

TEST(GeometryBSpline, DegenerateInputsGiveZeroNotNaN)
{
	FBSplineCurve One;
	One.Init(4, 3, Line(5), 1); // one sample: no spacing
	EXPECT_EQ(One.Step, 0.f);
	EXPECT_TRUE(std::isfinite(One.EvaluateSample(3).X));

	FBSplineCurve TooFew;
	TooFew.Init(6, 3, Line(3), 10); // fewer points than the curve claims
	EXPECT_EQ(TooFew.Knots.Num(), 0);
	EXPECT_EQ(TooFew.EvaluateSample(4), FVector(0, 0, 0));

	FBSplineCurve NoOrder;
	NoOrder.Init(2, 0, Line(3), 10);
	EXPECT_EQ(NoOrder.Evaluate(0.5f), FVector(0, 0, 0));

	// An order above the point count has no knot span; a stored one must not build billions of knots.
	FBSplineCurve TooHigh;
	TooHigh.Init(2, 1 << 30, Line(3), 10);
	EXPECT_EQ(TooHigh.Knots.Num(), 0);
	EXPECT_EQ(TooHigh.Evaluate(0.5f), FVector(0, 0, 0));

	const FBSplineCurve Fresh;
	EXPECT_EQ(Fresh.N, 0);
	EXPECT_EQ(Fresh.Points.Num(), 0);
	EXPECT_EQ(Fresh.Evaluate(0.f), FVector(0, 0, 0));
}
