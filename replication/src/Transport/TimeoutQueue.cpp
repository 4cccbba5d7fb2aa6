#include "replication/Transport/TimeoutQueue.h"

#include "replication/Transport/Packet.h"

namespace Replication {

TimeoutQueue::TimeoutQueue() : m_mark(u"TimeoutQueue", 60000) {}

TimeoutQueue::~TimeoutQueue() {
    for (PacketOut* p : m_packets) p->Release();
}

void TimeoutQueue::Add(PacketOut* packet) {
    PacketTimer* timer = packet->GetTimer();
    if (!timer) return;
    Remove(packet);
    timer->Arm();
    auto it = m_packets.begin();
    while (it != m_packets.end() && (*it)->GetTimer()->GetNextDue() < timer->GetNextDue()) ++it;
    m_packets.insert(it, packet);
    packet->AddRef();
    m_mark.Increase(1);
}

bool TimeoutQueue::Remove(PacketOut* packet) {
    for (auto it = m_packets.begin(); it != m_packets.end(); ++it)
        if (*it == packet) {
            m_packets.erase(it);
            m_mark.Decrease(1);
            packet->Release();
            return true;
        }
    return false;
}

bool TimeoutQueue::Contains(const PacketOut* packet) const {
    for (const PacketOut* p : m_packets)
        if (p == packet) return true;
    return false;
}

PacketOut* TimeoutQueue::TakeDue() {
    if (m_packets.empty()) return nullptr;
    PacketOut* first = m_packets.front();
    if (!first->GetTimer()->IsDue() && !first->GetTimer()->IsExpired()) return nullptr;
    m_packets.pop_front();
    m_mark.Decrease(1);
    return first;
}

}  // namespace Replication
