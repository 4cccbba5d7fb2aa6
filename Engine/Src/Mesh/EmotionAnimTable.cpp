// Looking up and picking a character's emotion animations.
#include "engine/Mesh/EmotionAnimTable.h"

INT FEmotionAnimTable::Priority(INT Emotion) const
{
	const FEmotionAnimEntry* First = Find(Emotion, 0);
	return First ? First->Priority : -1;
}

INT FEmotionAnimTable::Pick(INT Emotion, FLOAT Uniform) const
{
	if (Emotion < 0 || Emotion >= Rows.Num()) return 0;
	const TArray<FEmotionAnimEntry>& Row = Rows(Emotion);
	FLOAT Total = 0.f;
	for (const FEmotionAnimEntry& E : Row) Total += E.Weight;
	if (Total <= 0.f) return 0;
	const FLOAT Target = Uniform * Total;
	FLOAT Sum = 0.f;
	for (INT i = 0; i < Row.Num(); ++i)
	{
		Sum += Row(i).Weight;
		if (Sum >= Target) return i;
	}
	return Row.Num() - 1;
}

const FEmotionAnimEntry* FEmotionAnimTable::Find(INT Emotion, INT Index) const
{
	if (Emotion < 0 || Emotion >= Rows.Num()) return nullptr;
	const TArray<FEmotionAnimEntry>& Row = Rows(Emotion);
	return Index >= 0 && Index < Row.Num() ? &Row(Index) : nullptr;
}
