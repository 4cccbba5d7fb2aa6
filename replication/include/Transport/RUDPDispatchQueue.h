// The receive side of a connection: reliable packets held until every one
// before them has arrived, then handed out in order.
#pragma once

#include "replication/Core/MemoryManager.h"

#include <map>

namespace Replication {

class PacketIn;
class WaterMark;

class RUDPDispatchQueue {
public:
    // How far past the next expected packet one may arrive and still be
    // kept: a peer's window never reaches further, and a hostile one cannot
    // make us hold more.
    static constexpr int32 AcceptAhead = 4096;

    RUDPDispatchQueue() = default;
    ~RUDPDispatchQueue();
    RUDPDispatchQueue(const RUDPDispatchQueue&) = delete;
    RUDPDispatchQueue& operator=(const RUDPDispatchQueue&) = delete;

    // Already delivered (a duplicate to acknowledge again, never deliver).
    bool IsDelivered(uint16 sequence) const;
    // Delivered, or close enough ahead to be kept.
    bool IsAcceptable(uint16 sequence) const;
    // Takes a reference; duplicates and packets out of reach are ignored.
    void Add(PacketIn* packet);
    // The packet under the next sequence ID (the caller gets the queue's
    // reference), or null.
    PacketIn* TakeNext();
    // Releases what is held; the next packet expected is 1 again.
    void Reset();
    // The next packet expected is `first`; refused while anything is held.
    bool Renumber(uint16 first);
    uint16 GetNextToDeliver() const { return m_next; }
    uint32 GetHeldCount() const { return static_cast<uint32>(m_packets.size()); }
    static WaterMark& GetWaterMark();

private:
    std::map<uint16, PacketIn*, std::less<uint16>, LayerAllocator<std::pair<const uint16, PacketIn*>>> m_packets;
    uint16 m_next = 1;
};

}  // namespace Replication
