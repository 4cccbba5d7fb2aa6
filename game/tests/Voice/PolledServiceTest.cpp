// The polled service base on a manual performance counter: when timers run,
// what a poll measures, and the 32-bit millisecond clock's wrap.
#include "game/Voice/PolledService.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Counts at 10 kHz, so that a count is a tenth of a millisecond.
struct FManualCounter
{
	SQWORD Count = 0;
	FServiceClock Clock{10000, [this] { return Count; }};
	void AdvanceMs(DOUBLE Ms) { Count += (SQWORD)(Ms * 10.0); }
};

class FTestService : public FPolledService
{
public:
	explicit FTestService(FManualCounter& InCounter) : Counter(InCounter) { SetClock(InCounter.Clock); }
	const ANSICHAR* GetName() const override { return "TestService"; }
	INT GetState() const override { return 0; }
	UBOOL IsBusy() const override { return 0; }
	INT Work(void*) override
	{
		Counter.AdvanceMs(WorkMs);
		return 7;
	}
	FManualCounter& Counter;
	DOUBLE WorkMs = 0.0;
};

TEST(PolledServiceTest, ATimerRunsOnlyAfterStrictlyMoreThanItsIntervalAndAtMostOncePerPoll)
{
	struct Case
	{
		DOUBLE StartMs;
		DOUBLE AfterMs;
		INT Runs;
	} Cases[] = {
		{1000.0, 99.0, 0},
		{1000.0, 100.0, 0},
		{1000.0, 101.0, 1},
		{1000.0, 5000.0, 1},
		// Added just before the 32-bit millisecond clock wraps, due just after.
		{4294967295.0 - 50.0, 151.0, 1},
		{4294967295.0 - 50.0, 100.0, 0},
	};
	for (const Case& C : Cases)
	{
		FManualCounter Counter;
		Counter.AdvanceMs(C.StartMs);
		FTestService Service(Counter);
		INT Runs = 0;
		Service.AddTimer(100, [&](FPolledService&) { ++Runs; });
		Counter.AdvanceMs(C.AfterMs);
		EXPECT_EQ(Service.Poll(nullptr), 7);
		EXPECT_EQ(Runs, C.Runs) << C.StartMs << " + " << C.AfterMs;
		// The same instant again: a timer that ran has just been reset.
		Service.Poll(nullptr);
		EXPECT_EQ(Runs, C.Runs) << C.StartMs << " + " << C.AfterMs << " polled again";
	}
}

TEST(PolledServiceTest, DueTimersRunInTheOrderTheyWereAdded)
{
	FManualCounter Counter;
	FTestService Service(Counter);
	std::vector<INT> Order;
	Service.AddTimer(10, [&](FPolledService&) { Order.push_back(1); }, 5, 6);
	Service.AddTimer(30, [&](FPolledService&) { Order.push_back(2); });
	Service.AddTimer(10, [&](FPolledService&) { Order.push_back(3); });
	EXPECT_EQ(Service.GetTimerCount(), 3);
	Counter.AdvanceMs(20);
	Service.Poll(nullptr);
	Counter.AdvanceMs(20);
	Service.Poll(nullptr);
	EXPECT_EQ(Order, (std::vector<INT>{1, 3, 1, 2, 3}));
}

TEST(PolledServiceTest, APollMeasuresTheTimeItsWorkTook)
{
	FManualCounter Counter;
	FTestService Service(Counter);
	EXPECT_EQ(Service.LastPollMs, 0.0);
	Service.Poll(nullptr);
	EXPECT_EQ(Service.LastPollMs, 0.0);
	Service.WorkMs = 2.5;
	Service.Poll(nullptr);
	EXPECT_DOUBLE_EQ(Service.LastPollMs, 2.5);
	// On the process clock an empty poll still measures a small non-negative time.
	FManualCounter Unused;
	FTestService Real(Unused);
	Real.SetClock(FServiceClock::Process());
	Real.Poll(nullptr);
	EXPECT_GE(Real.LastPollMs, 0.0);
	EXPECT_LT(Real.LastPollMs, 1000.0);
}

TEST(PolledServiceTest, TheAllocatorSlotHoldsWhatWasInstalledUntilCleared)
{
	int Adapter = 0;
	EXPECT_EQ(GetGlobalAllocator(), nullptr);
	SetGlobalAllocator(&Adapter);
	EXPECT_EQ(GetGlobalAllocator(), &Adapter);
	SetGlobalAllocator(nullptr);
	EXPECT_EQ(GetGlobalAllocator(), nullptr);
}

}
