// Looking up and picking a character's emotion animations.
#include "engine/Mesh/EmotionAnimTable.h"

#include "core/Base/Archive.h"
#include "core/Base/CompactIndex.h"

#include <cmath>

INT FEmotionAnimTable::Priority(INT Emotion) const
{
	// The first entry's priority speaks for the whole row. An empty row or unknown emotion gives
	// -1, below the lowest priority that loading accepts.
	const FEmotionAnimEntry* First = Find(Emotion, 0);
	return First ? First->Priority : -1;
}

INT FEmotionAnimTable::Pick(INT Emotion, FLOAT Uniform) const
{
	if (Emotion < 0 || Emotion >= Rows.Num()) return 0;
	const TArray<FEmotionAnimEntry>& Row = Rows(Emotion);
	FLOAT Total = 0.f;
	for (const FEmotionAnimEntry& E : Row) Total += E.Weight;
	// An empty row also returns 0, so the index alone does not prove that an entry exists; Find
	// answers null there.
	if (Total <= 0.f) return 0;
	const FLOAT Target = Uniform * Total;
	FLOAT Sum = 0.f;
	for (INT i = 0; i < Row.Num(); ++i)
	{
		Sum += Row(i).Weight;
		if (Sum >= Target) return i;
	}
	// Reached when Uniform is above 1 and the target lies past the full sum.
	return Row.Num() - 1;
}

const FEmotionAnimEntry* FEmotionAnimTable::Find(INT Emotion, INT Index) const
{
	if (Emotion < 0 || Emotion >= Rows.Num()) return nullptr;
	const TArray<FEmotionAnimEntry>& Row = Rows(Emotion);
	return Index >= 0 && Index < Row.Num() ? &Row(Index) : nullptr;
}

namespace
{
	// A name takes at least one byte, the two floats and the priority twelve.
	constexpr SIZE_T LeastEntryBytes = 13;

	const TCHAR* CheckEntry(const FEmotionAnimEntry& E)
	{
		// Pick needs weights that add up to a finite sum that does not fall along the row.
		if (!std::isfinite(E.Weight) || E.Weight < 0.f) return TEXT("an emotion animation's weight is not a number of zero or more");
		if (!std::isfinite(E.Extra)) return TEXT("an emotion animation's second value is not a number");
		if (E.Priority < 0 || E.Priority > FEmotionAnimTable::MAX_PRIORITY) return TEXT("an emotion animation's priority is out of range");
		return nullptr;
	}
}

const TCHAR* FEmotionAnimTable::Serialize(FArchive& Ar)
{
	INT RowCount = Rows.Num();
	Ar << AR_INDEX(RowCount);
	// Saving and other passes that do not load write the rows unchecked and end here; the checks
	// below are for loading.
	if (!Ar.IsLoading())
	{
		for (TArray<FEmotionAnimEntry>& Row : Rows)
		{
			INT Count = Row.Num();
			Ar << AR_INDEX(Count);
			for (FEmotionAnimEntry& E : Row) Ar << E.Anim << E.Weight << E.Extra << E.Priority;
		}
		return nullptr;
	}
	Rows.Empty();
	const TCHAR* Fault = nullptr;
	if (Ar.IsError())
		Fault = TEXT("the emotion table is cut short");
	else if (RowCount < 0 || RowCount > MAX_ROWS)
		Fault = TEXT("the emotion table has more rows than there are emotions");
	for (INT r = 0; r < RowCount && !Fault; ++r)
	{
		INT Count = 0;
		Ar << AR_INDEX(Count);
		if (Ar.IsError() || !Ar.CheckLoadCount(Count, LeastEntryBytes, sizeof(FEmotionAnimEntry)))
		{
			Fault = TEXT("an emotion's row counts more animations than the table holds");
			break;
		}
		// The reference stays good because Rows does not grow again until this row is filled.
		TArray<FEmotionAnimEntry>& Row = Rows(Rows.Add());
		for (INT i = 0; i < Count && !Fault; ++i)
		{
			FEmotionAnimEntry& E = Row(Row.Add());
			Ar << E.Anim << E.Weight << E.Extra << E.Priority;
			Fault = Ar.IsError() ? TEXT("the emotion table is cut short") : CheckEntry(E);
		}
	}
	// A fault anywhere drops the rows already read, so no partial table remains, and also puts the
	// archive in error.
	if (Fault)
	{
		Rows.Empty();
		Ar.SetError();
	}
	return Fault;
}
