/*
 * Writes formatted lines to an output device through two process-wide logs, one for events and one
 * for tracing. The functions that take a level drop messages below the log's own level; Print then
 * asks the filter, lets the formatter build the line in a stack buffer and passes it to the
 * device. A log owns its device, formatter and filter, and deletes them when they are replaced.
 */
#include "replication/Core/Log.h"

#include "replication/Core/LogLineHeader.h"
#include "replication/Core/TextFormat.h"
#include "Platform/PlatformShim.h"

namespace Replication {

namespace {
class EventLog : public Log {
public:
    EventLog() : Log(2) { m_isEventLog = true; }
    void AppendLevelText(WChar* line, std::size_t room, uint32 level) override {
        const WChar* name = GetLevelName(level);
        if (name) AppendText(line, room, u"%s|", name);
    }
};
}  // namespace

void StandardOutputDevice::Output(const WChar* line) { Shim::WriteStandardOutputLine(line); }

Log::Log(uint32 level)
    : m_device(new StandardOutputDevice), m_formatter(new LogLineHeader), m_filter(nullptr), m_level(level) {}

Log::~Log() {
    delete m_device;
    delete m_formatter;
    delete m_filter;
}

// Both logs live for the whole process; they are made on first use so that
// static objects of the layer may log while they are constructed.
Log& Log::GetEventLog() {
    static Log* log = new EventLog;
    return *log;
}

Log& Log::GetTraceLog() {
    static Log* log = new Log(1);
    return *log;
}

// Null means that no level text is written, as for 1, 2 and 5; a level outside 1 to 5, such as the
// 0 from Printf, gives Unknown.
const WChar* Log::GetLevelName(uint32 level) {
    switch (level) {
    case 1: case 2: case 5: return nullptr;
    case 3: return u"Warning";
    case 4: return u"Critical";
    default: return u"Unknown";
    }
}

void Log::AppendLevelText(WChar*, std::size_t, uint32) {}

void Log::Print(const WChar* format, va_list args, uint32 level) {
    if (!m_device || !m_formatter) return;
    if (m_filter && !m_filter->MayWrite()) return;
    WChar line[LineCapacity];
    line[0] = 0;
    m_formatter->Begin(line, LineCapacity);
    m_formatter->Open(line, LineCapacity);
    // Has to come between Open and Close: the level text ends in a separator like the header
    // fields, and Close replaces the last separator with the closing bracket.
    AppendLevelText(line, LineCapacity, level);
    m_formatter->AddFields(line, LineCapacity);
    m_formatter->Close(line, LineCapacity);
    m_formatter->Indent(line, LineCapacity);
    m_formatter->AddMessage(line, LineCapacity, format, args);
    m_formatter->End(line, LineCapacity);
    m_device->Output(line);
}

void Log::Printf(const WChar* format, ...) {
    va_list args;
    va_start(args, format);
    // Goes straight to Print, so m_level does not hold such a line back.
    Print(format, args, 0);
    va_end(args);
}

void Log::PrintIfLevel(uint32 level, const WChar* format, ...) {
    if (level < m_level) return;
    va_list args;
    va_start(args, format);
    Print(format, args, level);
    va_end(args);
}

void Log::PrintEvent(uint32 level, const WChar* format, ...) {
    Log& log = GetEventLog();
    if (level < log.m_level) return;
    va_list args;
    va_start(args, format);
    log.Print(format, args, level);
    va_end(args);
}

void Log::SetOutputDevice(LogOutputDevice* device) {
    // Without this test, setting the current device again would delete it and keep the dead
    // pointer. Null is accepted and silences the log, since Print returns when it has no device.
    if (device == m_device) return;
    delete m_device;
    m_device = device;
}

void Log::SetFormatter(LogLineHeader* formatter) {
    if (formatter == m_formatter) return;
    delete m_formatter;
    m_formatter = formatter;
}

void Log::SetFilter(LogFilter* filter) {
    if (filter == m_filter) return;
    delete m_filter;
    m_filter = filter;
}

Log::TraceIndent::TraceIndent(uint32 n) : m_amount(n) {
    if (LogLineHeader* f = GetTraceLog().GetFormatter()) f->IncreaseIndent(n);
}

Log::TraceIndent::~TraceIndent() {
    if (LogLineHeader* f = GetTraceLog().GetFormatter()) f->DecreaseIndent(m_amount);
}

}  // namespace Replication
