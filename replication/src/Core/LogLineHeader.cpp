/*
 * Builds the bracketed header in front of a log line, piece by piece in the caller's buffer.
 * Log::Print calls the steps in order from Begin to End, and they add to the text left by the
 * steps before. Which fields appear depends on settings of the object, while the callbacks that
 * supply the station, connection and similar values are shared by all headers.
 */
#include "replication/Core/LogLineHeader.h"

#include "replication/Core/DateTime.h"
#include "replication/Core/TextFormat.h"
#include "replication/Core/Time.h"
#include "Platform/PlatformShim.h"

#include <atomic>

namespace Replication {

namespace {
std::atomic<LogLineHeader::Callback> g_headerClock{nullptr};
std::atomic<LogLineHeader::Callback> g_station{nullptr};
std::atomic<LogLineHeader::Callback> g_context{nullptr};
std::atomic<LogLineHeader::Callback> g_connection{nullptr};
std::atomic<LogLineHeader::Callback> g_principal{nullptr};

void AppendCallbackField(WChar* buffer, std::size_t capacity, LogLineHeader::Callback callback,
                         const WChar* format, const WChar* unknown) {
    // A callback that returns 0 is treated like one that is not set: both give the unknown text.
    const uint32 value = callback ? callback() : 0;
    if (value) AppendText(buffer, capacity, format, value);
    else AppendText(buffer, capacity, u"%s", unknown);
}
}  // namespace

void LogLineHeader::SetClockCallback(Callback c) { g_headerClock.store(c); }
void LogLineHeader::SetStationCallback(Callback c) { g_station.store(c); }
void LogLineHeader::SetContextCallback(Callback c) { g_context.store(c); }
void LogLineHeader::SetConnectionCallback(Callback c) { g_connection.store(c); }
void LogLineHeader::SetPrincipalCallback(Callback c) { g_principal.store(c); }

LogLineHeader::LogLineHeader()
    : m_indentation(0), m_lineNumber(0), m_thread(false), m_process(false), m_elapsed(false),
      m_date(false), m_clock(false), m_station(false), m_context(false),
      m_connection(false), m_principal(false), m_prefix(nullptr),
      m_startTime(static_cast<uint32>(Time::GetLayerTime().GetValue())) {}

void LogLineHeader::Begin(WChar* buffer, std::size_t capacity) { if (capacity) buffer[0] = 0; }
void LogLineHeader::Open(WChar* buffer, std::size_t capacity) { AppendText(buffer, capacity, u"("); }

void LogLineHeader::AddFields(WChar* buffer, std::size_t capacity) {
    if (m_prefix) AppendText(buffer, capacity, u"%s|", m_prefix);
    if (m_process) AppendText(buffer, capacity, u"P:%x|", Shim::CurrentProcessId());
    if (m_thread) AppendText(buffer, capacity, u"%x,", Shim::CurrentThreadId());
    // 0 turns numbering off; any other start value is written and then counted up.
    if (m_lineNumber) AppendText(buffer, capacity, u"#:%d|", m_lineNumber++);
    if (m_date) {
        DateTime now;
        now.SetToLocalTime();
        AppendText(buffer, capacity, u"Da:%4d-%02d-%02d %02d:%02d:%02d|", now.GetYear(), now.GetMonth(),
                   now.GetDay(), now.GetHour(), now.GetMinute(), now.GetSecond());
    }
    // The unsigned 32-bit difference stays right when the clock value wraps: a start of 0xFFFFFFF0
    // and a current value of 0x10 give 32.
    if (m_elapsed)
        AppendText(buffer, capacity, u"Ti:%d|",
                   static_cast<uint32>(Time::GetLayerTime().GetValue()) - m_startTime);
    if (m_clock) {
        // Without a clock callback the field is left out, whereas the fields below write an
        // unknown text.
        if (Callback c = g_headerClock.load()) AppendText(buffer, capacity, u"Ti:%d|", c());
    }
    if (m_station) AppendCallbackField(buffer, capacity, g_station.load(), u"S:%x|", u"S:unknown|");
    if (m_connection) AppendCallbackField(buffer, capacity, g_connection.load(), u"CID:%d|", u"CID:unknown|");
    if (m_principal) AppendCallbackField(buffer, capacity, g_principal.load(), u"PID:%d|", u"PID:unknown|");
    if (m_context) AppendCallbackField(buffer, capacity, g_context.load(), u"Co:%d|", u"Co:unknown|");
}

void LogLineHeader::Close(WChar* buffer, std::size_t capacity) {
    const std::size_t len = TextLength(buffer);
    // Only the opening bracket is there: no field was written, so the line gets no header at all.
    if (len == 1 && buffer[0] == u'(') { buffer[0] = 0; return; }
    // Drops the separator of the last field, so that (P:1a| ends up as (P:1a) followed by a space.
    if (len > 0) buffer[len - 1] = 0;
    AppendText(buffer, capacity, u") ");
}

void LogLineHeader::Indent(WChar* buffer, std::size_t capacity) {
    // At most 25 spaces are written, however deep the indentation; m_indentation itself is not
    // changed.
    uint32 n = m_indentation > 25 ? 25 : m_indentation;
    // The spaces overwrite the old terminator, so the loop leaves one place free and a new
    // terminator is written after it.
    std::size_t len = TextLength(buffer);
    while (n-- > 0 && len + 1 < capacity) buffer[len++] = u' ';
    if (capacity) buffer[len < capacity ? len : capacity - 1] = 0;
}

void LogLineHeader::AddMessage(WChar* buffer, std::size_t capacity, const WChar* format, va_list args) {
    AppendTextV(buffer, capacity, format, args);
}

void LogLineHeader::End(WChar*, std::size_t) {}

}  // namespace Replication
