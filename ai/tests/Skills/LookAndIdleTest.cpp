/*
 * Exercises the choice functions behind an NPC's glances, body twist, alerted idles and posture,
 * calling them with plain values and checking the returned structs. Randomness is passed in, as a
 * seeded generator or a fixed draw, so each run sees the same sequence. The pace test and the
 * twist loop feed each result into the next call, which checks a sequence and not just single
 * answers.
 */
#include "ai/Skills/IdleChoice.h"
#include "ai/Skills/LookAround.h"
#include "core/Math/MathFunctions.h"
#include "ObjectSystemFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace
{
	// Signed yaw difference wrapped to half a turn either way, 65536 units being a full turn: a
	// direction at 1000 seen from a facing of 64536 gives -63536, masked to 2000.
	INT YawOff(const FVector& Dir, INT FacingYaw)
	{
		return static_cast<SWORD>(static_cast<_WORD>((Dir.Rotation().Yaw - FacingYaw) & 0xFFFF));
	}

	TEST(LookAroundTest, GlancesStayWithinTheirYawRangeAndComeAtTheirPace)
	{
		std::mt19937 Gen(121);
		auto Rand = [&] { return static_cast<INT>(Gen() & 0x7fffffff); };
		const FRotator Facing(0, 16384, 0);
		for (const UBOOL bMoving : {0, 1})
		{
			INT Widest = 0, Wide = 0;
			FVector Old = Facing.Vector();
			for (INT i = 0; i < 2000; ++i)
			{
				const FGlance G = ChooseGlance(Facing, Old, bMoving, Rand);
				const INT Off = Abs(YawOff(G.Direction, Facing.Yaw));
				Widest = Max(Widest, Off);
				EXPECT_LE(Off, bMoving ? 15000 : 10000);
				// A SearchSpeed of exactly 1 tells a wide glance apart; its timer range is the
				// ordinary 0.75 to 2.05 s moved up by half a second.
				if (G.SearchSpeed == 1.f)
				{
					++Wide;
					EXPECT_GE(G.Timer, 1.25f);
					EXPECT_LE(G.Timer, 2.55f);
				}
				else
				{
					EXPECT_GE(G.Timer, 0.75f);
					EXPECT_LE(G.Timer, 2.05f);
				}
				EXPECT_GE(G.SearchAccel, 0.5f);
				EXPECT_LE(G.SearchAccel, 0.99f);
				Old = G.Direction;
			}
			// The range is used, not just bounded.
			EXPECT_GT(Widest, bMoving ? 12000 : 8000);
			// Only a walking NPC takes wide glances, about one in four.
			if (bMoving)
			{
				// A quarter of 2000 is 500 with a standard deviation near 19, so 150 either way
				// leaves ample room if the seed changes.
				EXPECT_GT(Wide, 350);
				EXPECT_LT(Wide, 650);
			}
			else
				EXPECT_EQ(Wide, 0);
		}
	}

	TEST(LookAroundTest, AGlanceTurnsAwayFromTheLastOneWhenItCan)
	{
		std::mt19937 Gen(7);
		auto Rand = [&] { return static_cast<INT>(Gen() & 0x7fffffff); };
		const FRotator Facing(0, 0, 0);
		INT Apart = 0;
		for (INT i = 0; i < 500; ++i)
		{
			const FGlance G = ChooseGlance(Facing, Facing.Vector(), 0, Rand);
			// The dot product of unit vectors drops below 0.866, the cosine of 30 degrees, once
			// the glance is more than 30 degrees off the last one.
			Apart += (G.Direction | Facing.Vector()) < 0.866f;
		}
		// Five tries each: only a run of five near-misses keeps a glance close to the last.
		EXPECT_GT(Apart, 450);
	}

	TEST(LookAroundTest, TheTwistIsCappedAndMovesAtItsRate)
	{
		const FVector At(0.f, 0.f, 0.f), Right(0.f, 1.f, 0.f);
		// The eyes at a right angle to the body: 0.6 of it.
		const FTwist W = WantedTwist(At, FVector(0.f, 100.f, 0.f), FVector(100.f, 0.f, 0.f), Right);
		EXPECT_NEAR(W.Alpha, 0.6f, 1e-4f);
		EXPECT_TRUE(W.bRight);
		EXPECT_EQ(WantedTwist(At, FVector(0.f, 0.f, 0.f), FVector(100.f, 0.f, 0.f), Right).Alpha, 0.f);
		// Behind: capped at the full turn, which the step caps at 0.6.
		const FTwist Back = WantedTwist(At, FVector(-100.f, -1.f, 0.f), FVector(100.f, 0.f, 0.f), Right);
		EXPECT_FLOAT_EQ(Back.Alpha, 1.f);
		EXPECT_FALSE(Back.bRight);

		FTwist T;
		FLOAT Peak = 0.f;
		for (INT i = 0; i < 40; ++i)
		{
			const FTwist N = StepTwist(T, Back, 0.05f);
			EXPECT_LE(Abs(N.Alpha - T.Alpha), 1.5f * 0.05f + 1e-5f) << i;
			Peak = Max(Peak, N.Alpha);
			T = N;
		}
		// Forty steps of up to 0.075 are far more than the eight that reach 0.6, so the peak shows
		// the cap and not a lack of time.
		EXPECT_FLOAT_EQ(Peak, 0.6f);
		EXPECT_FALSE(T.bRight);
		// A small change still moves at 0.2 a second.
		const FTwist Small = StepTwist(FTwist{0.5f, 0}, FTwist{0.53f, 0}, 0.1f);
		EXPECT_NEAR(Small.Alpha, 0.52f, 1e-5f);
		// Changing sides passes through straight ahead: left 0.1 to right 0.6 at 1.5 a second.
		FTwist S{0.1f, 0};
		S = StepTwist(S, FTwist{0.6f, 1}, 0.1f);
		EXPECT_TRUE(S.bRight);
		// The step allows 0.15 of travel: 0.1 brings the left twist to zero and the remaining 0.05
		// goes to the right.
		EXPECT_NEAR(S.Alpha, 0.05f, 1e-5f);
		// Facing straight keeps the side.
		EXPECT_TRUE(StepTwist(FTwist{0.f, 1}, FTwist{0.005f, 0}, 0.1f).bRight);
	}

	class IdleChoiceTest : public coretest::ObjectSystemTest
	{
	};

	struct FIdleCase
	{
		const char* Anim;
		INT IdleSet, Draw;
		const char* Expected;
		INT Flag;
		// Set even where the animation stays the same, as for the cough, so it cannot be worked
		// out by comparing names.
		UBOOL bReplaced;
	};

	TEST_F(IdleChoiceTest, AnAlertedNpcLooksAroundInsteadOfItsIdle)
	{
		const FIdleCase Cases[] = {
			{"WaitStNmFd1_cough", 0, 3, "WaitStNmFd1_cough", 1, 1},
			{"WaitStNmFd2_odeur", 2, 3, "WaitStNmFd2_odeur", 1, 1},
			{"LookStNmFB1", 0, 3, "LookStNmFB1", 0, 1},
			{"LeanStNmAA2", 0, 3, "AlertIdle", 0, 1},
			{"LookStNmFd0", 1, 3, "WaitStGDFd1_LookAround", 0, 1},
			{"LookStNmFd0", 1, 4, "LookStNmFB1", 1, 1},
			{"WaitStNmFd1_Yawn", 2, 5, "WaitStGDFd2_LookAround", 0, 1},
			{"WaitStNmFd1_Yawn", 2, 6, "LookStGDFB2", 0, 1},
			{"WhatStNmNt1", 0, 1, "WaitStGDFd1_LookAround", 0, 1},
			{"RunFwd", 0, 1, "RunFwd", 0, 0},
		};
		for (const FIdleCase& C : Cases)
		{
			const FIdleChoice R = ChooseAlertedIdle(FName(C.Anim), FName("AlertIdle"), C.IdleSet, C.Draw);
			EXPECT_EQ(R.Anim, FName(C.Expected)) << C.Anim << " " << C.Draw;
			EXPECT_EQ(R.Flag, C.Flag) << C.Anim << " " << C.Draw;
			EXPECT_EQ(R.bReplaced, C.bReplaced) << C.Anim;
		}
		EXPECT_FALSE(ChooseAlertedIdle(FName(NAME_None), FName("AlertIdle"), 0, 0).bReplaced);
	}

	TEST(PostureTest, MovementKindsSetTheCrouchAndTheWaryWalk)
	{
		// -1 is a third answer beside 0 and 1, given for kinds 4 and 0, so neither field can be
		// read as a plain truth value.
		const struct { INT Kind, Crouch, Wary; } Cases[] = {
			{1, 0, 1}, {7, 0, 0}, {8, 0, 0}, {9, 1, 1}, {10, 1, 0}, {4, -1, -1}, {0, -1, -1},
		};
		for (const auto& C : Cases)
		{
			const FPostureForKind P = PostureForKind(C.Kind);
			EXPECT_EQ(P.Crouch, C.Crouch) << C.Kind;
			EXPECT_EQ(P.Wary, C.Wary) << C.Kind;
		}
		EXPECT_EQ(LeanAngleFor(0.001f, 1), 0.f);
		EXPECT_NEAR(LeanAngleFor(0.5f, 1), 0.785398f, 1e-5f);
		EXPECT_NEAR(LeanAngleFor(0.5f, 0), -0.785398f, 1e-5f);
	}
}
