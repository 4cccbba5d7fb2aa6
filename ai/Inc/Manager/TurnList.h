// A queue of objects waiting for one expensive job per frame: the first holds
// the turn, the others wait in the order they asked. A holder that does not
// keep its turn, or a waiter that stops asking, falls out at the next prune.
#pragma once

#include "core/Base/DynamicArray.h"

class UObject;

struct FTurnEntry
{
	UObject* Object = nullptr;
	// The low half of the frame counter the entry was last stamped with.
	INT Frame = 0;
};

class FTurnList
{
public:
	UBOOL TakeTurn(UObject* Object, INT CurrentFrame, UBOOL bKeep);
	// Only keeps Object's place in the queue.
	void Stamp(UObject* Object, INT CurrentFrame);
	// Drops every entry not stamped with CurrentFrame (low 32 bits on both sides,
	// so the lists keep working once the 64-bit counter passes 2^31).
	void Prune(INT CurrentFrame);
	void Forget(const UObject* Object);
	INT Num() const { return Entries.Num(); }
	UObject* Holder() const { return Entries.Num() ? Entries(0).Object : nullptr; }

private:
	INT Find(const UObject* Object) const;
	TArray<FTurnEntry> Entries;
	// Where the next search starts: only a guess, the entry after the last found.
	mutable INT NextFind = 0;
};
