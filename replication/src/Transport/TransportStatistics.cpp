#include "replication/Transport/TransportStatistics.h"

namespace Replication {

TransportStatistics::TransportStatistics() {
    static const WChar* const names[CounterCount] = {u"bits sent", u"bits received", u"packets sent",
                                                      u"packets received", u"packets lost"};
    const Time now = Time::GetLayerTime();
    for (uint32 i = 0; i < CounterCount; ++i) {
        m_counters[i].Init(u"<transport unknown>", now);
        m_counters[i].SetName(names[i]);
    }
}

void TransportStatistics::Add(uint32 index, int32 value) { Add(index, value, Time::GetLayerTime()); }

void TransportStatistics::Add(uint32 index, int32 value, Time now) {
    if (index < CounterCount) m_counters[index].Add(value, now);
}

uint32 TransportStatistics::Get(uint32 index, uint32 kind) { return Get(index, kind, Time::GetLayerTime()); }

uint32 TransportStatistics::Get(uint32 index, uint32 kind, Time now) {
    if (index >= CounterCount || kind > PerfCounter::Total) return 0;
    return m_counters[index].Get(kind, now);
}

void TransportStatistics::Reset() {
    const Time now = Time::GetLayerTime();
    for (PerfCounter& counter : m_counters) counter.Reset(now);
}

}  // namespace Replication
