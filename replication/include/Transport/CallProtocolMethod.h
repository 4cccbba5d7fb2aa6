// The context of one protocol call being executed: its result, how often
// it was attempted, and whether the method postponed it (and for how long).
#pragma once

#include "replication/Core/CallContext.h"

namespace Replication {

class CallProtocolMethod : public CallContext {
public:
    // Another attempt begins: the count goes up, the postponement is
    // cleared, the result becomes success.
    void BeginAttempt() {
        ++m_attempts;
        m_postponed = false;
        m_delay = 0;
        m_result = Result(ResultCode::Success);
    }
    void Postpone(uint32 delayMs) {
        m_postponed = true;
        m_delay = delayMs;
    }
    bool IsPostponed() const { return m_postponed; }
    uint32 GetDelay() const { return m_delay; }
    uint32 GetAttempts() const { return m_attempts; }
    const Result& GetResult() const { return m_result; }
    void SetResult(const Result& result) { m_result = result; }

private:
    uint32 m_attempts = 0;
    bool m_postponed = false;
    uint32 m_delay = 0;
    Result m_result = Result(ResultCode::Success);
};

}  // namespace Replication
