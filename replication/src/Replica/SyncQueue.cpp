/*
 * Queues fixed-size records per member in a ring of slots, one slot per step, and turns them into
 * a stream read in order. Post or ExtractSteps fills a slot, Step appends it to the member's
 * current queue, and TakeNext removes records from there. AddSteps sends slots without emptying
 * them. Steps share slots modulo SlotCount, so a slot has to be cleared before a later step with
 * the same remainder posts to it. Each member also has one plain record, handled apart from the
 * steps.
 */
#include "replication/Replica/SyncQueue.h"

#include "replication/Core/Message.h"
#include "StepFraming.h"

#include <cstring>

namespace Replication {

// Sizes past MaxMembers are dropped. Each plain record starts as zero bytes at its full length,
// which SetPlain needs because it copies without resizing.
SyncQueueDataSet::SyncQueueDataSet(std::initializer_list<uint32> recordSizes) {
    for (uint32 size : recordSizes) {
        if (m_members.size() == MaxMembers) break;
        m_members.emplace_back();
        m_members.back().size = size;
        m_members.back().plain.assign(size, 0);
    }
}

bool SyncQueueDataSet::Post(uint32 member, const void* record, uint32 step) {
    if (member >= m_members.size() || !record) return false;
    Member& m = m_members[member];
    Slot& slot = m.slots[step % SlotCount];
    if (slot.count >= MaxRecordsPerStep) return false;
    const uint8* bytes = static_cast<const uint8*>(record);
    slot.records.insert(slot.records.end(), bytes, bytes + m.size);
    ++slot.count;
    return true;
}

uint32 SyncQueueDataSet::GetSlotCount(uint32 member, uint32 step) const {
    return member < m_members.size() ? m_members[member].slots[step % SlotCount].count : 0;
}

bool SyncQueueDataSet::TakeNext(uint32 member, void* out) {
    if (member >= m_members.size()) return false;
    Member& m = m_members[member];
    // Without the test for size 0, such a member would report success for ever while taking
    // nothing.
    if (m.current.size() < m.size || m.size == 0) return false;
    uint8* to = static_cast<uint8*>(out);
    for (uint32 i = 0; i < m.size; ++i) {
        to[i] = m.current.front();
        m.current.pop_front();
    }
    return true;
}

uint32 SyncQueueDataSet::GetPendingCount(uint32 member) const {
    if (member >= m_members.size() || m_members[member].size == 0) return 0;
    return static_cast<uint32>(m_members[member].current.size() / m_members[member].size);
}

// Bit k stands for member k: records for members 0 and 2 give 1 + 4 = 5.
uint32 SyncQueueDataSet::ComputeScatterMask(uint32 step) const {
    uint32 mask = 0;
    for (uint32 k = 0; k < m_members.size(); ++k)
        if (m_members[k].slots[step % SlotCount].count != 0) mask |= 1u << k;
    return mask;
}

void SyncQueueDataSet::AddSteps(Message& message, uint32 first, uint32 last) const {
    StepFraming::Write(
        message, first, last, m_members.size(), [this](uint32 step) { return ComputeScatterMask(step); },
        [&](uint32 step, uint32 k) {
            const Slot& slot = m_members[k].slots[step % SlotCount];
            // The count travels as one byte, so it must not exceed 255 for the reader to find the
            // end of the records.
            message.AddByte(static_cast<uint8>(slot.count));
            message.AddBytes(slot.records.data(), static_cast<uint32>(slot.records.size()));
        });
}

bool SyncQueueDataSet::ExtractSteps(Message& message, uint32 first, uint32 last, uint32 applyFrom) {
    Bytes records;
    return StepFraming::Read(message, first, last, m_members.size(), [&](uint32 step, uint32 k) {
        uint8 count = 0;
        if (!message.ExtractByte(count)) return false;
        const uint64 bytes = static_cast<uint64>(count) * m_members[k].size;
        if (bytes > message.GetRemaining()) return false;
        records.resize(static_cast<std::size_t>(bytes));
        if (bytes && !message.ExtractBytes(records.data(), static_cast<uint32>(bytes))) return false;
        // Steps below applyFrom are read and dropped, which keeps the message position right for
        // those after them. With steps 5 to 7 and applyFrom 7, just step 7 is stored. Storing
        // replaces the slot, so a step received twice does not double its records.
        if (step >= applyFrom) {
            Slot& slot = m_members[k].slots[step % SlotCount];
            slot.records = records;
            slot.count = count;
        }
        return true;
    });
}

void SyncQueueDataSet::Step(uint32 step) {
    for (Member& m : m_members) {
        const Slot& slot = m.slots[step % SlotCount];
        m.current.insert(m.current.end(), slot.records.begin(), slot.records.end());
        // Slots are cleared ClearDistance steps late, so recent steps can still be sent again. The
        // test keeps the subtraction from wrapping below zero early in a run.
        if (step >= ClearDistance) {
            Slot& old = m.slots[(step - ClearDistance) % SlotCount];
            old.records.clear();
            old.count = 0;
        }
    }
}

void SyncQueueDataSet::SetPlain(uint32 member, const void* record) {
    if (member < m_members.size() && record)
        std::memcpy(m_members[member].plain.data(), record, m_members[member].size);
}

void SyncQueueDataSet::WritePlain(Message& message, const uint32* order, uint32 count) const {
    for (uint32 i = 0; i < count; ++i)
        if (order[i] < m_members.size())
            message.AddBytes(m_members[order[i]].plain.data(), static_cast<uint32>(m_members[order[i]].plain.size()));
}

// No sizes or indices are in the message, so the order must match the one given to WritePlain.
// Members are changed after all records have been read, so a short message changes none.
bool SyncQueueDataSet::ReadPlain(Message& message, const uint32* order, uint32 count) {
    std::vector<Bytes> read;
    for (uint32 i = 0; i < count; ++i) {
        if (order[i] >= m_members.size()) continue;
        Bytes record(m_members[order[i]].size, 0);
        if (!message.ExtractBytes(record.data(), static_cast<uint32>(record.size()))) return false;
        read.push_back(std::move(record));
    }
    uint32 next = 0;
    for (uint32 i = 0; i < count; ++i)
        if (order[i] < m_members.size()) m_members[order[i]].plain = read[next++];
    return true;
}

}  // namespace Replication
