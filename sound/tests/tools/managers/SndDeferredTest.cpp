/*
 * Checks the queue of deferred calls: order, cancelling, entries added while it runs, and that a
 * mixing pass empties it. Record and Chain note their arguments in the list behind Calls, which
 * has to be cleared before each test.
 */
#include "SndDeferred.h"
#include "SndEngineFixture.h"
#include "SndTestSupport.h"

#include <vector>

namespace
{
std::vector<intptr_t>& Calls()
{
	static std::vector<intptr_t> C;
	return C;
}
void Record(intptr_t A) { Calls().push_back(A); }
// Defers another entry from inside a call, as a theme step raising the next part does.
void Chain(intptr_t A)
{
	Calls().push_back(A);
	// Ends the chain at 103; without a bound a single pass would never empty the queue.
	if (A < 103)
		SND_fn_bDefer(Chain, A + 1);
}
} // namespace

class SndDeferredTest : public SndTest
{
protected:
	void SetUp() override
	{
		SndTest::SetUp();
		Calls().clear();
	}
	void TearDown() override
	{
		// The queue is global, so leftovers of a failed test are run here instead of in the next
		// one.
		SND_fn_vRunDeferred();
		SndTest::TearDown();
	}
};

TEST_F(SndDeferredTest, EntriesRunOldestFirstAndCancelledOnesNever)
{
	for (intptr_t A : {1, 2, 3, 2, 4})
		ASSERT_TRUE(SND_fn_bDefer(Record, A));
	EXPECT_EQ(SND_fn_ulGetDeferredCount(), 5u);
	// Cancelling goes by argument and removes both entries with 2, at once: the count falls from 5
	// to 3 before anything runs.
	SND_fn_vCancelDeferred(2);
	EXPECT_EQ(SND_fn_ulGetDeferredCount(), 3u);
	EXPECT_TRUE(Calls().empty());
	SND_fn_vRunDeferred();
	EXPECT_EQ(Calls(), (std::vector<intptr_t>{1, 3, 4}));
	EXPECT_EQ(SND_fn_ulGetDeferredCount(), 0u);
	EXPECT_FALSE(SND_fn_bDefer(nullptr, 5));
}

TEST_F(SndDeferredTest, EntriesDeferredByACallRunInTheSamePass)
{
	ASSERT_TRUE(SND_fn_bDefer(Chain, 100));
	ASSERT_TRUE(SND_fn_bDefer(Record, 7));
	SND_fn_vRunDeferred();
	// New entries go to the back, so 7, queued before the pass, runs ahead of 101.
	EXPECT_EQ(Calls(), (std::vector<intptr_t>{100, 7, 101, 102, 103}));
	EXPECT_EQ(SND_fn_ulGetDeferredCount(), 0u);
}

class SndDeferredMixingTest : public SndEngineTest
{
};

TEST_F(SndDeferredMixingTest, MixingPassRunsWhatWasDeferred)
{
	ASSERT_TRUE(Started);
	Calls().clear();
	ASSERT_TRUE(SND_fn_bDefer(Record, 11));
	EXPECT_TRUE(Calls().empty());
	ASSERT_EQ(Timers.Fire(), 1u);
	EXPECT_EQ(Calls(), (std::vector<intptr_t>{11}));
}
