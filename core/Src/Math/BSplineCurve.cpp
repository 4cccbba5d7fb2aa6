// Uniform B-spline curves.
#include "core/Math/BSplineCurve.h"

void FBSplineCurve::Init(INT InN, INT InOrder, const TArray<FVector>& InPoints, INT Samples)
{
	// A curve needs an order of at least 1 and at most its N + 1 control points, and a point
	// for each of them; anything else (a stored order is not trusted) leaves an empty curve
	// that evaluates to zero.
	if (InN < 0 || InOrder < 1 || InOrder > InN + 1 || InPoints.Num() < InN + 1)
	{
		N = 0;
		Order = 0;
		Knots.Empty();
		Points.Empty();
		Step = 0.f;
		return;
	}
	N = InN;
	Order = InOrder;
	Points = InPoints;
	ComputeKnots();
	// One sample has no spacing.
	Step = Samples > 1 ? static_cast<FLOAT>(N - Order + 2) / static_cast<FLOAT>(Samples - 1) : 0.f;
}

void FBSplineCurve::ComputeKnots()
{
	Knots.Empty();
	for (INT i = 0; i <= N + Order; i++)
		Knots.AddItem(i < Order ? 0 : i > N ? N - Order + 2 : i - Order + 1);
}

FLOAT FBSplineCurve::Basis(INT I, INT K, FLOAT U) const
{
	if (I < 0 || K < 1 || I + K >= Knots.Num()) return 0.f;
	const FLOAT Ki = static_cast<FLOAT>(Knots(I)), Ki1 = static_cast<FLOAT>(Knots(I + 1));
	// The spans are half-open, but the last one also holds the curve's end, or
	// the curve would fall back to the origin there.
	if (K == 1) return (Ki <= U && (U < Ki1 || (U == Ki1 && Ki < Ki1 && Knots(I + 1) == Knots.Last()))) ? 1.f : 0.f;
	const FLOAT Kik1 = static_cast<FLOAT>(Knots(I + K - 1)), Kik = static_cast<FLOAT>(Knots(I + K));
	// The Cox-de Boor recursion with 0/0 taken as 0.
	FLOAT Result = 0.f;
	if (Kik1 != Ki) Result += Basis(I, K - 1, U) * (U - Ki) / (Kik1 - Ki);
	if (Kik != Ki1) Result += Basis(I + 1, K - 1, U) * (Kik - U) / (Kik - Ki1);
	return Result;
}

FVector FBSplineCurve::Evaluate(FLOAT U) const
{
	FVector Sum(0.f, 0.f, 0.f);
	if (Order < 1 || Knots.Num() == 0) return Sum;
	// A sample's step may round a little past the last knot; the curve ends there.
	const FLOAT End = static_cast<FLOAT>(Knots.Last());
	if (U > End) U = End;
	for (INT i = 0; i <= N && i < Points.Num(); i++)
		Sum += Points(i) * Basis(i, Order, U);
	return Sum;
}
