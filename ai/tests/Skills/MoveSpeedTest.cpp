/*
 * Steps an NPC's walking speed by one frame per table row and checks the two values StepMoveSpeed
 * carries between frames, the speed and its ramp. Each row starts from the ask for its movement
 * kind and changes just the fields it is about, so the expected speed follows from the start
 * speed, the rate and the 0.1 s frame.
 */
#include "ai/Skills/MoveSpeed.h"

#include <gtest/gtest.h>

namespace
{
	struct FSpeedCase
	{
		const char* What;
		FMoveSpeedAsk Ask;
		FLOAT Start, Ramp;
		FLOAT Expected, ExpectedRamp;
	};

	FMoveSpeedAsk Kind(INT K)
	{
		FMoveSpeedAsk A;
		A.Kind = K;
		// The ramp is off unless a row turns it on, so 2.5 a second gives 0.25 after 0.1 s. With
		// it on, a ramp that has reached 0.25 holds a wanted speed of 0.8 down to 0.2.
		A.bNoRamp = 1;
		return A;
	}
	template <typename F>
	FMoveSpeedAsk With(FMoveSpeedAsk A, F&& Change)
	{
		// Edits the by-value copy, which lets a row adjust its ask inside the table's initialiser.
		Change(A);
		return A;
	}

	TEST(MoveSpeedTest, EachKindReachesItsSpeedAtItsRateWithoutOvershooting)
	{
		// One frame of 0.1 s from the start speed.
		const FSpeedCase Cases[] = {
			{"kind 2 alone speeds up at 2.5", With(Kind(2), [](auto& A) { A.SpeedValue = 0.8f; }), 0.f, 0.f, 0.25f, 0.f},
			{"kind 2 with a partner at 0.75", With(Kind(2), [](auto& A) { A.SpeedValue = 0.8f; A.bHasPartner = 1; }), 0.f, 0.f, 0.075f, 0.f},
			{"never past the wanted speed", With(Kind(2), [](auto& A) { A.SpeedValue = 0.1f; }), 0.f, 0.f, 0.1f, 0.f},
			{"slowing down to it as well", With(Kind(2), [](auto& A) { A.SpeedValue = 0.5f; }), 0.6f, 0.f, 0.5f, 0.f},
			{"the look-around walk takes the glance's pace", With(Kind(11), [](auto& A) { A.SearchSpeed = 0.5f; A.SearchAccel = 0.9f; }), 1.f, 0.f, 0.91f, 0.f},
			{"kinds 5 and 6 change slowly", Kind(6), 0.f, 0.f, 0.02f, 0.f},
			{"in combat only kind 7 runs", With(Kind(7), [](auto& A) { A.bCombat = 1; }), 0.5f, 0.f, 0.7f, 0.f},
			{"in combat other kinds keep their speed", With(Kind(2), [](auto& A) { A.bCombat = 1; }), 0.3f, 0.f, 0.3f, 0.f},
			{"locked", With(Kind(2), [](auto& A) { A.bLock = 1; }), 0.3f, 0.f, 0.3f, 0.f},
			{"never above full speed", With(Kind(13), [](auto& A) { A.PawnSpeed = 3.f; A.PawnRate = 100.f; }), 0.9f, 0.f, 1.f, 0.f},
			{"the ramp starts the walk slowly", With(Kind(2), [](auto& A) { A.bNoRamp = 0; A.SpeedValue = 0.8f; }), 0.f, 0.f, 0.2f, 0.25f},
			{"the level's noise varies the pace", With(Kind(3), [](auto& A) { A.bNoRamp = 0; A.Noise = -1.f; A.PawnDefault = 0.5f; }), 0.5f, 1.f, 0.4f, 1.f},
			{"the pattern's speed overrides", With(Kind(4), [](auto& A) { A.bOverride = 1; A.PatternSpeed = 0.f; }), 0.05f, 0.f, 0.f, 0.f},
		};
		for (const FSpeedCase& C : Cases)
		{
			// StepMoveSpeed writes both through references, so the row's start values are copied
			// first.
			FLOAT Speed = C.Start, Ramp = C.Ramp;
			StepMoveSpeed(Speed, Ramp, C.Ask, 0.1f);
			EXPECT_NEAR(Speed, C.Expected, 1e-5f) << C.What;
			EXPECT_NEAR(Ramp, C.ExpectedRamp, 1e-5f) << C.What;
		}
	}
}
