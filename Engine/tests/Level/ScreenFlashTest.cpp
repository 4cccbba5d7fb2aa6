// The screen flash's envelope on a manual cycle clock.
#include "ActorTestFixtures.h"
#include "engine/Level/PlayerController.h"

#include <gtest/gtest.h>

namespace
{
	// The flash clock takes a plain function pointer, so the count has to live outside any object.
	// It keeps its value between tests, which is why a test sets it before starting a flash.
	DWORD GCycles = 0;
	DWORD ReadManualCycles() { return GCycles; }

	struct FRecordingSink : FScreenFlashSink
	{
		struct FCall { INT Mode; FLOAT A, B; };
		std::vector<FCall> Calls;
		void SetScreenFlash(INT Mode, FLOAT A, FLOAT B) override { Calls.push_back({Mode, A, B}); }
	};

	struct FManualFlashClock
	{
		// The member initialiser runs before the constructor body, so this holds the clock that
		// was in place before the manual one is set.
		FFlashClock Saved = appGetFlashClock();
		FManualFlashClock() { appSetFlashClock(FFlashClock{&ReadManualCycles, 0.001}); } // 1000 cycles a second
		~FManualFlashClock() { appSetFlashClock(Saved); }
	};

	TEST(ScreenFlash, FullOnTheFirstFrameFadingToNothingAndThenSilent)
	{
		FActorWorld World;
		FManualFlashClock Clock;
		APlayerController* PC = World.Spawn<APlayerController>();
		FRecordingSink Sink;
		// A start other than zero shows that time is counted from the start of the flash.
		GCycles = 5000;
		PC->StartScreenFlash(2.f, 1.f);
		PC->UpdateScreenFlash(nullptr, &Sink, 0);
		ASSERT_EQ(Sink.Calls.size(), 1u);
		EXPECT_EQ(Sink.Calls[0].Mode, 1);
		EXPECT_FLOAT_EQ(Sink.Calls[0].A, 1.f);
		EXPECT_FLOAT_EQ(Sink.Calls[0].B, 1.f);
		GCycles += 1990; // 1.99 s
		PC->UpdateScreenFlash(nullptr, &Sink, 0);
		PC->UpdateScreenFlash(nullptr, &Sink, 0);
		ASSERT_EQ(Sink.Calls.size(), 3u);
		EXPECT_LT(Sink.Calls[2].A, 0.3f);
		EXPECT_LT(Sink.Calls[2].B, 1e-6f);
		GCycles += 100;
		PC->UpdateScreenFlash(nullptr, &Sink, 0);
		// At 2.09 s the flash of 2 s is over. One of these two updates still reaches the sink and
		// the other does not, so three calls become four.
		PC->UpdateScreenFlash(nullptr, &Sink, 0);
		EXPECT_EQ(Sink.Calls.size(), 4u) << "past its duration the flash no longer draws";
	}

	TEST(ScreenFlash, TheClockDifferenceSurvivesACounterWrap)
	{
		FActorWorld World;
		FManualFlashClock Clock;
		APlayerController* PC = World.Spawn<APlayerController>();
		// Unsigned subtraction carries the difference over the wrap: 0x100 - 0xFFFFFF00 is 0x200,
		// or 512 cycles, which is 0.512 s at 0.001 a cycle.
		GCycles = 0xFFFFFF00u;
		PC->StartScreenFlash(10.f, 1.f);
		GCycles = 0x00000100u; // 512 cycles later, after the wrap
		PC->UpdateScreenFlash(nullptr, nullptr, 1);
		EXPECT_NEAR(PC->FlashTime, 0.512f, 1e-4f);
	}

	TEST(ScreenFlash, ARestartedTimeBaseSendsTheRunningValues)
	{
		FActorWorld World;
		FManualFlashClock Clock;
		APlayerController* PC = World.Spawn<APlayerController>();
		FRecordingSink Sink;
		GCycles = 0;
		PC->StartScreenFlash(2.f, 1.f);
		GCycles = 1000;
		// Set after a full second has passed on the clock, so a FlashTime of 0 below shows that
		// this second was dropped.
		PC->FlashFlags |= FLASH_RestartTimeBase;
		PC->UpdateScreenFlash(nullptr, &Sink, 0);
		ASSERT_EQ(Sink.Calls.size(), 1u);
		EXPECT_EQ(Sink.Calls[0].Mode, 0);
		EXPECT_FLOAT_EQ(Sink.Calls[0].A, PC->FlashBlend);
		EXPECT_FLOAT_EQ(Sink.Calls[0].B, PC->FlashAmount);
		EXPECT_EQ(PC->FlashTime, 0.f) << "the restarted base counts no time";
		EXPECT_EQ(PC->FlashFlags & FLASH_RestartTimeBase, 0u);
	}
}
