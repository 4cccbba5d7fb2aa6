// The packets of a reliable transport that wait for their timer, soonest
// first; a packet due at the same time as queued ones goes in front of them.
#pragma once

#include "replication/Core/MemoryManager.h"
#include "replication/Core/WaterMark.h"

#include <list>

namespace Replication {

class PacketOut;

class TimeoutQueue {
public:
    TimeoutQueue();
    ~TimeoutQueue();
    TimeoutQueue(const TimeoutQueue&) = delete;
    TimeoutQueue& operator=(const TimeoutQueue&) = delete;

    // Arms the packet's timer and takes a reference. A packet already queued
    // is moved, never held twice.
    void Add(PacketOut* packet);
    bool Remove(PacketOut* packet);
    // The first packet when its timer is due or expired, taken out of the
    // queue with the queue's reference; else null.
    PacketOut* TakeDue();
    bool Contains(const PacketOut* packet) const;
    uint32 GetCount() const { return static_cast<uint32>(m_packets.size()); }
    PacketOut* GetFirst() const { return m_packets.empty() ? nullptr : m_packets.front(); }
    WaterMark& GetWaterMark() { return m_mark; }

private:
    std::list<PacketOut*, LayerAllocator<PacketOut*>> m_packets;
    WaterMark m_mark;
};

}  // namespace Replication
