/*
 * Measures a rate over a sliding window of 1000 time units, kept as a ring of slots whose sum is
 * the current level. Update moves the window forward and adds an amount, and the read functions
 * call it with amount 0 so that old slots expire before a value is returned. Minimum, maximum and
 * average count only once the counter has run for longer than one window. Init also enters the
 * counter in a process-wide list, which DumpAll walks and Unregister shrinks under the same lock.
 */
#include "replication/Transport/PerfCounter.h"

#include "replication/Core/CriticalSection.h"
#include "replication/Core/Log.h"
#include "replication/Core/MemoryManager.h"

#include <algorithm>
#include <vector>

namespace Replication {

namespace {
struct Registry {
    MutexPrimitive lock;
    std::vector<PerfCounter*, LayerAllocator<PerfCounter*>> counters;
};

Registry& GetRegistry() {
    // Never destroyed: counters in static storage may unregister after the
    // end of main.
    static Registry* registry = new (MemoryManager::Allocate(sizeof(Registry))) Registry();
    return *registry;
}
}  // namespace

PerfCounter::~PerfCounter() { Unregister(); }

void PerfCounter::Init(const WChar* name, Time start) {
    m_name = name;
    Reset(start);
    Registry& registry = GetRegistry();
    ScopedLock guard(registry.lock);
    // Init may be called again to rename and reset a counter; the flag keeps it from being listed
    // twice.
    if (!m_registered) registry.counters.push_back(this);
    m_registered = true;
}

void PerfCounter::Unregister() {
    if (!m_registered) return;
    Registry& registry = GetRegistry();
    ScopedLock guard(registry.lock);
    auto& list = registry.counters;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    m_registered = false;
}

void PerfCounter::Reset(Time start) {
    m_minimum = 0xFFFFFFFFu;
    m_maximum = 0;
    m_level = 0;
    m_total = 0;
    for (int32& slot : m_slots) slot = 0;
    m_lastUpdate = 0;
    m_start = start.GetValue();
}

void PerfCounter::Update(Time now, int32 amount) {
    const uint64 t = now.GetValue();
    // A gap of a full window, or a time earlier than the last update, leaves no slot valid, so the
    // other branch clears them all.
    if (t >= m_lastUpdate && t - m_lastUpdate < 1000) {
        const uint32 o = SlotOf(m_lastUpdate), m = SlotOf(t);
        // Slots passed since the last update hold amounts from the previous turn of the ring.
        // Going from slot 2 to slot 5 clears 3, 4 and 5; wrapping from 8 to 1 clears 0, 1 and
        // those after 8. Within the same slot nothing is cleared and amounts add up.
        if (o < m) {
            for (uint32 i = o + 1; i <= m; ++i) m_slots[i] = 0;
        } else if (m < o) {
            for (uint32 i = 0; i <= m; ++i) m_slots[i] = 0;
            for (uint32 i = o + 1; i < SlotCount; ++i) m_slots[i] = 0;
        }
    } else {
        for (int32& slot : m_slots) slot = 0;
    }
    // The layer's counters wrap as 32-bit values.
    m_total += static_cast<uint32>(amount);
    m_slots[SlotOf(t)] = static_cast<int32>(static_cast<uint32>(m_slots[SlotOf(t)]) + static_cast<uint32>(amount));
    m_lastUpdate = t;
    uint32 level = 0;
    for (int32 slot : m_slots) level += static_cast<uint32>(slot);
    m_level = static_cast<int32>(level);
    // Until a whole window has passed the level is still filling up and would give a false
    // minimum.
    if (t > m_start && t - m_start > 1000) {
        m_minimum = std::min(m_minimum, level);
        m_maximum = std::max(m_maximum, level);
    }
}

uint32 PerfCounter::ComputeAverage(Time now) {
    Update(now, 0);
    const uint64 t = now.GetValue();
    if (t <= m_start || t - m_start <= 1000) return 0;
    const uint64 seconds = (t - m_start) / 1000;
    // Adding half the divisor rounds to nearest: a total of 11 over 4 seconds gives (11 + 2) / 4 =
    // 3. The earlier check ensures that seconds is at least 1.
    return static_cast<uint32>((static_cast<uint64>(m_total) + seconds / 2) / seconds);
}

uint32 PerfCounter::Get(uint32 kind) { return Get(kind, Time::GetLayerTime()); }

uint32 PerfCounter::Get(uint32 kind, Time now) {
    switch (kind) {
    case Level: Update(now, 0); return static_cast<uint32>(m_level);
    case Average: return ComputeAverage(now);
    // Reads 0xFFFFFFFF until the first update after the warm-up window.
    case Minimum: Update(now, 0); return m_minimum;
    case Maximum: Update(now, 0); return m_maximum;
    case Total: Update(now, 0); return m_total;
    default: return 0;
    }
}

void PerfCounter::Dump() {
    const Time now = Time::GetLayerTime();
    const uint32 average = ComputeAverage(now);
    Log::PrintEvent(2, u"PerfCounter %s: L=%d, T=%d, Mn= %d, Mx=%d, A=%d", m_name.Text(), m_level,
                    static_cast<int32>(m_total), static_cast<int32>(m_minimum), static_cast<int32>(m_maximum),
                    static_cast<int32>(average));
}

void PerfCounter::DumpAll(bool onlyActive) {
    Registry& registry = GetRegistry();
    ScopedLock guard(registry.lock);
    for (PerfCounter* counter : registry.counters) {
        if (onlyActive) {
            counter->Update(Time::GetLayerTime(), 0);
            if (counter->m_maximum == 0) continue;
        }
        counter->Dump();
    }
}

}  // namespace Replication
