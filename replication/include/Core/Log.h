// The layer's two process-wide logs: the event log (filtered by level) and
// the trace log (filtered by a mask of trace flags).
#pragma once

#include "replication/Core/MemoryManager.h"

#include <cstdarg>

namespace Replication {

class LogLineHeader;

class LogOutputDevice : public RootObject {
public:
    virtual ~LogOutputDevice() = default;
    virtual void Output(const WChar* line) = 0;
};

class LogFilter : public RootObject {
public:
    virtual ~LogFilter() = default;
    virtual bool MayWrite() = 0;
};

namespace TraceFlag {
constexpr uint32 Jobs = 0x400;
}

class Log : public RootObject {
public:
    static constexpr std::size_t LineCapacity = 4094;

    explicit Log(uint32 level);
    virtual ~Log();
    virtual void Printf(const WChar* format, ...);
    virtual void AppendLevelText(WChar* line, std::size_t room, uint32 level);

    static Log& GetEventLog();
    static Log& GetTraceLog();
    static void PrintEvent(uint32 level, const WChar* format, ...);
    static const WChar* GetLevelName(uint32 level);

    void Print(const WChar* format, va_list args, uint32 level);
    void PrintIfLevel(uint32 level, const WChar* format, ...);
    void SetLevel(uint32 level) { m_level = level; }
    uint32 GetLevel() const { return m_level; }
    bool IsTraceEnabled(uint32 flags) const { return (m_level & flags) == flags; }

    // Each replaces the owned object and deletes the old one (null allowed).
    void SetOutputDevice(LogOutputDevice* device);
    void SetFormatter(LogLineHeader* formatter);
    void SetFilter(LogFilter* filter);
    LogLineHeader* GetFormatter() const { return m_formatter; }
    LogOutputDevice* GetOutputDevice() const { return m_device; }

    // Indents the trace log by n for its lifetime.
    class TraceIndent {
    public:
        explicit TraceIndent(uint32 n);
        ~TraceIndent();
        TraceIndent(const TraceIndent&) = delete;
        TraceIndent& operator=(const TraceIndent&) = delete;
    private:
        uint32 m_amount;
    };

protected:
    bool m_isEventLog = false;

private:
    LogOutputDevice* m_device;
    LogLineHeader* m_formatter;
    LogFilter* m_filter;
    uint32 m_level;
};

// The default device: each line and a line feed to the standard output.
class StandardOutputDevice : public LogOutputDevice {
public:
    void Output(const WChar* line) override;
};

}  // namespace Replication
