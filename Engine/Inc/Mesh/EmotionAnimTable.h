// The emotion animations a character's mesh offers: one row per emotion, each
// a list of animations with their weights. The first entry's priority is the
// emotion's; an emotion with an empty row, or none, cannot be shown.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Base/Names.h"

class FArchive;

struct FEmotionAnimEntry
{
	FName Anim;
	FLOAT Weight = 0.f;
	FLOAT Extra = 0.f;
	INT Priority = 0;
};

class FEmotionAnimTable
{
public:
	TArray<TArray<FEmotionAnimEntry>> Rows;

	// -1 for an emotion without a row or with an empty one.
	INT Priority(INT Emotion) const;
	// The entry whose running sum of weights first reaches Uniform (in [0, 1))
	// times the row's total; the last when rounding leaves none; 0 for a row
	// that is missing or whose weights add up to nothing.
	INT Pick(INT Emotion, FLOAT Uniform) const;
	// Null when the row or the index is not there.
	const FEmotionAnimEntry* Find(INT Emotion, INT Index) const;

	// The table's stored form: the row count, then each row's entry count and
	// entries. Loading answers what is wrong with what it read (the archive's
	// error set, the table left empty), or null.
	const TCHAR* Serialize(FArchive& Ar);

	// Emotion ids run from 0 to 27; a priority must order the shown slots as a signed byte.
	enum { MAX_ROWS = 28, MAX_PRIORITY = 127 };
};
