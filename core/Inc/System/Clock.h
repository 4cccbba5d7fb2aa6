// Clocks and time: seconds, the game clock, sleeping and the system date.
#pragma once

#include "core/Base/CoreTypes.h"

DOUBLE appSeconds();
DOUBLE appGameSeconds();
typedef DWORD (*FMillisecondClock)();
void appSetTimeFunction(FMillisecondClock Clock);
void appRestoreTimeFunction();
DOUBLE appHighResSeconds();
void appSleep(FLOAT Seconds);
void appSystemTime(INT& Year, INT& Month, INT& DayOfWeek, INT& Day, INT& Hour, INT& Min, INT& Sec, INT& MSec);
// Elapsed milliseconds between two readings of a wrapping 32-bit clock.
inline DWORD appClockDelta(DWORD Now, DWORD Last) { return Now - Last; }
// CPUSPEED= in MHz overrides the measured cycle length.
DOUBLE appSecondsPerCycleForSpeed(DOUBLE MHz);
