#include "replication/Transport/TimedQueue.h"

#include "replication/Core/Platform.h"

namespace Replication {

TimedQueue::~TimedQueue() {
    for (Entry& e : m_entries) e.item->Release();
}

void TimedQueue::AddSink(TimedQueue* sink) {
    if (!sink) return;
    m_sinks.push_back(sink);
    sink->m_upstream.push_back(this);
}

void TimedQueue::Append(QueuedDatagram* item, Time release) {
    item->AddRef();
    m_entries.push_back(Entry{item, release});
}

void TimedQueue::Insert(QueuedDatagram* item, Time release, Time now) {
    if (!item) return;
    Append(item, release);
    Process(now);
}

bool TimedQueue::Accept(QueuedDatagram* item, Time now) {
    Append(item, now);
    return true;
}

void TimedQueue::Process(Time now) {
    // The last queue keeps its entries until they are popped.
    if (m_sinks.empty()) return;
    while (!m_entries.empty() && m_entries.front().release <= now) {
        QueuedDatagram* head = m_entries.front().item;
        bool refused = false;
        for (TimedQueue* sink : m_sinks)
            if (!sink->Accept(head, now)) refused = true;
        if (refused) return;
        PopHead();
    }
}

void TimedQueue::ProcessAll(Time now) {
    for (TimedQueue* up : m_upstream) up->ProcessAll(now);
    Process(now);
}

QueuedDatagram* TimedQueue::PeekDue(Time now, Time* release) {
    ProcessAll(now);
    if (m_entries.empty() || m_entries.front().release > now) return nullptr;
    if (release) *release = m_entries.front().release;
    return m_entries.front().item;
}

void TimedQueue::PopHead() {
    if (m_entries.empty()) return;
    QueuedDatagram* item = m_entries.front().item;
    m_entries.pop_front();
    OnRemoved(item);
    item->Release();
}

void TimedQueue::Flush() {
    while (!m_entries.empty()) PopHead();
}

Time LatencyQueue::ReleaseTime(Time now) const {
    uint64 delay = m_latency;
    if (m_jitter != 0) delay += Platform::Random(m_jitter);
    return Time(now.GetValue() + delay);
}

bool LatencyQueue::Accept(QueuedDatagram* item, Time now) {
    Append(item, ReleaseTime(now));
    return true;
}

}  // namespace Replication
