/*
 * Exercises the threading support: launching and joining threads, a worker pool, events in
 * numbered places, values and caller stacks kept per thread, and profiling reports. Small thread
 * classes store what they saw in members, which the tests read after Wait or join unless the
 * member is atomic. Failed calls leave a code in SystemError, so tests clear it first to keep an
 * older code from passing the check. The profiling tests read the report lines from a LogCapture
 * and, for periodic reports, set the time through a clock hook.
 */
#include "replication/Core/CallerIdentityStack.h"
#include "replication/Core/EventHandler.h"
#include "replication/Core/Platform.h"
#include "replication/Core/ProfilingUnit.h"
#include "replication/Core/SystemError.h"
#include "replication/Core/ThreadLocal.h"
#include "replication/Core/Threads.h"
#include "replication/Core/Time.h"
#include "ReplicationTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Replication;
using ReplicationTest::Narrow;

namespace {
class SleepyThread : public ObjectThreadRoot {
public:
    explicit SleepyThread(uint32 ms) : ObjectThreadRoot(u"Sleepy"), m_ms(ms) {}
    uint32 Body() override {
        // Stamped before the thread says it runs: Launch returns as soon as
        // it does, and the test reads the stamp right after.
        began = Time::GetSystemTime().GetValue();
        MarkRunning();
        nameSeen = Narrow(GetCurrentThreadName());
        self = GetCurrentThreadObject();
        priority = GetPriority();
        Platform::Sleep(m_ms);
        return 0;
    }
    std::atomic<uint64> began{0};
    // This member and the two below are written after MarkRunning and are not atomic, so they may
    // be read only once Wait has joined the thread.
    std::string nameSeen;
    ObjectThreadRoot* self = nullptr;
    // Starts at a value the test does not expect, so the check for 0 fails if Body never gets to
    // set it.
    int32 priority = -99;
private:
    uint32 m_ms;
};

class CountingPool : public WorkerThreads {
public:
    // inWork rises first and falls last, so a value of 0 means that no call is halfway through.
    void DoWork() override {
        inWork.fetch_add(1);
        Platform::Sleep(5);
        works.fetch_add(1);
        inWork.fetch_sub(1);
    }
    std::atomic<int> works{0};
    std::atomic<int> inWork{0};
};
}  // namespace

TEST(ReplicationThreads, LaunchReturnsOnceTheBodyRunsAndWaitJoins) {
    // The 60 ms keep the thread alive while the second Launch is refused and Wait(5) runs out of
    // time.
    SleepyThread t(60);
    // The thread takes its default priority when it starts, so this comes before Launch. The
    // setting is static and outlasts the test, hence the call at the end.
    ObjectThreadRoot::SetDefaultPriority(0);
    ASSERT_TRUE(t.Launch());
    EXPECT_NE(t.began.load(), 0u);   // the body had begun
    // The test's own thread was not started through ObjectThreadRoot and so has no thread object.
    EXPECT_EQ(ObjectThreadRoot::GetCurrentThreadObject(), nullptr);
    SystemError::ClearLastError();
    EXPECT_FALSE(t.Launch());
    EXPECT_EQ(SystemError::GetLastError(), 0xE000000Eu);
    EXPECT_FALSE(t.Wait(5));
    EXPECT_EQ(SystemError::GetLastError(), 0xE000000Cu);
    EXPECT_TRUE(t.Wait(0xFFFFFFFFu));
    EXPECT_TRUE(t.Wait(0));   // no thread any more
    EXPECT_EQ(t.nameSeen, "Sleepy");
    EXPECT_EQ(t.self, &t);
    EXPECT_EQ(t.priority, 0);   // the default when the thread started
    ObjectThreadRoot::SetDefaultPriority(1);
}

// Stop on a pool that was not started and Start on a running one both return false, and the
// refused Start leaves the three workers as they are. Names count from 1 while the index counts
// from 0, so worker 0 is "WorkerThread ID 1".
TEST(ReplicationThreads, WorkerPoolNamesStartsAndStops) {
    CountingPool pool;
    EXPECT_FALSE(pool.Stop());
    ASSERT_TRUE(pool.Start(3));
    EXPECT_EQ(pool.Count(), 3u);
    EXPECT_FALSE(pool.Start(1));
    EXPECT_EQ(pool.Count(), 3u);
    for (uint32 i = 0; i < 3; ++i) EXPECT_EQ(Narrow(pool.GetWorkerName(i)), "WorkerThread ID " + std::to_string(i + 1));
    EXPECT_FALSE(pool.IsCurrentThreadAWorker());
    // Leaves time for several DoWork calls of 5 ms, so that works is above 0 when the pool stops.
    Platform::Sleep(20);
    ASSERT_TRUE(pool.Stop());
    EXPECT_EQ(pool.inWork.load(), 0);   // every DoWork had returned
    EXPECT_GT(pool.works.load(), 0);
    EXPECT_EQ(pool.Count(), 0u);
    EXPECT_EQ(pool.GetPoolState(), WorkerThreads::Stopped);
}

// The events take places 0, 1 and 2. With 1 and then 0 freed, the next event must get 0, and c
// stays at 2 because places do not shift. Two more events fill 1 and 3, so one beyond that gets
// nullptr.
TEST(ReplicationEvents, PlacesAreReusedLowestFirst) {
    EventHandler handler(4);
    Event* a = handler.CreateEvent(1, 0);
    Event* b = handler.CreateEvent(2, 0);
    Event* c = handler.CreateEvent(3, 0);
    EXPECT_EQ(handler.PlaceOf(b), 1);
    handler.DeleteEvent(b);
    handler.DeleteEvent(a);
    Event* again = handler.CreateEvent(9, 9);
    EXPECT_EQ(handler.PlaceOf(again), 0);
    EXPECT_EQ(handler.GetUsed(), 2u);
    EXPECT_EQ(handler.PlaceOf(c), 2);
    handler.CreateEvent(0, 0);
    handler.CreateEvent(0, 0);
    EXPECT_EQ(handler.CreateEvent(0, 0), nullptr);   // all four places taken
}

TEST(ReplicationEvents, WaitReturnsTheSignalledEventAndSkipsFreedPlaces) {
    EventHandler handler(3);
    Event* a = handler.CreateEvent(1, 0);
    Event* b = handler.CreateEvent(2, 0);
    Event* out = nullptr;
    SystemError::ClearLastError();
    EXPECT_FALSE(handler.Wait(20, &out));
    EXPECT_EQ(SystemError::GetLastError(), 0xE000000Cu);
    b->Signal();
    EXPECT_TRUE(b->IsSignalled());
    ASSERT_TRUE(handler.Wait(100, &out));
    EXPECT_EQ(out, b);
    EXPECT_FALSE(b->IsSignalled());   // auto-reset
    handler.SignalPlace(2);           // a free place: skipped
    // The signal comes about 30 ms later, so the wait must neither return early for the free place
    // nor report b, whose signal is already used up.
    std::thread later([a] { Platform::Sleep(30); a->Signal(); });
    ASSERT_TRUE(handler.Wait(1000, &out));
    EXPECT_EQ(out, a);
    later.join();
}

// A thread reads the default 5 until it sets a value of its own. The other thread sees 5 although
// 7 is set here, and its 11 does not change the 7.
TEST(ReplicationThreadLocal, DefaultsPerThreadAndCleanupAtThreadEnd) {
    ThreadLocal<int> value(5);
    value.Set(7);
    uint32 workerId = 0;
    std::thread other([&] {
        EXPECT_EQ(value.Get(), 5);
        value.Set(11);
        EXPECT_EQ(value.Get(), 11);
        workerId = Platform::GetCurrentThreadId();
    });
    other.join();
    EXPECT_EQ(value.Get(), 7);
    EXPECT_TRUE(value.HasEntryFor(workerId));   // not a layer thread: nobody cleared it

    class Writer : public ObjectThreadRoot {
    public:
        explicit Writer(ThreadLocal<int>& v) : ObjectThreadRoot(u"Writer"), m_v(v) {}
        uint32 Body() override { MarkRunning(); m_v.Set(99); id = Platform::GetCurrentThreadId(); return 0; }
        uint32 id = 0;
    private:
        ThreadLocal<int>& m_v;
    } writer(value);
    ASSERT_TRUE(writer.Launch());
    // Launch returns at MarkRunning, before the value and the id are set, so both may be looked at
    // only after this wait without limit.
    ASSERT_TRUE(writer.Wait(0xFFFFFFFFu));
    EXPECT_FALSE(value.HasEntryFor(writer.id));   // a layer thread removes its values
    value.ClearAll();
    EXPECT_EQ(value.EntryCount(), 0u);
}

// An empty stack gives 0 for both ids, and Pop on it does nothing. The other thread starts at
// depth 0 although two entries are pushed here, and its own entry does not show here: one Pop
// leaves 1 on top.
TEST(ReplicationCallerIdentity, PerThreadStack) {
    CallerIdentityStack stack;
    EXPECT_EQ(stack.TopPID(), 0u);
    EXPECT_EQ(stack.TopCID(), 0u);
    stack.Pop();
    stack.Push(1, 10);
    stack.Push(2, 20);
    EXPECT_EQ(stack.TopPID(), 2u);
    EXPECT_EQ(stack.TopCID(), 20u);
    std::thread other([&] { EXPECT_EQ(stack.Depth(), 0u); stack.Push(5, 5); });
    other.join();
    stack.Pop();
    EXPECT_EQ(stack.TopPID(), 1u);
    EXPECT_EQ(stack.Depth(), 1u);
}

TEST(ReplicationProfiling, SamplesAndReports) {
    ReplicationTest::LogCapture capture;
    {
        ProfilingUnit unit(u"Unit", 0);
        // The minimum starts at the largest 64-bit value, so the first sample of 500 replaces it.
        EXPECT_EQ(unit.GetMinimum(), ~0ull);
        EXPECT_FALSE(unit.AddSample(500));
        EXPECT_EQ(unit.GetTotal(), 500u);
        EXPECT_EQ(unit.GetMinimum(), 500u);
        EXPECT_EQ(unit.GetMaximum(), 500u);
        EXPECT_EQ(unit.GetLast(), 500u);
        EXPECT_EQ(unit.GetCount(), 1u);
        unit.EnableReporting(true);
        unit.AddSample(100);
        EXPECT_EQ(unit.GetMinimum(), 100u);
        EXPECT_TRUE(capture.Events().empty());   // period 0 never reports from a sample
        Platform::Sleep(2);
    }
    const auto lines = capture.Events();
    ASSERT_EQ(lines.size(), 7u);   // reported once on destruction
    EXPECT_EQ(lines[0], "Profiling Unit Unit: ");
    EXPECT_EQ(lines[2].substr(0, 14), "\tOccurence  : ");
}

// The slot is the time divided by the period: 10500 gives 10, 11200 gives 11 and 12001 gives 12.
// The last sample reports although only 801 ms have passed, because the slot counts and not the
// distance.
TEST(ReplicationProfiling, PeriodicReportAtMostOncePerSlot) {
    ReplicationTest::LogCapture capture;
    Time::SetClockHook([]() -> uint64 { return 10500; });
    ProfilingUnit unit(u"Periodic", 1000);
    unit.EnableReporting(true);
    Time::SetClockHook([]() -> uint64 { return 11200; });
    EXPECT_TRUE(unit.AddSample(1));    // slot 11 differs from the start slot
    EXPECT_FALSE(unit.AddSample(1));   // same second
    Time::SetClockHook([]() -> uint64 { return 12001; });
    EXPECT_TRUE(unit.AddSample(1));
    unit.EnableReporting(false);
    // The hook is static and would hold time still for later tests.
    Time::SetClockHook(nullptr);
    // Two samples reported, at 7 lines each.
    EXPECT_EQ(capture.Events().size(), 14u);
}
