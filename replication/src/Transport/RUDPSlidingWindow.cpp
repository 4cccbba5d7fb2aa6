/*
 * Keeps reliable outgoing packets from numbering to acknowledgement, at the index given by their
 * distance from m_base. Add assigns the numbers, NextToTransmit hands each packet out once while
 * it lies within m_size of the oldest unacknowledged one, and Acknowledge empties slots. Later
 * retries are left to the caller.
 */
#include "replication/Transport/RUDPSlidingWindow.h"

#include "replication/Core/WaterMark.h"
#include "replication/Transport/Packet.h"
#include "replication/Transport/RUDPSequence.h"

namespace Replication {

WaterMark& RUDPSlidingWindow::GetWaterMark() {
    static WaterMark mark(u"RUDP Sliding Window", 60000);
    return mark;
}

RUDPSlidingWindow::RUDPSlidingWindow(uint16 size) : m_size(size ? size : 1) {}

RUDPSlidingWindow::~RUDPSlidingWindow() {
    Clear([](PacketOut*) {});
}

void RUDPSlidingWindow::Drop(PacketOut* packet) {
    // Only DATA is counted, because a DISCONNECT waits for this count to reach zero and must not
    // wait for itself.
    if (packet->GetType() == PacketType::DATA && m_outstandingData) --m_outstandingData;
    GetWaterMark().Decrease(1);
    packet->Release();
}

void RUDPSlidingWindow::Add(PacketOut* packet) {
    packet->AddRef();
    if (packet->GetType() == PacketType::DATA) ++m_outstandingData;
    if (m_packets.empty()) m_base = m_nextAssign;
    m_packets.push_back(packet);
    packet->SetSequenceID(m_nextAssign);
    m_nextAssign = RUDPSequence::Add(m_nextAssign, 1);
    ++m_held;
    GetWaterMark().Increase(1);
}

bool RUDPSlidingWindow::Renumber(uint16 first) {
    if (m_held) return false;
    m_packets.clear();
    m_base = m_nextAssign = m_nextTransmit = m_oldest = first;
    return true;
}

PacketOut* RUDPSlidingWindow::Find(uint16 sequence) const {
    const uint32 index = RUDPSequence::Offset(sequence, m_base);
    return index < m_packets.size() ? m_packets[index] : nullptr;
}

PacketOut* RUDPSlidingWindow::NextToTransmit() {
    // With m_oldest at 10 and a size of 4, packets 10 to 13 may go; 14 waits until 10 is
    // acknowledged.
    if (RUDPSequence::Difference(m_nextTransmit, m_oldest) >= static_cast<int32>(m_size)) return nullptr;
    PacketOut* packet = Find(m_nextTransmit);
    if (packet) m_nextTransmit = RUDPSequence::Add(m_nextTransmit, 1);
    return packet;
}

// With 10, 11 and 12 held, acknowledging 11 leaves an empty slot and m_oldest at 10. Acknowledging
// 10 then skips that slot, sets m_oldest to 12 and trims both from the front.
void RUDPSlidingWindow::Acknowledge(uint16 sequence) {
    const uint32 index = RUDPSequence::Offset(sequence, m_base);
    if (index >= m_packets.size() || !m_packets[index]) return;
    if (sequence == m_oldest) {
        uint32 next = index + 1;
        while (next < m_packets.size() && !m_packets[next]) ++next;
        m_oldest = next < m_packets.size() ? RUDPSequence::Add(m_base, static_cast<int32>(next)) : m_nextAssign;
    }
    Drop(m_packets[index]);
    m_packets[index] = nullptr;
    --m_held;
    while (!m_packets.empty() && !m_packets.front()) {
        m_packets.pop_front();
        m_base = RUDPSequence::Add(m_base, 1);
    }
}

}  // namespace Replication
