/*
 * Moves a value up to a target or down to zero over time, timed by the gap between successive
 * calls.
 */
#include "audio/MusicLinkRamp.h"

void FMusicLinkRamp::Request(FLOAT& Value, FLOAT Target, UBOOL On, DOUBLE Now, FLOAT RiseTime, FLOAT FallTime)
{
	const UBOOL WasOn = LastOn;
	const DOUBLE Elapsed = Now - LastTime;
	LastOn = On ? 1 : 0;
	LastTime = Now;
	// A switch only sets the direction; Value starts moving on the next call, from where it
	// stands, so a reversal mid-ramp doesn't jump.
	if (On && !WasOn)
	{
		Mode = RAMP_Rise;
		Duration = RiseTime;
		if (Value < 0.f) Value = 0.f;
		return;
	}
	if (!On && WasOn)
	{
		Mode = RAMP_Fall;
		Duration = FallTime;
		if (Value > 1.f) Value = 1.f;
		return;
	}
	// A ramp without a duration is over at once.
	const FLOAT Step = Duration > 0.f ? static_cast<FLOAT>(Elapsed / Duration) : 2.f;
	switch (Mode)
	{
	case RAMP_Rise:
		Value += Step;
		if (Value > Target) Mode = RAMP_None, Value = Target;
		break;
	case RAMP_Fall:
		Value -= Step;
		if (Value < 0.f) Mode = RAMP_None, Value = 0.f;
		break;
	case RAMP_None:
		Value = Target;
		break;
	}
}
