/*
 * Walks a linked list of pawn visibility entries a few at a time, keeping its place in a cursor so
 * that the next call resumes there.
 */
#include "engine/Level/PawnVisibilityChain.h"

#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"

void appUpdateNextPawnVisibility(FPawnVisibilityEntry*& Cursor, FPawnVisibilityEntry* Head, INT MaxSteps)
{
	if (!Cursor) Cursor = Head;
	INT Steps = 0;
	for (FPawnVisibilityEntry* Entry = Cursor; Entry && Entry->Actor && Steps < MaxSteps; Entry = Entry->Next, ++Steps)
	{
		// An excluded entry does not take the cursor with it.
		if (Entry->Flags & PAWNVIS_Excluded) continue;
		// Moved on before the test, so the entry that ends this call is not the next call's first;
		// after the tail it is null and restarts at Head.
		Cursor = Entry->Next;
		if (Entry->Actor->GetVisibility() >= 0.0f) return;
	}
}

void ALevelInfo::UpdateNextPawnVisibility()
{
	appUpdateNextPawnVisibility(NextVisibilityEntry, Level ? Level->PawnVisibilityChain : nullptr);
}
