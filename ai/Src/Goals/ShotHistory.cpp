// The hit decision draws a number in [0, 10) whose median is the number of
// recent hits: after many hits the draw runs high and the next shot likely
// misses, after many misses it runs low and the next shot likely hits.
#include "ai/Goals/ShotHistory.h"

#include "core/Math/MathFunctions.h"

#include <algorithm>

namespace
{
	constexpr INT HistoryLength = 10;
	constexpr FLOAT DrawRange = 10.f;
	constexpr FLOAT FarRange = 500.f;
	constexpr FLOAT BarelySeen = 10.f;
	constexpr INT SingleShotsBelow = 7;

	// The draw with its median at the ends of the range: always 0, always the top.
	FLOAT Draw(INT Median)
	{
		if (Median <= 0) return 0.f;
		return appBiasedRand(static_cast<FLOAT>(Median), DrawRange);
	}
}

FLOAT appShotHitChance(const FShotChanceInput& In)
{
	if (In.Distance > FarRange && In.Visibility < BarelySeen)
	{
		FLOAT Chance = (In.bBonus ? 0.1f : 0.05f) + (In.bAccuracyBonus ? 0.05f : 0.f);
		if (In.bSingleShotKind) Chance *= 1.6f;
		return Chance;
	}
	FLOAT Chance = In.Accuracy;
	if (In.Distance < 100.f) Chance *= 2.5f;
	else if (In.Distance < 200.f) Chance *= 2.f;
	else if (In.Distance < FarRange) Chance *= 1.5f;
	if (In.bAccuracyBonus) Chance += 0.1f;
	return std::clamp(Chance, In.AccuracyMin, std::max(In.AccuracyMin, In.AccuracyMax));
}

void FShotHistory::Reset()
{
	for (INT i = 0; i < HistoryLength; ++i) Shots[i] = i < HistoryLength / 2 ? 1 : 0;
	Index = 0;
	RecentHits = HistoryLength / 2;
	bForceHit = 1;
}

void FShotHistory::Record(UBOOL bHit)
{
	if (Index < 0 || Index >= HistoryLength) Index = 0;
	Shots[Index] = bHit ? 1 : 0;
	RecentHits = std::clamp(RecentHits + (bHit ? 1 : -1), 0, HistoryLength);
	Index = (Index + 1) % HistoryLength;
}

UBOOL FShotHistory::ShouldHit(FLOAT Chance, UBOOL bNpcTarget)
{
	if (bNpcTarget) return 0;
	if (bForceHit)
	{
		bForceHit = 0;
		return 1;
	}
	return Draw(RecentHits) < Chance * DrawRange;
}

BYTE FShotHistory::ChooseFireMode(UBOOL bAutomatic)
{
	if (bAutomatic)
	{
		BurstBias = 0;
		return FM_Burst;
	}
	if (Draw(BurstBias) < static_cast<FLOAT>(SingleShotsBelow))
	{
		++BurstBias;
		return FM_Single;
	}
	--BurstBias;
	return FM_Burst;
}
