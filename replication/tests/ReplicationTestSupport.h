// The replication tests' shared helpers: text and log capture, the fixture
// of the instance's Core and its scheduler, the manual clock, and recorders
// of job runs.
#pragma once

#include "replication/Core/Buffer.h"
#include "replication/Core/Core.h"
#include "replication/Core/CriticalSection.h"
#include "replication/Core/Job.h"
#include "replication/Core/Log.h"
#include "replication/Core/LogLineHeader.h"
#include "replication/Core/Platform.h"
#include "replication/Core/Scheduler.h"
#include "replication/Core/String.h"
#include "replication/Core/Threads.h"
#include "replication/Core/Time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace ReplicationTest {


// Narrow copy of a layer text for assertions.
inline std::string Narrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text) out += static_cast<char>(*text < 256 ? *text : '?');
    return out;
}
inline std::string Narrow(const Replication::String& s) { return Narrow(s.CStr()); }

// The front of a log line as the header builds it: "(" fields ") ", or
// nothing when no field is on.
inline std::string HeaderFields(Replication::LogLineHeader& header) {
    char16_t buffer[128];
    header.Begin(buffer, 128);
    header.Open(buffer, 128);
    header.AddFields(buffer, 128);
    header.Close(buffer, 128);
    return Narrow(buffer);
}

// Lower-case hexadecimal text of bytes, for comparing digests with
// published vectors.
inline std::string HexOf(const unsigned char* bytes, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// A new buffer (one reference, the caller's) holding the bytes, with room
// for at least a kilobyte so that transforms in place may grow it.
inline Replication::Buffer* BufferOf(const void* bytes, std::size_t n) {
    auto* b = new Replication::Buffer(static_cast<Replication::uint32>(n + 1 > 1024 ? n + 1 : 1024));
    b->WriteAt(static_cast<const Replication::uint8*>(bytes), static_cast<Replication::uint32>(n), 0);
    return b;
}
inline Replication::Buffer* BufferOf(const std::string& text) { return BufferOf(text.data(), text.size()); }
inline Replication::Buffer* BufferOf(const std::vector<Replication::uint8>& bytes) { return BufferOf(bytes.data(), bytes.size()); }

// n bytes that differ from message to message (by seed) and along one, so
// that a misplaced or lost piece shows.
inline std::string PatternOf(Replication::uint32 n, Replication::uint32 seed) {
    std::string s(n, '\0');
    for (Replication::uint32 i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131u + seed * 7u) >> 3);
    return s;
}

// The bytes a buffer holds.
inline std::vector<Replication::uint8> BytesOf(const Replication::Buffer* b) {
    return b ? std::vector<Replication::uint8>(b->GetData(), b->GetData() + b->GetSize()) : std::vector<Replication::uint8>();
}

// Collects the lines a log writes.
class CaptureDevice : public Replication::LogOutputDevice {
public:
    explicit CaptureDevice(std::vector<std::string>* lines, std::mutex* lock) : m_lines(lines), m_lock(lock) {}
    void Output(const char16_t* line) override {
        std::lock_guard<std::mutex> guard(*m_lock);
        m_lines->push_back(Narrow(line));
    }
private:
    std::vector<std::string>* m_lines;
    std::mutex* m_lock;
};

// Installs capture devices and fresh formatters on both logs for a test's
// lifetime and restores the default devices and levels afterwards.
class LogCapture {
public:
    LogCapture() {
        Replication::Log::GetEventLog().SetOutputDevice(new CaptureDevice(&events, &lock));
        Replication::Log::GetTraceLog().SetOutputDevice(new CaptureDevice(&traces, &lock));
        Replication::Log::GetEventLog().SetFormatter(new Replication::LogLineHeader);
        Replication::Log::GetTraceLog().SetFormatter(new Replication::LogLineHeader);
    }
    ~LogCapture() {
        Replication::Log::GetEventLog().SetOutputDevice(new Replication::StandardOutputDevice);
        Replication::Log::GetTraceLog().SetOutputDevice(new Replication::StandardOutputDevice);
        Replication::Log::GetEventLog().SetLevel(2);
        Replication::Log::GetTraceLog().SetLevel(1);
    }
    std::vector<std::string> Events() { std::lock_guard<std::mutex> g(lock); return events; }
    std::vector<std::string> Traces() { std::lock_guard<std::mutex> g(lock); return traces; }
    std::mutex lock;
    std::vector<std::string> events;
    std::vector<std::string> traces;
};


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
    // The limit is on the real clock, so it holds under a ManualClock too;
    // it only bounds a failing wait.
    bool RunUntil(Done done, Replication::uint32 limitMs = 10000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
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

// Virtual milliseconds for the layer's clock while it lives: a sleep through
// the layer advances it by the time slept, and nothing else moves it but
// Advance. Timed waits then give the same verdict however loaded the machine.
class ManualClock {
public:
    explicit ManualClock(Replication::uint64 start = 1000) {
        Now().store(start);
        Replication::Time::SetClockSource(&Source());
    }
    ~ManualClock() { Replication::Time::SetClockSource(nullptr); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;
    void Advance(Replication::uint64 ms) { Now().fetch_add(ms); }
    Replication::uint64 Get() const { return Now().load(); }

private:
    static std::atomic<Replication::uint64>& Now() {
        static std::atomic<Replication::uint64> now{0};
        return now;
    }
    static const Replication::Time::ClockSource& Source() {
        static const Replication::Time::ClockSource source{
            [] { return Now().load(); },
            [](Replication::uint32 ms) { Now().fetch_add(ms); }};
        return source;
    }
};

// The order in which jobs ran and when, shared between threads: a run is
// recorded whole under the lock, so a reader that sees the tag also sees its
// time.
class Recorder {
public:
    void Add(const std::string& tag, Replication::uint64 at = 0) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_order.push_back(tag);
        m_times.push_back(at);
    }
    std::vector<std::string> Get() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_order;
    }
    std::size_t Size() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_order.size();
    }
    // The time of the first run recorded with the tag, 0 when none.
    Replication::uint64 TimeOf(const std::string& tag) {
        std::lock_guard<std::mutex> guard(m_lock);
        for (std::size_t i = 0; i < m_order.size(); ++i)
            if (m_order[i] == tag) return m_times[i];
        return 0;
    }
private:
    std::mutex m_lock;
    std::vector<std::string> m_order;
    std::vector<Replication::uint64> m_times;
};

// Records its tag and time on each run; stays Ready for the given number of runs.
class RecordingJob : public Replication::Job {
public:
    RecordingJob(Recorder* recorder, std::string tag, int readyRuns = 0)
        : Job(u"RecordingJob"), m_recorder(recorder), m_tag(std::move(tag)), m_readyRuns(readyRuns) {}
    void Execute() override {
        m_recorder->Add(m_tag, Replication::Time::GetSystemTime().GetValue());
        if (++m_runs <= m_readyRuns) SetState(Ready);
    }
private:
    Recorder* m_recorder;
    std::string m_tag;
    int m_readyRuns;
    int m_runs = 0;
};

}  // namespace ReplicationTest
