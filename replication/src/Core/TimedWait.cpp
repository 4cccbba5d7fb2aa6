#include "replication/Core/TimedWait.h"

#include "replication/Core/Log.h"
#include "replication/Core/Result.h"
#include "replication/Core/SystemError.h"

namespace Replication {

TimedWait::TimedWait(uint32 stepMs, uint32 totalMs, Mode mode)
    : m_step(stepMs), m_total(totalMs), m_mode(mode), m_start(Time::GetSystemTime()) {}

bool TimedWait::HasExpired() const {
    if (m_total == Forever) return false;
    return static_cast<uint64>(Time::Difference(Time::GetSystemTime(), m_start)) > m_total;
}

bool TimedWait::Check(const WChar* condition, const WChar* source, int line) {
    Time::Sleep(m_step);
    if (!HasExpired()) return true;
    if (m_mode == Signalling) {
        SystemError::SignalError(source, line, ResultCode::Timeout, 0);
        return false;
    }
    Log::PrintEvent(4, u"Timeout occured waiting to satisfy %s, at <%s,%d>", condition ? condition : u"",
                    source ? source : u"", line);
    return true;
}

uint32 TimedWait::GetRemaining() const {
    if (m_total == Forever) return Forever;
    const uint64 elapsed = static_cast<uint64>(Time::Difference(Time::GetSystemTime(), m_start));
    return elapsed >= m_total ? 0 : static_cast<uint32>(m_total - elapsed);
}

}  // namespace Replication
