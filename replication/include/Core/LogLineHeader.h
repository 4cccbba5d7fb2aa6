// Builds the front of every log line: "(" fields ") ", the indentation and
// the message.
#pragma once

#include "replication/Core/MemoryManager.h"

#include <cstdarg>

namespace Replication {

// Composes a log line in a buffer the caller provides, through virtual steps from Begin to End
// that a subclass can replace one by one. Flags, prefix and indentation belong to each formatter,
// while the callbacks are set through static functions and so apply to the class as a whole.
class LogLineHeader : public RootObject {
public:
    using Callback = uint32 (*)();

    LogLineHeader();
    virtual ~LogLineHeader() = default;

    virtual void Begin(WChar* buffer, std::size_t capacity);
    virtual void Open(WChar* buffer, std::size_t capacity);
    virtual void AddFields(WChar* buffer, std::size_t capacity);
    virtual void Close(WChar* buffer, std::size_t capacity);
    virtual void Indent(WChar* buffer, std::size_t capacity);
    // The argument list can be walked just once; an override that formats twice needs va_copy.
    virtual void AddMessage(WChar* buffer, std::size_t capacity, const WChar* format, va_list args);
    virtual void End(WChar* buffer, std::size_t capacity);

    void SetThreadFlag(bool on) { m_thread = on; }
    void SetProcessFlag(bool on) { m_process = on; }
    void SetElapsedFlag(bool on) { m_elapsed = on; }
    void SetDateFlag(bool on) { m_date = on; }
    void SetClockFlag(bool on) { m_clock = on; }
    void SetStationFlag(bool on) { m_station = on; }
    void SetContextFlag(bool on) { m_context = on; }
    void SetConnectionFlag(bool on) { m_connection = on; }
    void SetPrincipalFlag(bool on) { m_principal = on; }
    // Switching on again sets the number back to 1.
    void EnableLineNumbers(bool on) { m_lineNumber = on ? 1 : 0; }
    // Keeps the pointer, not the text, so the string must outlive its use here.
    void SetPrefix(const WChar* prefix) { m_prefix = prefix; }
    void IncreaseIndent(uint32 amount) { m_indentation += amount; }
    // Stops at 0 instead of wrapping round: an indentation of 2 decreased by 5 gives 0, and a
    // later increase by 3 gives 3.
    void DecreaseIndent(uint32 amount) { m_indentation = amount > m_indentation ? 0 : m_indentation - amount; }
    uint32 GetIndentation() const { return m_indentation; }

    static void SetClockCallback(Callback callback);
    static void SetStationCallback(Callback callback);
    static void SetContextCallback(Callback callback);
    static void SetConnectionCallback(Callback callback);
    static void SetPrincipalCallback(Callback callback);

private:
    uint32 m_indentation;
    uint32 m_lineNumber;
    bool m_thread;
    bool m_process;
    bool m_elapsed;
    bool m_date;
    bool m_clock;
    bool m_station;
    bool m_context;
    bool m_connection;
    bool m_principal;
    const WChar* m_prefix;
    uint32 m_startTime;
};

}  // namespace Replication
