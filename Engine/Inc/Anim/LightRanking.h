// The order in which a skeletal mesh takes its lights: the strongest at its
// lighting point first, so that the draws that light only a few of them light
// it with those that matter most.
#pragma once

#include "engine/Level/Light.h"

#include <algorithm>

enum
{
	// Only the first lights of a list are weighed and moved; the rest stay put.
	MAX_RANKED_LIGHTS = 32,
	// A short list is drawn whole anyway: it keeps its order.
	MIN_SORTED_LIGHTS = 5,
};

struct FLightRank
{
	FDynamicLight* Light = nullptr;
	FLOAT Weight = 0.f;
};

// The light's brightness times how much nearer than its radius the point lies,
// on a falloff that stops growing half a unit from the light. 0 at or past the
// radius, and for a light without a radius or an actor.
FLOAT appLightRankWeight(const FDynamicLight& Light, const FVector& Point);

// Largest weight first; no heap memory.
void appSortLightRanks(FLightRank* Table, INT Count);

// Weighs the first lights of List at Point into each record's slot and, when
// there are enough of them, moves them into decreasing weight; the lights
// past the first MAX_RANKED_LIGHTS keep their places.
template <class TLight>
void appRankLights(TLight** List, INT Count, const FVector& Point, FLOAT FDynamicLight::*Slot)
{
	if (!List || Count <= 0) return;
	FLightRank Table[MAX_RANKED_LIGHTS];
	const INT Weighed = std::min<INT>(Count, MAX_RANKED_LIGHTS);
	for (INT i = 0; i < Weighed; ++i)
	{
		FDynamicLight* Light = List[i];
		const FLOAT Weight = Light ? appLightRankWeight(*Light, Point) : 0.f;
		if (Light) Light->*Slot = Weight;
		Table[i] = FLightRank{ Light, Weight };
	}
	if (Weighed < MIN_SORTED_LIGHTS) return;
	appSortLightRanks(Table, Weighed);
	for (INT i = 0; i < Weighed; ++i) List[i] = static_cast<TLight*>(Table[i].Light);
}

// The two light lists of a skeletal draw, each with its own weight slot.
template <class TLight>
void appRankLightsA(TLight** List, INT Count, const FVector& Point)
{
	appRankLights(List, Count, Point, &FDynamicLight::RankWeightA);
}
template <class TLight>
void appRankLightsB(TLight** List, INT Count, const FVector& Point)
{
	appRankLights(List, Count, Point, &FDynamicLight::RankWeightB);
}
