// The order of a skeletal draw's lights: weights by brightness and distance
// within the radius, short lists left alone, only the first 32 moved.
#include "engine/Anim/LightRanking.h"

#include "../World/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
	// Lights along X from the origin, each with its own actor.
	struct FLightRow
	{
		// The lights are held by pointer, so the addresses kept in List stay good while this
		// vector grows.
		std::vector<std::unique_ptr<FDynamicLight>> Records;
		std::vector<ALight*> Actors;
		std::vector<FDynamicLight*> List;

		FDynamicLight* Add(FLOAT X, FLOAT Brightness, FLOAT Radius)
		{
			ALight* Actor = worldtest::NewObject<ALight>();
			Actor->LightBrightness = Brightness;
			Actor->LightRadius = Radius;
			Actors.push_back(Actor);
			Records.push_back(std::make_unique<FDynamicLight>(Actor));
			Records.back()->Location = FVector(X, 0.f, 0.f);
			List.push_back(Records.back().get());
			return List.back();
		}
		void Rank() { appRankLightsA(List.data(), static_cast<INT>(List.size()), FVector(0.f, 0.f, 0.f)); }
		// The body runs before the members are destroyed, so the actors go while the lights
		// pointing at them still exist.
		~FLightRow()
		{
			for (ALight* Actor : Actors) delete Actor;
		}
	};

	// X is one over the distance. The curve tops out at 2 for X = 2, half a unit away, and nearer
	// lights are held at that value.
	FLOAT Falloff(FLOAT X) { return 2.f * X - X * X * 0.5f; }
}

TEST(LightRanking, WeightIsBrightnessTimesTheFalloffBeyondTheRadius)
{
	struct FCase
	{
		const char* Name;
		FLOAT Distance, Brightness, Radius, Expected;
	};
	// The weight is Brightness * (Falloff(1 / distance) - Falloff(1 / radius)). At 10 units with
	// radius 200 that is 100 * (0.195 - 0.0099875), about 18.5; at the radius both terms are equal
	// and leave 0.
	const FCase Cases[] = {
		{ "within reach", 10.f, 100.f, 200.f, 100.f * (Falloff(0.1f) - Falloff(1.f / 200.f)) },
		{ "half a unit weighs as the light itself", 0.3f, 100.f, 200.f, 100.f * (Falloff(2.f) - Falloff(1.f / 200.f)) },
		{ "at the radius", 200.f, 100.f, 200.f, 0.f },
		{ "past the radius", 500.f, 100.f, 200.f, 0.f },
		{ "dark", 10.f, 0.f, 200.f, 0.f },
		// A zero radius would weigh as infinite, or not a number for a dark light.
		{ "no radius", 10.f, 100.f, 0.f, 0.f },
		{ "no radius and dark", 10.f, 0.f, 0.f, 0.f },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FLightRow Row;
		FDynamicLight* L = Row.Add(C.Distance, C.Brightness, C.Radius);
		EXPECT_FLOAT_EQ(C.Expected, appLightRankWeight(*L, FVector(0.f, 0.f, 0.f)));
	}
	FLightRow Row;
	// One over 0.3 is about 3.33, past the cap of 2, so both lights must weigh the same.
	const FLOAT AtHalf = appLightRankWeight(*Row.Add(0.5f, 100.f, 200.f), FVector(0.f, 0.f, 0.f));
	EXPECT_FLOAT_EQ(AtHalf, appLightRankWeight(*Row.Add(0.3f, 100.f, 200.f), FVector(0.f, 0.f, 0.f)));
	// A light without an actor has no brightness or radius to read and must weigh 0.
	FDynamicLight NoActor;
	EXPECT_EQ(0.f, appLightRankWeight(NoActor, FVector(0.f, 0.f, 0.f)));
}

TEST(LightRanking, FourLightsKeepTheirOrderFiveAreSorted)
{
	// The two counts stand on either side of MIN_SORTED_LIGHTS: both lists are weighed, but only
	// the longer one is reordered.
	for (const INT Count : { 4, 5 })
	{
		SCOPED_TRACE(Count);
		FLightRow Row;
		// Weakest first: farther lights lead the list.
		for (INT i = 0; i < Count; ++i) Row.Add(100.f - 10.f * i, 100.f, 1000.f);
		const std::vector<FDynamicLight*> Before = Row.List;
		Row.Rank();
		for (FDynamicLight* L : Row.List) EXPECT_GT(L->RankWeightA, 0.f) << "every light is weighed";
		for (FDynamicLight* L : Row.List) EXPECT_EQ(0.f, L->RankWeightB) << "the other slot is left alone";
		if (Count < MIN_SORTED_LIGHTS)
			EXPECT_EQ(Before, Row.List);
		else
			EXPECT_EQ(std::vector<FDynamicLight*>(Before.rbegin(), Before.rend()), Row.List);
	}
}

TEST(LightRanking, ALightOutOfReachSortsBehindEveryLightInReach)
{
	FLightRow Row;
	// The nearest and brightest light, yet 5 units away with a radius of 4, so it weighs 0. The
	// others weigh only about 0.038 and must still come first.
	FDynamicLight* Out = Row.Add(5.f, 255.f, 4.f);
	for (INT i = 0; i < 5; ++i) Row.Add(50.f + i, 1.f, 1000.f);
	Row.Rank();
	EXPECT_EQ(0.f, Out->RankWeightA);
	EXPECT_EQ(Out, Row.List.back());
}

TEST(LightRanking, OnlyTheFirst32AreWeighedAndSorted)
{
	FLightRow Row;
	// A shuffled order of distinct distances for the first 32, then 8 very near ones.
	for (INT i = 0; i < 32; ++i) Row.Add(10.f + static_cast<FLOAT>((i * 13) % 32), 100.f, 1000.f);
	// At 1 to 8 units these would lead the list if they were ranked. The 32 before them stand at
	// 10 to 41, each distance once, because 13 and 32 share no factor.
	for (INT i = 0; i < 8; ++i) Row.Add(1.f + i, 100.f, 1000.f);
	const std::vector<FDynamicLight*> Before = Row.List;
	Row.Rank();
	for (INT i = 0; i < 31; ++i) EXPECT_GE(Row.List[i]->RankWeightA, Row.List[i + 1]->RankWeightA) << i;
	EXPECT_FLOAT_EQ(10.f, Row.List[0]->Location.X);
	EXPECT_FLOAT_EQ(41.f, Row.List[31]->Location.X);
	for (INT i = 32; i < 40; ++i)
	{
		EXPECT_EQ(Before[i], Row.List[i]) << "past the 32nd the lights stay";
		EXPECT_EQ(0.f, Row.List[i]->RankWeightA) << "and are not weighed";
	}
}

TEST(LightRanking, SortHandlesEqualAndManyWeights)
{
	// Equal weights, already sorted, reversed and alternating tables of every size up to the limit.
	for (INT Count = 0; Count <= MAX_RANKED_LIGHTS; ++Count)
		for (INT Pattern = 0; Pattern < 4; ++Pattern)
		{
			FLightRank Table[MAX_RANKED_LIGHTS];
			for (INT i = 0; i < Count; ++i)
			{
				// For Count 5 the rows give 1 1 1 1 1, then 5 4 3 2 1, then 0 1 2 3 4, then 0 1 2
				// 0 1.
				const FLOAT W[] = { 1.f, static_cast<FLOAT>(Count - i), static_cast<FLOAT>(i), static_cast<FLOAT>(i % 3) };
				Table[i].Weight = W[Pattern];
			}
			appSortLightRanks(Table, Count);
			for (INT i = 0; i + 1 < Count; ++i) ASSERT_GE(Table[i].Weight, Table[i + 1].Weight) << Count << " " << Pattern;
		}
	// A null list must be left unread even with a count of 3. The type is spelled out because
	// nullptr gives the template nothing to deduce it from.
	appRankLightsA<FDynamicLight>(nullptr, 3, FVector(0.f, 0.f, 0.f));
}
