#include "ai/Manager/LevelPawnList.h"

#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelServices.h"

FLevelPawnList::FStamp FLevelPawnList::StampOf(const ULevel& Level, QWORD Frame)
{
	FStamp S;
	S.Level = &Level;
	S.Frame = Frame;
	S.Time = Level.TimeSeconds;
	S.Num = Level.Actors.Num();
	S.Data = Level.Actors.GetData();
	S.FirstDeleted = Level.FirstDeleted;
	return S;
}

const TArray<AActor*>& FLevelPawnList::Get(ULevel& Level, QWORD Frame)
{
	const FStamp Now = StampOf(Level, Frame);
	// An editor's level cleans up each destroyed actor at once, which leaves no mark: it is scanned every time.
	const UBOOL bEditor = Level.Services && Level.Services->IsEditor();
	if (!bEditor && Now == Stamp) return Pawns;
	Scan(Level, Pawns);
	Stamp = Now;
	return Pawns;
}

void FLevelPawnList::Scan(const ULevel& Level, TArray<AActor*>& Out)
{
	Out.Reset();
	for (AActor* A : Level.Actors)
		if (A && !A->IsPendingDestroy() && A->HasFlag2(AF2_IsPawn)) Out.AddItem(A);
}
