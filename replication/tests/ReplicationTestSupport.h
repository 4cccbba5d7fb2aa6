// Fixtures for tests that need the instance's Core and its scheduler.
#pragma once

#include "replication/Core/Core.h"
#include "replication/Core/CriticalSection.h"
#include "replication/Core/Job.h"
#include "replication/Core/Platform.h"
#include "replication/Core/Scheduler.h"
#include "replication/Core/Threads.h"
#include "replication/Core/Time.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace ReplicationTest {

// How the scheduler is driven: by a worker thread, by the test's thread
// with locks, or by the test's thread with every lock skipped.
enum class Mode { Threaded, Pumped, SingleThreaded };

inline const char* ModeName(Mode m) {
    switch (m) {
    case Mode::Threaded: return "Threaded";
    case Mode::Pumped: return "Pumped";
    default: return "SingleThreaded";
    }
}

class CoreFixture {
public:
    explicit CoreFixture(Mode mode) : m_mode(mode) {
        if (mode == Mode::SingleThreaded) Replication::CriticalSection::SetSingleThreaded(true);
        m_core = Replication::Core::Acquire();
    }
    ~CoreFixture() {
        StopWorkers();
        Replication::Core::ReleaseCore();
        Replication::CriticalSection::SetSingleThreaded(false);
    }
    Replication::Scheduler* Scheduler() const { return m_core->GetScheduler(); }
    Replication::Core* Core() const { return m_core; }
    void StartWorkers() {
        if (m_mode == Mode::Threaded) Scheduler()->GetWorkerThreads()->Start(1);
    }
    void StopWorkers() {
        if (m_mode == Mode::Threaded) Scheduler()->GetWorkerThreads()->Stop();
    }
    // Drives the scheduler until done() or the time limit passes.
    template <typename Done>
    bool RunUntil(Done done, Replication::uint32 limitMs = 3000) {
        const Replication::uint64 end = Replication::Time::GetSystemTime().GetValue() + limitMs;
        while (!done()) {
            if (Replication::Time::GetSystemTime().GetValue() > end) return false;
            if (m_mode == Mode::Threaded) Replication::Platform::Sleep(2);
            else Scheduler()->Dispatch(-1, true);
        }
        return true;
    }
    Mode GetMode() const { return m_mode; }

private:
    Mode m_mode;
    Replication::Core* m_core;
};

// The order in which jobs ran, shared between threads.
class Recorder {
public:
    void Add(const std::string& tag) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_order.push_back(tag);
    }
    std::vector<std::string> Get() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_order;
    }
    std::size_t Size() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_order.size();
    }
private:
    std::mutex m_lock;
    std::vector<std::string> m_order;
};

// Records its tag on each run; stays Ready for the given number of runs.
class RecordingJob : public Replication::Job {
public:
    RecordingJob(Recorder* recorder, std::string tag, int readyRuns = 0)
        : Job(u"RecordingJob"), m_recorder(recorder), m_tag(std::move(tag)), m_readyRuns(readyRuns) {}
    void Execute() override {
        m_recorder->Add(m_tag);
        ranAt = Replication::Time::GetSystemTime().GetValue();
        if (++m_runs <= m_readyRuns) SetState(Ready);
    }
    Replication::uint64 ranAt = 0;
private:
    Recorder* m_recorder;
    std::string m_tag;
    int m_readyRuns;
    int m_runs = 0;
};

}  // namespace ReplicationTest
