// A wait in steps with a total, started at construction. In the signalling
// mode an expired wait records 0xE000000C; in the logging mode it writes an
// event line and lets the caller go on.
#pragma once

#include "replication/Core/Time.h"

namespace Replication {

class TimedWait {
public:
    enum Mode { Signalling, Logging };
    static constexpr uint32 Forever = 0xFFFFFFFFu;

    TimedWait(uint32 stepMs, uint32 totalMs, Mode mode = Signalling);
    // Sleeps one step; true while the total has not passed.
    bool Check(const WChar* condition, const WChar* source, int line);
    uint32 GetRemaining() const;
    bool HasExpired() const;

private:
    uint32 m_step;
    uint32 m_total;
    Mode m_mode;
    Time m_start;
};

}  // namespace Replication
