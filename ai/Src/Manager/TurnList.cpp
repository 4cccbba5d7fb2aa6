#include "ai/Manager/TurnList.h"

INT FTurnList::Find(const UObject* Object) const
{
	for (INT i = 0; i < Entries.Num(); ++i)
		if (Entries(i).Object == Object) return i;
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
	for (INT i = 0; i < Entries.Num();)
		if (Entries(i).Frame != CurrentFrame)
			Entries.Remove(i);
		else
			++i;
}

void FTurnList::Forget(const UObject* Object)
{
	const INT At = Find(Object);
	if (At != INDEX_NONE) Entries.Remove(At);
}
