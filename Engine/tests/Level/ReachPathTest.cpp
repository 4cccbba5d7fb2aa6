// Reach paths: equality, fitting, sums and colours.
#include "EngineTestSupport.h"
#include "engine/Level/ReachPath.h"

#include <gtest/gtest.h>
#include "core/Object/UnObjectTable.h"
#include "core/Object/CoreClasses.h"

namespace
{
	struct FSpecs
	{
		UReachSpec* A;
		UReachSpec* B;
		UReachSpec* Out;
		// A and B start out equal, so a test changes only the fields it is about. Out is left at
		// its defaults because Sum fills it.
		FSpecs()
		{
			enginetest::StartObjectSystem();
			A = ConstructObject<UReachSpec>(UReachSpec::StaticClass(), GTransientPackage);
			B = ConstructObject<UReachSpec>(UReachSpec::StaticClass(), GTransientPackage);
			Out = ConstructObject<UReachSpec>(UReachSpec::StaticClass(), GTransientPackage);
			for (UReachSpec* S : {A, B})
			{
				S->Distance = 100;
				S->CollisionRadius = 36;
				S->CollisionHeight = 88;
				S->ReachFlags = 1;
			}
		}
	};

	TEST(ReachSpec, LandingSpeedsCountBySideOfTheSafeLimit)
	{
		FSpecs S;
		// The limit is 1200 and belongs to the lower side. So 1200 equals 0 and 1201 equals 5000,
		// however far apart they are, while 900 and 1300 fall on different sides.
		const struct { INT A, B; bool Equal; } Cases[] = {{900, 1100, true}, {900, 1300, false}, {1200, 0, true}, {1201, 5000, true}};
		for (const auto& C : Cases)
		{
			S.A->MaxLandingSpeed = C.A;
			S.B->MaxLandingSpeed = C.B;
			EXPECT_EQ(bool(*S.A == *S.B), C.Equal) << C.A << " vs " << C.B;
		}
		// With the landing speeds the same, only the height can make the two differ.
		S.B->MaxLandingSpeed = S.A->MaxLandingSpeed;
		S.B->CollisionHeight = 80;
		EXPECT_FALSE(*S.A == *S.B);
	}

	TEST(ReachSpec, FittingNeedsRoomFlagsAndLanding)
	{
		FSpecs S;
		// 0x9 contains A's 0x1, and the extra flag in B does no harm. Once A has 0x3, its bit 0x2
		// is absent from B and the fit fails.
		S.B->ReachFlags = 0x9;
		EXPECT_TRUE(*S.A <= *S.B);
		S.A->ReachFlags = 0x3;
		EXPECT_FALSE(*S.A <= *S.B) << "a flag the other lacks";
		S.A->ReachFlags = 0x1;
		S.A->CollisionRadius = 30;
		EXPECT_FALSE(*S.A <= *S.B) << "narrower than the other";
		S.A->CollisionRadius = 36;
		// 1500 is above the limit of 1200, so A no longer fits until B is given the same speed.
		S.A->MaxLandingSpeed = 1500;
		EXPECT_FALSE(*S.A <= *S.B);
		S.B->MaxLandingSpeed = 1500;
		EXPECT_TRUE(*S.A <= *S.B);
	}

	TEST(ReachSpec, ASumTakesTheNarrowerRoomAndBothFlags)
	{
		FSpecs S;
		S.A->ReachFlags = 0x8;
		S.B->ReachFlags = 0x100;
		S.B->CollisionRadius = 20;
		S.A->MaxLandingSpeed = 700;
		S.B->MaxLandingSpeed = 300;
		// Distances add up, flags are combined (0x8 | 0x100 = 0x108), and the smaller radius and
		// the larger landing speed are kept.
		S.A->Sum(*S.B, *S.Out);
		EXPECT_EQ(S.Out->ReachFlags, 0x108);
		EXPECT_EQ(S.Out->Distance, 200);
		EXPECT_EQ(S.Out->CollisionRadius, 20);
		EXPECT_EQ(S.Out->CollisionHeight, 88);
		EXPECT_EQ(S.Out->MaxLandingSpeed, 700);
	}

	TEST(ReachSpec, ColourFollowsTheFirstFlagInOrder)
	{
		FSpecs S;
		// The first two rows fix the order: 0x100 wins over 0x80, and 0x80 wins over 0x8. The
		// fourth and sixth rows have the same flag, so there the smaller radius alone changes the
		// colour.
		const struct { INT Flags, Radius, Height; FLOAT R, G, B; } Cases[] = {
			{0x180, 36, 88, 1.f, 1.f, 0.f},
			{0x88, 36, 88, 1.f, 0.f, 0.f},
			{0x8, 36, 88, 1.f, 0.09f, 0.1f},
			{0x1, 30, 88, 0.f, 1.f, 1.f},
			{0x2, 36, 88, 0.f, 1.f, 1.f},
			{0x1, 36, 88, 0.f, 1.f, 0.f},
		};
		for (const auto& C : Cases)
		{
			S.A->ReachFlags = C.Flags;
			S.A->CollisionRadius = C.Radius;
			S.A->CollisionHeight = C.Height;
			const FPlane Colour = S.A->PathColor();
			EXPECT_FLOAT_EQ(Colour.X, C.R) << std::hex << C.Flags;
			EXPECT_FLOAT_EQ(Colour.Y, C.G) << std::hex << C.Flags;
			EXPECT_FLOAT_EQ(Colour.Z, C.B) << std::hex << C.Flags;
			EXPECT_EQ(Colour.W, 0.f);
		}
	}
}
