/*
 * Turns a point of interest into a body twist and eases the current twist toward it. WantedTwist
 * gives the goal, and StepTwist is fed its own last result on each update.
 */
#include "ai/Skills/LookAround.h"
#include "core/Math/MathFunctions.h"

#include <cmath>

FTwist WantedTwist(const FVector& Location, const FVector& FocusPoint, const FVector& Target, const FVector& FacingRight)
{
	FTwist W;
	if (FocusPoint.IsZero())
		return W;
	const FVector ToFocus = FVector(FocusPoint.X - Location.X, FocusPoint.Y - Location.Y, 0.f).SafeNormal();
	const FVector ToTarget = FVector(Target.X - Location.X, Target.Y - Location.Y, 0.f).SafeNormal();
	if (ToFocus.IsZero() || ToTarget.IsZero())
		return W;
	const FLOAT Cos = appClamp(ToFocus | ToTarget, -1.f, 1.f);
	const FLOAT HalfPi = 1.57079632679f;
	// The body takes 60 percent of the angle: 90 degrees gives 54 and an Alpha of 0.6, while 180
	// gives 108, capped at 90, an Alpha of 1.
	const FLOAT Angle = Min(0.6f * std::acos(Cos), HalfPi);
	W.Alpha = Angle / HalfPi;
	W.bRight = (ToFocus | FacingRight) > 0.f;
	return W;
}

FTwist StepTwist(const FTwist& Current, const FTwist& Wanted, FLOAT DeltaSeconds)
{
	// Below a hundredth the body faces straight and keeps the side it had.
	FTwist Goal = Wanted;
	if (Goal.Alpha < 0.01f)
	{
		Goal.Alpha = 0.f;
		Goal.bRight = Current.bRight;
	}
	Goal.Alpha = Min(Goal.Alpha, 0.6f);
	// Signed, so a change of side passes through facing straight.
	const FLOAT From = Current.bRight ? Current.Alpha : -Current.Alpha;
	const FLOAT To = Goal.bRight ? Goal.Alpha : -Goal.Alpha;
	const FLOAT Diff = To - From;
	// Speed falls with the remaining difference, but the floor of 0.2 lets the twist arrive. From
	// 0.3 left to 0.3 right, a 0.1 second step moves 0.15.
	const FLOAT MaxStep = appClamp(5.f * Abs(Diff), 0.2f, 1.5f) * DeltaSeconds;
	const FLOAT Next = Abs(Diff) <= MaxStep ? To : From + (Diff > 0.f ? MaxStep : -MaxStep);
	FTwist Out;
	Out.Alpha = Min(Abs(Next), 0.6f);
	Out.bRight = Next > 0.f || (Next == 0.f && Goal.bRight);
	return Out;
}
