// The surround rigs' music link: a value that rises towards its target when
// the link is switched on and falls to 0 when it is switched off, over the
// portal's fade times. One ramp state serves every rig; each rig keeps its value.
#pragma once

#include "core/Base/CoreTypes.h"

class FMusicLinkRamp
{
public:
	// Asks for Target with the link On at time Now (seconds); RiseTime and
	// FallTime are the portal's first-side fade-in and fade-out times.
	void Request(FLOAT& Value, FLOAT Target, UBOOL On, DOUBLE Now, FLOAT RiseTime, FLOAT FallTime);
	UBOOL IsRunning() const { return Mode != RAMP_None; }

private:
	enum EMode
	{
		RAMP_None,
		RAMP_Rise,
		RAMP_Fall,
	};
	EMode Mode = RAMP_None;
	FLOAT Duration = 0.f;
	UBOOL LastOn = 0;
	DOUBLE LastTime = 0.0;
};
