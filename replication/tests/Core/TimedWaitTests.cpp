/*
 * Runs timed waits to their end and checks when each one stops, in two of the cases on a manual
 * clock so that expiry is exact. A caller loops on Check, which returns true to go on; time passes
 * inside Check, since nothing else in the loops moves the clock. On expiry the signalling mode
 * returns false and leaves an error code, while the logging mode writes a line and still returns
 * true. The last case looks up the text of that code without and then with the platform instance.
 */
#include "replication/Core/Platform.h"
#include "replication/Core/SystemError.h"
#include "replication/Core/TimedWait.h"
#include "ReplicationTestSupport.h"

#include <gtest/gtest.h>

using namespace Replication;
using ReplicationTest::LogCapture;
using ReplicationTest::Narrow;

TEST(ReplicationTimedWait, SignallingModeExpiresWithTimeout) {
    ReplicationTest::ManualClock clock;
    TimedWait wait(10, 25);
    SystemError::ClearLastError();
    int steps = 0;
    while (wait.Check(u"cond", u"here.cpp", 5)) ++steps;
    EXPECT_EQ(steps, 2);   // 10 and 20 ms are inside 25 ms, 30 is not
    EXPECT_EQ(SystemError::GetLastError(), 0xE000000Cu);
    EXPECT_EQ(wait.GetRemaining(), 0u);
    EXPECT_EQ(TimedWait(10, TimedWait::Forever).GetRemaining(), TimedWait::Forever);
}

TEST(ReplicationTimedWait, AWaitEndsOnlyOnceItsTimeIsExceeded) {
    // Steps of 10 ms: reaching the total exactly still goes on, one more
    // millisecond past it ends the wait.
    struct Case { uint32 total; int steps; } const cases[] = {{20, 2}, {19, 1}, {21, 2}, {0, 0}, {10, 1}};
    // With a total of 19, the step to 10 goes on and the step to 20 ends the wait, giving 1; with
    // 0 the first step already exceeds it.
    for (const Case& c : cases) {
        ReplicationTest::ManualClock clock;
        TimedWait wait(10, c.total);
        int steps = 0;
        while (wait.Check(u"cond", u"here.cpp", 5)) ++steps;
        EXPECT_EQ(steps, c.steps) << c.total;
    }
    // Without a total the logging wait never logs.
    ReplicationTest::ManualClock clock;
    LogCapture capture;
    TimedWait forever(1000, TimedWait::Forever, TimedWait::Logging);
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(forever.Check(u"cond", u"here.cpp", 5));
    EXPECT_TRUE(capture.Events().empty());
    EXPECT_FALSE(forever.HasExpired());
}

TEST(ReplicationTimedWait, LoggingModeWritesACriticalLineAndGoesOn) {
    LogCapture capture;
    // A total of 0 is exceeded by the first 5 ms step, so one Check yields the line.
    TimedWait wait(5, 0, TimedWait::Logging);
    SystemError::ClearLastError();
    EXPECT_TRUE(wait.Check(u"GetTotalQueueSize()>0", u"Scheduler.cpp", 42));
    EXPECT_EQ(SystemError::GetLastError(), 0u);
    ASSERT_EQ(capture.Events().size(), 1u);
    EXPECT_EQ(capture.Events()[0],
              "(Critical) Timeout occured waiting to satisfy GetTotalQueueSize()>0, at <Scheduler.cpp,42>");
}

TEST(ReplicationPlatform, CoreTextsLiveWithThePlatform) {
    Platform::Destroy();
    WChar text[64];
    SystemError::GetErrorMessage(0xE000000Cu, text, 64);
    EXPECT_EQ(Narrow(text), "Unknown error code");
    ASSERT_NE(Platform::Create(), nullptr);
    EXPECT_EQ(Platform::Create(), Platform::GetInstance());
    SystemError::GetErrorMessage(0xE000000Cu, text, 64);
    EXPECT_EQ(Narrow(text), "Timeout occured");
}
