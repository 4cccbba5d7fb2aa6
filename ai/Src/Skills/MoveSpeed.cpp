/*
 * Moves an NPC's speed fraction toward a target picked by move kind and combat state, at a rate
 * per second picked the same way. Speed and Ramp belong to the caller and carry over between
 * calls. PaceForMoveSpeed separately turns a fraction into a pace.
 */
#include "ai/Skills/MoveSpeed.h"
#include "core/Math/MathFunctions.h"

#include <cmath>

FLOAT PawnDefaultMoveSpeed(INT Kind)
{
	return Kind == 4 || Kind == 6 || Kind == 14 ? 1.f : 0.f;
}

FLOAT PaceForMoveSpeed(FLOAT Fraction, FLOAT WalkSpeed, FLOAT RunSpeed)
{
	const FLOAT F = appClamp(Fraction, 0.f, 1.f);
	const FLOAT Pace = (1.f - F) * WalkSpeed + F * RunSpeed;
	// The blend loses up to a tenth at mid-range: walk 100, run 300 and fraction 0.5 give 200 *
	// 0.9 = 180.
	return Pace * (0.9f + 0.1f * appClamp(2.f * std::fabs(F - 0.5f), 0.f, 1.f));
}

void StepMoveSpeed(FLOAT& Speed, FLOAT& Ramp, const FMoveSpeedAsk& Ask, FLOAT DeltaSeconds)
{
	if (Ask.bLock)
		return;
	FLOAT Wanted, Rate;
	const INT K = Ask.Kind;
	if (K == 8)
	{
		Wanted = 1.f;
		Rate = 1.5f;
	}
	else if (K == 13)
	{
		Wanted = Ask.PawnSpeed;
		Rate = Ask.PawnRate;
	}
	else if (Ask.bCombat)
	{
		if (K != 7)
			return;
		Wanted = 1.f;
		Rate = 2.f;
	}
	else
	{
		if (K == 2 && Ask.SpeedValue >= 0.f)
			Wanted = Ask.SpeedValue;
		else if (K == 4 || K == 11)
			Wanted = Ask.SearchSpeed;
		else
			Wanted = Ask.PawnDefault;
		if (K == 2)
			Rate = Ask.bHasPartner ? 0.75f : 2.5f;
		else if (K == 14)
			Rate = 0.75f;
		else if (K == 5 || K == 6)
			Rate = 0.2f;
		else if (K == 11)
			Rate = Ask.SearchAccel;
		else
			Rate = 1.f;
		if (K >= 2 && K <= 6 && !Ask.bNoRamp)
		{
			Ramp = Min(1.f, Ramp + Rate * DeltaSeconds);
			Wanted = (0.1f * Ask.Noise + Wanted) * Ramp;
		}
		// The override replaces the ramped target, though Ramp has already advanced.
		if (Ask.bOverride)
			Wanted = Ask.PatternSpeed;
	}
	const FLOAT Step = Rate * DeltaSeconds;
	if (Speed < Wanted)
		Speed = Min(Speed + Step, Wanted);
	else
		Speed = Max(Speed - Step, Wanted);
	Speed = appClamp(Speed, 0.f, 1.f);
}
