// Shared helpers of the replication tests.
#pragma once

#include "replication/Core/Log.h"
#include "replication/Core/LogLineHeader.h"
#include "replication/Core/String.h"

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

}  // namespace ReplicationTest
