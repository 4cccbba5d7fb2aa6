// A per-step dataset of event queues: each member keeps, in a ring of 40
// step slots, the records posted for each step; executing a step moves its
// records, in posting order, to the member's current list, from which the
// game takes them one by one. Records have a fixed size per member and are
// kept in their wire form. The simulation writes and reads the slots of a
// range of steps like those of the per-step values.
#pragma once

#include "replication/Core/MemoryManager.h"
#include "replication/Core/Types.h"

#include <deque>
#include <vector>

namespace Replication {

class Message;
class ReplicatedObject;

class SyncQueueDataSet {
public:
    static constexpr uint32 SlotCount = 40;
    static constexpr uint32 ClearDistance = 20;
    static constexpr uint32 StepMarker = 0xDEADBEEFu;
    static constexpr uint32 MaxMembers = 32;
    // One count byte per member and step.
    static constexpr uint32 MaxRecordsPerStep = 255;

    // The record size in bytes of each member, in declaration order (at most 32).
    explicit SyncQueueDataSet(std::initializer_list<uint32> recordSizes);

    uint32 GetMemberCount() const { return static_cast<uint32>(m_members.size()); }
    uint32 GetRecordSize(uint32 member) const { return member < m_members.size() ? m_members[member].size : 0; }

    // Appends a copy of the record to the step's slot; false (nothing kept)
    // for a member that does not exist or a slot that holds 255 already.
    bool Post(uint32 member, const void* record, uint32 step);
    uint32 GetSlotCount(uint32 member, uint32 step) const;
    // The oldest record of executed steps not yet taken; false when none.
    bool TakeNext(uint32 member, void* out);
    uint32 GetPendingCount(uint32 member) const;

    uint32 ComputeScatterMask(uint32 step) const;
    // For each step of the range: the mask, the marker, then for each
    // member whose bit is set its record count and records.
    void AddSteps(Message& message, uint32 first, uint32 last) const;
    // The reverse. A step's records replace what the slot held (a second
    // copy never doubles them); steps before applyFrom are read past. False
    // when the message is short or names a member the dataset lacks.
    bool ExtractSteps(Message& message, uint32 first, uint32 last, uint32 applyFrom);
    // Moves the step's records to the current lists (the slot keeps them),
    // then frees the slots of step - 20.
    void Step(uint32 step);

    // The object content: each member's plain record, in the order given.
    void SetPlain(uint32 member, const void* record);
    void WritePlain(Message& message, const uint32* order, uint32 count) const;
    bool ReadPlain(Message& message, const uint32* order, uint32 count);

    void SetAssociatedObject(ReplicatedObject* object) { m_associated = object; }
    ReplicatedObject* GetAssociatedObject() const { return m_associated; }

private:
    using Bytes = std::vector<uint8, LayerAllocator<uint8>>;
    struct Slot {
        uint32 count = 0;
        Bytes records;
    };
    struct Member {
        uint32 size = 0;
        Slot slots[SlotCount];
        std::deque<uint8, LayerAllocator<uint8>> current;
        Bytes plain;
    };
    std::vector<Member, LayerAllocator<Member>> m_members;
    ReplicatedObject* m_associated = nullptr;
};

}  // namespace Replication
