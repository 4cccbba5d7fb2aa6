// The server commandlet's loop over a manual clock: ticks with the time since
// the last reading, the measured tick rate, the frame-rate sleep, and its end.
#include "engine/Session/ServerCommandlet.h"
#include "engine/Session/UnEngine.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

// An engine that records its ticks and asks to stop after a number of them.
class UEngineTestLoopEngine : public UEngine
{
	DECLARE_BASE_CLASS(UEngineTestLoopEngine, UEngine, 0, EngineTest)
	explicit UEngineTestLoopEngine(EInternal X) : UEngine(X) {}
	~UEngineTestLoopEngine() override { DestroyOnce(); }
	std::vector<FLOAT> Ticks;
	INT StopAfter = 0;
	FLOAT MaxRate = 0.0f;
	void Tick(FLOAT Delta) override
	{
		Ticks.push_back(Delta);
		if (static_cast<INT>(Ticks.size()) >= StopAfter) GExitRequested = 1;
	}
	FLOAT GetMaxFrameRate() override { return MaxRate; }
};
IMPLEMENT_CLASS(UEngineTestLoopEngine)

namespace
{
	// Each reading is a quarter second after the one before.
	struct FManualClock : FServerLoopClock
	{
		DOUBLE Now = 10.0;
		std::vector<FLOAT> Sleeps;
		DOUBLE Seconds() override { Now += 0.25; return Now; }
		void Sleep(FLOAT Seconds) override { Sleeps.push_back(Seconds); }
	};

	class ServerCommandletTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			enginetest::StartObjectSystem();
			Engine = static_cast<UEngineTestLoopEngine*>(UObject::ConstructObject(UEngineTestLoopEngine::StaticClass(), GTransientPackage));
			ASSERT_NE(Engine, nullptr);
			GExitRequested = 0;
		}
		void TearDown() override
		{
			delete Engine;
			GExitRequested = 0;
			GMainLoopRunning = 0;
		}
		UEngineTestLoopEngine* Engine = nullptr;
	};
}

TEST_F(ServerCommandletTest, TicksUntilExitMeasuringTheRateWithoutSleepingWhenUncapped)
{
	Engine->StopAfter = 6;
	FManualClock Clock;
	UServerCommandlet::RunEngineLoop(Engine, Clock);
	ASSERT_EQ(Engine->Ticks.size(), 6u);
	for (FLOAT T : Engine->Ticks) EXPECT_FLOAT_EQ(T, 0.25f);
	// Five ticks in the first 1.25 seconds.
	EXPECT_FLOAT_EQ(Engine->CurrentTickRate, 4.0f);
	EXPECT_TRUE(Clock.Sleeps.empty());
	EXPECT_FALSE(GMainLoopRunning);
}

TEST_F(ServerCommandletTest, ACapSleepsForWhatIsLeftOfTheFrame)
{
	Engine->StopAfter = 3;
	Engine->MaxRate = 2.0f;
	FManualClock Clock;
	UServerCommandlet::RunEngineLoop(Engine, Clock);
	// Half a second per frame, a quarter of it spent between the two readings.
	ASSERT_EQ(Clock.Sleeps.size(), 3u);
	for (FLOAT S : Clock.Sleeps) EXPECT_FLOAT_EQ(S, 0.25f);
	// A frame that took longer than the cap sleeps for nothing.
	Engine->Ticks.clear();
	GExitRequested = 0;
	Engine->MaxRate = 8.0f;
	FManualClock Slow;
	UServerCommandlet::RunEngineLoop(Engine, Slow);
	ASSERT_EQ(Slow.Sleeps.size(), 3u);
	EXPECT_FLOAT_EQ(Slow.Sleeps[0], 0.0f);
}

TEST_F(ServerCommandletTest, ALoopAlreadyAskedToStopNeverTicks)
{
	GExitRequested = 1;
	FManualClock Clock;
	UServerCommandlet::RunEngineLoop(Engine, Clock);
	EXPECT_TRUE(Engine->Ticks.empty());
}
