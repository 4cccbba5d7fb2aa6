// The level's chain of pawn entries whose light-based visibility is costly:
// the level information refreshes a few of them per tick, from a cursor
// that it keeps, so over successive ticks every eligible entry has its turn.
#pragma once

#include "core/Base/CoreTypes.h"

class AActor;

// Bit 0 of FPawnVisibilityEntry::Flags: the entry is passed over.
enum { PAWNVIS_Excluded = 0x1 };

struct FPawnVisibilityEntry
{
	AActor* Actor = nullptr;
	DWORD Flags = 0;
	FPawnVisibilityEntry* Next = nullptr;
};

// One turn of the rotation: from Cursor (the head when it is none), asks
// eligible entries' actors for their visibility until one answers 0 or more,
// an entry without an actor is met or the chain ends. A chain that loops back
// on itself is walked at most MaxSteps entries a turn.
void appUpdateNextPawnVisibility(FPawnVisibilityEntry*& Cursor, FPawnVisibilityEntry* Head, INT MaxSteps = 4096);
