// The level's pawns in the order of its actor list, for every NPC of a frame:
// each NPC's walking weighs every pawn as an obstacle, and a scan of the whole
// actor list per NPC made a crowd's frame grow with the square of its size.
// One scan serves every NPC until the list may have changed.
#pragma once

#include "core/Base/DynamicArray.h"

class AActor;
class ULevel;

class FLevelPawnList
{
public:
	// The pawns of Level not pending destroy, as a scan of its actors finds
	// them now. Frame is the caller's frame counter: a new frame scans again.
	const TArray<AActor*>& Get(ULevel& Level, QWORD Frame);
	// The scan itself, into Out (emptied first).
	static void Scan(const ULevel& Level, TArray<AActor*>& Out);

private:
	// What a spawn, a destroy or the cleanup after a frame changes: in play a
	// spawn grows the list, a destroy heads the level's chain of destroyed
	// actors, and the cleanup runs at the end of a tick, after which the
	// level's time or the frame moves on.
	struct FStamp
	{
		const ULevel* Level = nullptr;
		QWORD Frame = 0;
		DOUBLE Time = 0.0;
		INT Num = -1;
		const void* Data = nullptr;
		const AActor* FirstDeleted = nullptr;
		bool operator==(const FStamp&) const = default;
	};
	static FStamp StampOf(const ULevel& Level, QWORD Frame);
	FStamp Stamp;
	TArray<AActor*> Pawns;
};
