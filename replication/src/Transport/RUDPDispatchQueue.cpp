/*
 * Puts reliable packets back into sequence order before delivery. Add stores a packet under its
 * sequence number if it lies less than AcceptAhead beyond m_next, and TakeNext hands out only the
 * packet numbered m_next, so a gap holds later ones back. The queue owns one reference per stored
 * packet.
 */
#include "replication/Transport/RUDPDispatchQueue.h"

#include "replication/Core/WaterMark.h"
#include "replication/Transport/Packet.h"
#include "replication/Transport/RUDPSequence.h"

namespace Replication {

WaterMark& RUDPDispatchQueue::GetWaterMark() {
    static WaterMark mark(u"RUDP Dispatch Queue", 60000);
    return mark;
}

RUDPDispatchQueue::~RUDPDispatchQueue() { Reset(); }

void RUDPDispatchQueue::Reset() {
    for (auto& entry : m_packets) {
        entry.second->Release();
        GetWaterMark().Decrease(1);
    }
    m_packets.clear();
    m_next = 1;
}

bool RUDPDispatchQueue::Renumber(uint16 first) {
    if (!m_packets.empty()) return false;
    m_next = first;
    return true;
}

bool RUDPDispatchQueue::IsDelivered(uint16 sequence) const { return RUDPSequence::Difference(sequence, m_next) < 0; }

bool RUDPDispatchQueue::IsAcceptable(uint16 sequence) const {
    return RUDPSequence::Difference(sequence, m_next) < AcceptAhead;
}

void RUDPDispatchQueue::Add(PacketIn* packet) {
    // With m_next at 5, a repeated 4 gives -1 and is ignored.
    const int32 ahead = RUDPSequence::Difference(packet->GetSequenceID(), m_next);
    if (ahead < 0 || ahead >= AcceptAhead) return;
    if (!m_packets.emplace(packet->GetSequenceID(), packet).second) return;
    packet->AddRef();
    GetWaterMark().Increase(1);
}

PacketIn* RUDPDispatchQueue::TakeNext() {
    auto it = m_packets.find(m_next);
    if (it == m_packets.end()) return nullptr;
    PacketIn* packet = it->second;
    m_packets.erase(it);
    // The queue's reference passes to the caller, which must release the packet.
    GetWaterMark().Decrease(1);
    m_next = RUDPSequence::Add(m_next, 1);
    return packet;
}

}  // namespace Replication
