// The worker thread's statuses and its stop protocol: a stop is asked for
// once and then looked at on later frames, never waited for; a worker whose
// thread never started counts as stopped. The step under test blocks on an
// event the test controls, so no verdict depends on scheduling.
#include "online/CWorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
class FGatedWorker : public CWorkerThread
{
public:
	CManualEvent Entered;
	CManualEvent Release;
	std::atomic<int> Steps{0};
	~FGatedWorker() override { Release.Signal(); }
	void Step() override
	{
		++Steps;
		Entered.Signal();
		Release.Wait(60000);
	}
};

TEST(WorkerThreadTest, StatusesBeforeDuringAndAfterTheBody)
{
	FGatedWorker Worker;
	uint32_t Code = 7;
	EXPECT_EQ(Worker.GetExitCode(nullptr), KVWORKER_POINTER);
	EXPECT_EQ(Worker.GetExitCode(&Code), KVWORKER_FAIL) << "no thread yet";

	ASSERT_EQ(Worker.Start(), KVWORKER_OK);
	EXPECT_EQ(Worker.Start(), KVWORKER_FAIL) << "a second thread is never started";
	ASSERT_TRUE(Worker.Entered.Wait(60000));
	EXPECT_EQ(Worker.GetExitCode(&Code), KVWORKER_STILL_RUNNING);
	EXPECT_EQ(Code, KVWORKER_STILL_ACTIVE);

	// The step is in the middle of its work: the stop is asked for and
	// reported not done, and the caller goes on.
	EXPECT_FALSE(Worker.TryStop());
	EXPECT_TRUE(Worker.WaitForStop(0));
	EXPECT_FALSE(Worker.TryStop());
	Worker.Release.Signal();
	EXPECT_EQ(Worker.WaitDone(60000), 0u);
	EXPECT_TRUE(Worker.TryStop());
	EXPECT_EQ(Worker.Steps.load(), 1) << "no step runs after the stop was asked for";
	EXPECT_EQ(Worker.Close(), KVWORKER_OK);
	EXPECT_FALSE(Worker.HasThread());
}

// Without a thread there is nothing to wait for: the stop is reported done at
// once, so the state machine that made the worker is not stuck forever.
TEST(WorkerThreadTest, AWorkerWithoutAThreadCountsAsStopped)
{
	FGatedWorker Worker;
	EXPECT_TRUE(Worker.TryStop());
	EXPECT_TRUE(Worker.WaitForStop(0));
}
} // namespace
