// The throw's arc under ceilings of several heights: the flight time comes
// down in quarter seconds until the arc's top stays below the ceiling.
#include "ai/Goals/GrenadeThrow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
	const FVector Gravity(0.f, 0.f, -950.f);

	TEST(GrenadeThrow, TheVelocityLandsAfterTheFlightTimeWithAQuarterOfTheGravity)
	{
		struct Case { FVector Start, Target; FLOAT Time; FVector Expected; };
		const Case Cases[] = {
			{FVector(0, 0, 0), FVector(400, 0, 0), 2.f, FVector(200, 0, 475)},
			{FVector(0, 0, 100), FVector(0, 300, 0), 1.f, FVector(0, 300, 137.5f)},
			{FVector(10, 10, 10), FVector(10, 10, 10), 0.5f, FVector(0, 0, 118.75f)},
			{FVector(0, 0, 0), FVector(400, 0, 0), 0.f, FVector(0, 0, 0)}, // no time, no throw
		};
		for (const Case& C : Cases)
		{
			const FVector V = appThrowVelocityFor(C.Start, C.Target, C.Time, Gravity);
			EXPECT_NEAR((V - C.Expected).Size(), 0.f, 1e-3f) << C.Time;
		}
	}

	TEST(GrenadeThrow, ALowCeilingLowersTheFlightTimeInQuarterSteps)
	{
		// The top of a straight-up arc of flight time T rises (T * 950 / 4)^2 / 950.
		struct Case { FLOAT Ceiling; FLOAT GoalTime; UBOOL bThrown; FLOAT Time; INT Tries; };
		const Case Cases[] = {
			{1e6f, 0.f, 1, 2.f, 1},     // open sky: the first time tried is 2 s
			{1e6f, 1.5f, 1, 1.5f, 1},   // a given time is tried first
			{100.f, 0.f, 1, 1.25f, 4},  // 2, 1.75, 1.5 rise above 100; 1.25 rises 92.8
			{20.f, 0.f, 1, 0.5f, 7},   // 0.5 s rises 14.8
			{10.f, 0.f, 1, 0.25f, 8},  // the last try, 3.7
			{2.f, 0.f, 0, 0.f, 8},      // even a quarter second rises 3.7: no throw
		};
		for (const Case& C : Cases)
		{
			SCOPED_TRACE(C.Ceiling);
			std::vector<FLOAT> Tops;
			FThrowArc Arc;
			const FVector Hand(0.f, 0.f, 0.f);
			const UBOOL bThrown = appChooseThrowArc(Hand, FVector(0.f, 0.f, 0.f), C.GoalTime, Gravity, Gravity.Z,
				[&](const FVector& Apex, const FVector& From) {
					EXPECT_EQ(From, Hand);
					Tops.push_back(Apex.Z);
					return Apex.Z < C.Ceiling;
				},
				Arc);
			EXPECT_EQ(bThrown, C.bThrown);
			EXPECT_EQ(static_cast<INT>(Tops.size()), C.Tries);
			for (size_t i = 1; i < Tops.size(); ++i) EXPECT_LT(Tops[i], Tops[i - 1]) << "each try flies flatter";
			if (!C.bThrown) continue;
			EXPECT_NEAR(Arc.Time, C.Time, 1e-4f);
			const FLOAT Vz = Arc.Time * 950.f * 0.25f;
			EXPECT_NEAR(Arc.Velocity.Z, Vz, 1e-2f);
			EXPECT_NEAR(Arc.Apex.Z, Vz * Vz / 950.f, 1e-2f);
		}
	}

	// The top lies ahead of the hand along the throw, never behind it.
	TEST(GrenadeThrow, TheArcsTopLiesAheadAlongTheThrow)
	{
		FThrowArc Arc;
		ASSERT_TRUE(appChooseThrowArc(FVector(0.f, 0.f, 0.f), FVector(-600.f, 0.f, 0.f), 0.f, Gravity, Gravity.Z,
			[](const FVector&, const FVector&) { return UBOOL(1); }, Arc));
		EXPECT_LT(Arc.Apex.X, 0.f);
		EXPECT_GT(Arc.Apex.X, -600.f);
		EXPECT_NEAR(Arc.Apex.Y, 0.f, 1e-4f);
	}
}
