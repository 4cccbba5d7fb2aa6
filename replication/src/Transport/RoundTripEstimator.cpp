#include "replication/Transport/RoundTripEstimator.h"

namespace Replication {

uint32 RoundTripEstimator::GetTimeout() const {
    if (!HasSample()) return NoSampleTimeout;
    return (m_deviation4 & ~3u) + m_smoothed8 / 8;
}

void RoundTripEstimator::AddSample(uint32 roundTrip) {
    if (!HasSample()) {
        m_smoothed8 = roundTrip * 8;
        m_last = roundTrip;
        return;
    }
    // The unsigned arithmetic of the estimator wraps like the counters it
    // was tuned with; e may be negative.
    const int32 e = static_cast<int32>(roundTrip - m_smoothed8 / 8);
    m_smoothed8 = static_cast<uint32>(m_smoothed8 + static_cast<uint32>(e));
    const uint32 magnitude = e < 0 ? static_cast<uint32>(-static_cast<int64>(e)) : static_cast<uint32>(e);
    m_deviation4 = m_deviation4 + magnitude - m_deviation4 / 4;
    m_last = roundTrip;
}

}  // namespace Replication
