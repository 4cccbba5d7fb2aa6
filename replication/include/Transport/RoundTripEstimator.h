// Smoothed round-trip time and mean deviation of one connection, in
// milliseconds, and the retransmission time-out they give.
#pragma once

#include "replication/Core/Types.h"

namespace Replication {

class RoundTripEstimator {
public:
    static constexpr uint32 NoSampleTimeout = 250;
    static constexpr uint32 NoSampleReport = 2000;

    uint32 GetTimeout() const;
    void AddSample(uint32 roundTrip);
    bool HasSample() const { return m_last >= 0; }
    // The last sample, 2000 before the first.
    uint32 GetLastSample() const { return m_last >= 0 ? static_cast<uint32>(m_last) : NoSampleReport; }
    uint32 GetSmoothed() const { return m_smoothed8 / 8; }
    uint32 GetDeviation4() const { return m_deviation4; }

private:
    uint32 m_smoothed8 = 2000;
    uint32 m_deviation4 = 0;
    int64 m_last = -1;
};

}  // namespace Replication
