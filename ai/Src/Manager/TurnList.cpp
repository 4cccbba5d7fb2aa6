#include "ai/Manager/TurnList.h"

INT FTurnList::Find(const UObject* Object) const
{
	// The waiters ask in the same order every frame, so the entry after the
	// last one found is nearly always the one asked for: looking there first
	// keeps a frame of asks linear in the waiters. Entries are unique, so where
	// the search starts never changes what it finds.
	const INT Count = Entries.Num();
	const INT Start = NextFind < Count ? NextFind : 0;
	for (INT Step = 0; Step < Count; ++Step)
	{
		const INT i = Start + Step < Count ? Start + Step : Start + Step - Count;
		if (Entries(i).Object != Object) continue;
		NextFind = i + 1;
		return i;
	}
	return INDEX_NONE;
}

UBOOL FTurnList::TakeTurn(UObject* Object, INT CurrentFrame, UBOOL bKeep)
{
	if (Entries.Num() == 0)
	{
		// Stamped with the frame before: the holder drops out at this frame's prune
		// unless it keeps the turn, so the next waiter gets the following frame.
		Entries.AddItem({Object, static_cast<INT>(static_cast<DWORD>(CurrentFrame) - 1u)});
		return 1;
	}
	if (Entries(0).Object == Object)
	{
		if (bKeep) Entries(0).Frame = CurrentFrame;
		return 1;
	}
	Stamp(Object, CurrentFrame);
	return 0;
}

void FTurnList::Stamp(UObject* Object, INT CurrentFrame)
{
	const INT At = Find(Object);
	if (At != INDEX_NONE)
		Entries(At).Frame = CurrentFrame;
	else
		Entries.AddItem({Object, CurrentFrame});
}

void FTurnList::Prune(INT CurrentFrame)
{
	// One pass that closes the gaps: removing one by one moves the tail once per gap.
	INT Kept = 0;
	for (INT i = 0; i < Entries.Num(); ++i)
		if (Entries(i).Frame == CurrentFrame) Entries(Kept++) = Entries(i);
	if (Kept < Entries.Num()) Entries.Remove(Kept, Entries.Num() - Kept);
	NextFind = 0;
}

void FTurnList::Forget(const UObject* Object)
{
	const INT At = Find(Object);
	if (At != INDEX_NONE) Entries.Remove(At);
}
