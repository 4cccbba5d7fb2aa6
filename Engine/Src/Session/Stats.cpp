/*
 * Tracks how long a nonzero value repeats across updates, and allocates its objects with the
 * core's allocator.
 */
#include "engine/Session/Stats.h"

#include "core/Base/Malloc.h"

INT FStats::Update(INT NewValue)
{
	if (NewValue != Value)
	{
		Counters[0] = 0;
		Run = 1;
		Value = NewValue;
	}
	// A change to 5 leaves Run at 2 and a repeat makes it 3, while a change to 0 leaves it at 1.
	if (Value != 0) ++Run;
	return Value;
}

void* FStats::operator new(SIZE_T Size)
{
	return appMalloc(Size, TEXT("FStats"));
}

void FStats::operator delete(void* Memory)
{
	appFree(Memory);
}
