// The hit decisions of an NPC's shots with the engine's random numbers held
// to given values.
#include "ai/Goals/ShotHistory.h"

#include "core/Base/Hashes.h"

#include <gtest/gtest.h>

namespace
{
	FLOAT GHeld = 0.5f;
	FLOAT HeldFrand() { return GHeld; }
	INT HeldRand() { return 0; }

	class ShotHistoryTest : public ::testing::Test
	{
	protected:
		void SetUp() override { appSetRandomFunctions({&HeldFrand, &HeldRand}); }
		void TearDown() override { appRemoveRandomFunctions(); }
	};

	TEST_F(ShotHistoryTest, TheFirstDecisionAfterAResetHitsButNeverAnotherNpc)
	{
		FShotHistory H;
		H.Reset();
		EXPECT_EQ(H.RecentHits, 5);
		for (INT i = 0; i < 10; ++i) EXPECT_EQ(H.Shots[i], i < 5 ? 1 : 0);
		GHeld = 0.99f;
		EXPECT_FALSE(H.ShouldHit(1.f, 1)) << "no planned hit on an NPC, forced or not";
		EXPECT_TRUE(H.ShouldHit(0.f, 0)) << "the forced hit is kept for a target that may be hit";
		EXPECT_FALSE(H.ShouldHit(0.5f, 0)) << "only once";
	}

	// Hit when the draw, median the recent hits, is below ten times the chance.
	TEST_F(ShotHistoryTest, TheDrawFollowsTheRecentHits)
	{
		struct Case { INT RecentHits; FLOAT Uniform; FLOAT Chance; UBOOL bHit; };
		const Case Cases[] = {
			{10, 0.01f, 0.9f, 0}, // a long run of hits: the draw is always 10
			{10, 0.01f, 1.2f, 1}, // unless the chance is above 1
			{0, 0.99f, 0.01f, 1}, // a long run of misses: the draw is always 0
			{0, 0.99f, 0.f, 0},
			{5, 0.3f, 0.4f, 1},   // five of ten: a plain uniform draw, 3 against 4
			{5, 0.5f, 0.4f, 0},
			{8, 0.5f, 0.79f, 0},  // the median is 8
			{8, 0.5f, 0.81f, 1},
		};
		for (const Case& C : Cases)
		{
			SCOPED_TRACE(C.RecentHits * 100 + static_cast<INT>(C.Uniform * 100));
			FShotHistory H;
			H.RecentHits = C.RecentHits;
			GHeld = C.Uniform;
			EXPECT_EQ(H.ShouldHit(C.Chance, 0), C.bHit);
		}
	}

	TEST_F(ShotHistoryTest, OutcomesFillTheRingAndKeepTheCountInRange)
	{
		FShotHistory H;
		H.Reset();
		for (INT i = 0; i < 12; ++i) H.Record(1);
		EXPECT_EQ(H.RecentHits, 10);
		EXPECT_EQ(H.Index, 2);
		for (INT i = 0; i < 10; ++i) EXPECT_EQ(H.Shots[i], 1);
		for (INT i = 0; i < 25; ++i) H.Record(0);
		EXPECT_EQ(H.RecentHits, 0);
		EXPECT_EQ(H.Index, 7);
		// A cursor out of the ring starts it again.
		H.Index = 99;
		H.Record(1);
		EXPECT_EQ(H.Shots[0], 1);
		EXPECT_EQ(H.Index, 1);
	}

	TEST_F(ShotHistoryTest, TheChanceGrowsNearAndIsClampedToThePawnsAccuracy)
	{
		struct Case { FLOAT Distance, Visibility; UBOOL bBonus, bAccuracyBonus, bSingle; FLOAT Expected; };
		const Case Cases[] = {
			{50.f, 100.f, 0, 0, 0, 0.5f},    // 0.2 x 2.5
			{150.f, 100.f, 0, 0, 0, 0.4f},   // x 2
			{300.f, 100.f, 0, 0, 0, 0.3f},   // x 1.5
			{800.f, 100.f, 0, 0, 0, 0.2f},
			{800.f, 100.f, 0, 1, 0, 0.3f},   // + 0.1
			{50.f, 100.f, 0, 1, 0, 0.55f},   // 0.6, clamped to the pawn's best
			{2000.f, 100.f, 0, 0, 0, 0.2f},
			{600.f, 5.f, 0, 0, 0, 0.05f},    // far and barely seen
			{600.f, 5.f, 1, 1, 1, 0.24f},    // (0.1 + 0.05) x 1.6, not clamped
			{400.f, 5.f, 0, 0, 0, 0.3f},     // barely seen but near
		};
		for (const Case& C : Cases)
		{
			FShotChanceInput In;
			In.Distance = C.Distance;
			In.Visibility = C.Visibility;
			In.bBonus = C.bBonus;
			In.bAccuracyBonus = C.bAccuracyBonus;
			In.bSingleShotKind = C.bSingle;
			In.Accuracy = 0.2f;
			In.AccuracyMin = 0.1f;
			In.AccuracyMax = 0.55f;
			EXPECT_NEAR(appShotHitChance(In), C.Expected, 1e-5f) << C.Distance << " " << C.Visibility;
		}
	}

	TEST_F(ShotHistoryTest, SingleShotsBecomeBurstsAsTheBiasGrows)
	{
		FShotHistory H;
		GHeld = 0.5f;
		EXPECT_EQ(H.ChooseFireMode(1), FM_Burst) << "an automatic weapon always bursts";
		EXPECT_EQ(H.BurstBias, 0);
		// Median 0 draws 0: single, and the bias climbs until the draw reaches 7.
		INT Singles = 0;
		while (H.ChooseFireMode(0) == FM_Single && Singles < 20) ++Singles;
		EXPECT_EQ(Singles, 7) << "the uniform middle draws the median: single while the bias is below 7";
		EXPECT_EQ(H.BurstBias, 6);
		H.BurstBias = 4;
		EXPECT_EQ(H.ChooseFireMode(1), FM_Burst);
		EXPECT_EQ(H.BurstBias, 0);
	}
}
