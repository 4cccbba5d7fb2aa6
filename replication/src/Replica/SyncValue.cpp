#include "replication/Replica/SyncValue.h"

#include "replication/Core/Message.h"
#include "StepFraming.h"

#include <cstring>

namespace Replication {

namespace {
float AsFloat(uint32 bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
uint32 AsBits(float f) {
    uint32 bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}
uint64 SlotBit(uint32 step) { return uint64(1) << (step % SyncValueDataSet::SlotCount); }
}  // namespace

SyncValueDataSet::SyncValueDataSet(std::initializer_list<Kind> members) {
    for (Kind kind : members) {
        if (m_members.size() == MaxMembers) break;
        Member m{};
        m.kind = kind;
        m_members.push_back(m);
    }
}

bool SyncValueDataSet::Equal(uint32 member, uint32 a, uint32 b) const {
    if (member >= m_members.size()) return false;
    switch (m_members[member].kind) {
    case UInt16Value: return static_cast<uint16>(a) == static_cast<uint16>(b);
    case FloatValue: return AsFloat(a) == AsFloat(b);
    default: return a == b;
    }
}

void SyncValueDataSet::Record(Member& m, uint32 bits, uint32 step) {
    m.last = bits;
    m.hasLast = true;
    m.slots[step % SlotCount] = bits;
    m.setSlots |= SlotBit(step);
}

bool SyncValueDataSet::SetValue(uint32 member, uint32 bits, uint32 step) {
    if (member >= m_members.size()) return false;
    Member& m = m_members[member];
    if (m.kind == UInt16Value) bits = static_cast<uint16>(bits);
    if (m.hasLast && Equal(member, bits, m.last)) return false;
    Record(m, bits, step);
    return true;
}

bool SyncValueDataSet::SetFloat(uint32 member, float v, uint32 step) { return SetValue(member, AsBits(v), step); }

uint32 SyncValueDataSet::GetCurrent(uint32 member) const { return member < m_members.size() ? m_members[member].current : 0; }
float SyncValueDataSet::GetCurrentFloat(uint32 member) const { return AsFloat(GetCurrent(member)); }
void SyncValueDataSet::SetCurrent(uint32 member, uint32 bits) {
    if (member < m_members.size()) m_members[member].current = bits;
}
bool SyncValueDataSet::IsSlotSet(uint32 member, uint32 step) const {
    return member < m_members.size() && (m_members[member].setSlots & SlotBit(step)) != 0;
}
uint32 SyncValueDataSet::GetSlot(uint32 member, uint32 step) const {
    return IsSlotSet(member, step) ? m_members[member].slots[step % SlotCount] : 0;
}
bool SyncValueDataSet::HasLast(uint32 member) const { return member < m_members.size() && m_members[member].hasLast; }
uint32 SyncValueDataSet::GetLast(uint32 member) const { return member < m_members.size() ? m_members[member].last : 0; }
void SyncValueDataSet::SetLast(uint32 member, uint32 bits) {
    if (member >= m_members.size()) return;
    m_members[member].last = bits;
    m_members[member].hasLast = true;
}

uint32 SyncValueDataSet::ComputeScatterMask(uint32 step) const {
    uint32 mask = 0;
    for (uint32 k = 0; k < m_members.size(); ++k)
        if (m_members[k].setSlots & SlotBit(step)) mask |= 1u << k;
    return mask;
}

void SyncValueDataSet::Write(Message& message, Kind kind, uint32 bits) {
    if (kind == UInt16Value) message.AddUInt16(static_cast<uint16>(bits));
    else message.AddUInt32(bits);
}

bool SyncValueDataSet::Read(Message& message, Kind kind, uint32& bits) {
    if (kind != UInt16Value) return message.ExtractUInt32(bits);
    uint16 v = 0;
    if (!message.ExtractUInt16(v)) return false;
    bits = v;
    return true;
}

void SyncValueDataSet::AddSteps(Message& message, uint32 first, uint32 last) const {
    StepFraming::Write(
        message, first, last, m_members.size(), [this](uint32 step) { return ComputeScatterMask(step); },
        [&](uint32 step, uint32 k) { Write(message, m_members[k].kind, m_members[k].slots[step % SlotCount]); });
}

bool SyncValueDataSet::ExtractSteps(Message& message, uint32 first, uint32 last, uint32 applyFrom) {
    return StepFraming::Read(message, first, last, m_members.size(), [&](uint32 step, uint32 k) {
        uint32 bits = 0;
        if (!Read(message, m_members[k].kind, bits)) return false;
        Member& m = m_members[k];
        if (step >= applyFrom && !(m.hasLast && Equal(k, bits, m.last))) Record(m, bits, step);
        return true;
    });
}

void SyncValueDataSet::Step(uint32 step) {
    for (Member& m : m_members) {
        if (m.setSlots & SlotBit(step)) m.current = m.slots[step % SlotCount];
        if (step >= ClearDistance) m.setSlots &= ~SlotBit(step - ClearDistance);
    }
}

void SyncValueDataSet::WriteCurrent(Message& message, const uint32* order, uint32 count) const {
    for (uint32 i = 0; i < count; ++i)
        if (order[i] < m_members.size()) Write(message, m_members[order[i]].kind, m_members[order[i]].current);
}

bool SyncValueDataSet::ReadCurrent(Message& message, const uint32* order, uint32 count) {
    uint32 values[MaxMembers] = {};
    for (uint32 i = 0; i < count && i < MaxMembers; ++i) {
        if (order[i] >= m_members.size()) continue;
        if (!Read(message, m_members[order[i]].kind, values[i])) return false;
    }
    for (uint32 i = 0; i < count && i < MaxMembers; ++i)
        if (order[i] < m_members.size()) m_members[order[i]].current = values[i];
    return true;
}

}  // namespace Replication
