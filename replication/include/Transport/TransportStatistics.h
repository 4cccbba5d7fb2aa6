// The five counters of a transport: bits and packets sent and received, and
// packets lost.
#pragma once

#include "replication/Core/MemoryManager.h"
#include "replication/Transport/PerfCounter.h"

namespace Replication {

class TransportStatistics : public RootObject {
public:
    enum Index : uint32 { BitsSent = 0, BitsReceived = 1, PacketsSent = 2, PacketsReceived = 3, PacketsLost = 4 };
    static constexpr uint32 CounterCount = 5;
    // Each datagram is counted with the 28 bytes of its IPv4 and UDP headers.
    static constexpr uint32 HeaderBytes = 28;

    TransportStatistics();
    void Add(uint32 index, int32 value);
    void Add(uint32 index, int32 value, Time now);
    uint32 Get(uint32 index, uint32 kind);
    uint32 Get(uint32 index, uint32 kind, Time now);
    void Reset();
    const PerfCounter& GetCounter(uint32 index) const { return m_counters[index < CounterCount ? index : 0]; }

private:
    PerfCounter m_counters[CounterCount];
};

}  // namespace Replication
