// The send side of a connection: reliable packets numbered in the order
// they were given, of which at most the window size past the oldest
// unacknowledged one are on the wire.
#pragma once

#include "replication/Core/MemoryManager.h"

#include <deque>

namespace Replication {

class PacketOut;
class WaterMark;

class RUDPSlidingWindow {
public:
    // Packets held at once; past this the numbering would no longer compare
    // the short way round.
    static constexpr uint32 MaxHeld = 0x4000;

    explicit RUDPSlidingWindow(uint16 size);
    ~RUDPSlidingWindow();
    RUDPSlidingWindow(const RUDPSlidingWindow&) = delete;
    RUDPSlidingWindow& operator=(const RUDPSlidingWindow&) = delete;

    // Takes a reference and numbers the packet.
    void Add(PacketOut* packet);
    // The next packet allowed on the wire, or null.
    PacketOut* NextToTransmit();
    void Acknowledge(uint16 sequence);
    PacketOut* Find(uint16 sequence) const;
    // Releases every packet; each is given to the visitor first.
    template <typename Visit>
    void Clear(Visit visit) {
        for (PacketOut* p : m_packets)
            if (p) {
                visit(p);
                Drop(p);
            }
        m_packets.clear();
        m_held = 0;
        m_outstandingData = 0;
    }

    // Clear, and the numbering starts again at 1, as for a new connection.
    template <typename Visit>
    void Reset(Visit visit) {
        Clear(visit);
        Renumber(1);
    }
    // Numbering starts at `first` instead; refused while anything is held.
    bool Renumber(uint16 first);
    uint16 GetSize() const { return m_size; }
    void SetSize(uint16 size) { m_size = size ? size : 1; }
    uint32 GetHeldCount() const { return m_held; }
    uint32 GetOutstandingData() const { return m_outstandingData; }
    uint16 GetNextToAssign() const { return m_nextAssign; }
    uint16 GetNextToTransmit() const { return m_nextTransmit; }
    uint16 GetOldestUnacknowledged() const { return m_oldest; }
    // The process-wide count of packets in every window.
    static WaterMark& GetWaterMark();

private:
    void Drop(PacketOut* packet);

    // Slot i holds sequence m_base + i; acknowledged slots are null until
    // the front is trimmed.
    std::deque<PacketOut*, LayerAllocator<PacketOut*>> m_packets;
    uint16 m_base = 1;
    uint16 m_size;
    uint16 m_nextAssign = 1;
    uint16 m_nextTransmit = 1;
    uint16 m_oldest = 1;
    uint32 m_held = 0;
    uint32 m_outstandingData = 0;
};

}  // namespace Replication
