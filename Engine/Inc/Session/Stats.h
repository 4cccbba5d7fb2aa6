// The engine's statistics record: a counter block whose update operation
// restarts the counting whenever the watched value changes.
#pragma once

#include "core/Base/CoreTypes.h"

struct FStats
{
	enum { NUM_COUNTERS = 8 };
	INT Counters[NUM_COUNTERS] = {};
	INT Value = 0;
	// How many updates have seen the current value (1 after a change).
	INT Run = 1;

	// Stores a changed value and restarts the run; counts the run while the value is not zero.
	INT Update(INT NewValue);

	static void* operator new(SIZE_T Size);
	static void operator delete(void* Memory);
};
