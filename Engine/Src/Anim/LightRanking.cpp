// Light weights of a skeletal draw and their in-place sort.
#include "engine/Anim/LightRanking.h"

namespace
{
	// Rises from 0 and flattens towards x = 2, half a unit from the light.
	FLOAT Falloff(FLOAT X) { return 2.f * X - X * X * 0.5f; }

	// Ranges this short are finished by selection.
	constexpr INT SelectionRange = 8;

	void SelectionSort(FLightRank* Table, INT First, INT Last)
	{
		for (INT i = First; i < Last; ++i)
		{
			INT Best = i;
			for (INT j = i + 1; j <= Last; ++j)
				if (Table[j].Weight > Table[Best].Weight) Best = j;
			std::swap(Table[i], Table[Best]);
		}
	}
}

FLOAT appLightRankWeight(const FDynamicLight& Light, const FVector& Point)
{
	const ALight* Actor = Light.Actor;
	// A radius of zero would weigh as infinite (or not a number when dark):
	// such a light reaches nothing.
	if (!Actor || !(Actor->LightRadius > 0.f)) return 0.f;
	const FLOAT Distance = (Point - Light.Location).Size();
	const FLOAT X = Distance > 0.5f ? 1.f / Distance : 2.f;
	const FLOAT Reach = Falloff(X) - Falloff(1.f / Actor->LightRadius);
	return Actor->LightBrightness * std::max(0.f, Reach);
}

void appSortLightRanks(FLightRank* Table, INT Count)
{
	if (!Table || Count < 2) return;
	// Each partition pushes its larger side and goes on with the smaller, so
	// the stack never holds more than log2 of the table's size.
	struct FRange { INT First, Last; };
	FRange Stack[MAX_RANKED_LIGHTS];
	INT Depth = 0;
	Stack[Depth++] = FRange{ 0, Count - 1 };
	while (Depth > 0)
	{
		FRange R = Stack[--Depth];
		while (R.Last - R.First + 1 > SelectionRange)
		{
			const FLOAT Pivot = Table[R.First + (R.Last - R.First) / 2].Weight;
			INT i = R.First, j = R.Last;
			while (i <= j)
			{
				while (Table[i].Weight > Pivot) ++i;
				while (Table[j].Weight < Pivot) --j;
				if (i <= j) std::swap(Table[i++], Table[j--]);
			}
			// Now [First, j] holds weights >= Pivot and [i, Last] weights <= Pivot.
			if (j - R.First < R.Last - i)
			{
				if (i < R.Last) Stack[Depth++] = FRange{ i, R.Last };
				R.Last = j;
			}
			else
			{
				if (R.First < j) Stack[Depth++] = FRange{ R.First, j };
				R.First = i;
			}
			if (R.First >= R.Last) break;
		}
		if (R.First < R.Last) SelectionSort(Table, R.First, R.Last);
	}
}
