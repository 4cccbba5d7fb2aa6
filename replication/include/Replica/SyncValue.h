// A per-step dataset of values: each member keeps a ring of 40 step slots,
// a step records a member's value only when it differs from the last one
// recorded, and executing the step makes the recorded value current. A
// lock-step object writes the slots of a range of steps for the other
// stations and reads theirs, so every station executes the same values at
// the same step.
#pragma once

#include "replication/Core/MemoryManager.h"
#include "replication/Core/Types.h"

#include <vector>

namespace Replication {

class Message;
class ReplicatedObject;

class SyncValueDataSet {
public:
    // How a member travels and compares.
    enum Kind : uint8 { UInt16Value = 0, UInt32Value = 1, FloatValue = 2 };
    static constexpr uint32 SlotCount = 40;
    // Executing step s frees the slots of step s - 20.
    static constexpr uint32 ClearDistance = 20;
    // Written between a step's mask and its values; never checked on reading.
    static constexpr uint32 StepMarker = 0xDEADBEEFu;
    // Members are numbered in declaration order, one step-mask bit each.
    static constexpr uint32 MaxMembers = 32;

    // The kinds of the members in declaration order (at most 32).
    explicit SyncValueDataSet(std::initializer_list<Kind> members);

    uint32 GetMemberCount() const { return static_cast<uint32>(m_members.size()); }

    // Records v for the step unless it equals the last value recorded; true
    // when it was recorded. A member that does not exist records nothing.
    bool SetValue(uint32 member, uint32 bits, uint32 step);
    bool SetFloat(uint32 member, float v, uint32 step);
    // The value as of the last executed step that recorded one.
    uint32 GetCurrent(uint32 member) const;
    float GetCurrentFloat(uint32 member) const;
    void SetCurrent(uint32 member, uint32 bits);
    bool IsSlotSet(uint32 member, uint32 step) const;
    uint32 GetSlot(uint32 member, uint32 step) const;
    bool HasLast(uint32 member) const;
    uint32 GetLast(uint32 member) const;
    // What a log playing back compares: the last value without recording.
    void SetLast(uint32 member, uint32 bits);
    bool Equal(uint32 member, uint32 a, uint32 b) const;

    // Bit k set when member k has a value in the step's slot.
    uint32 ComputeScatterMask(uint32 step) const;
    // For each step of the range: the mask, the marker, then the values of
    // the members whose bit is set.
    void AddSteps(Message& message, uint32 first, uint32 last) const;
    // Reads what AddSteps wrote. Steps before applyFrom were applied
    // already: they are read past and change nothing, so a range that comes
    // again (redundancy, a resend, a late copy) never disturbs the last-value
    // filter. False when the message is short or a mask names a member the
    // dataset does not have; the slots read so far stay.
    bool ExtractSteps(Message& message, uint32 first, uint32 last, uint32 applyFrom);
    // Makes each member's value of the step current, then frees the slots
    // of step - 20.
    void Step(uint32 step);

    // The object content: each member's current value, in the order given.
    void WriteCurrent(Message& message, const uint32* order, uint32 count) const;
    bool ReadCurrent(Message& message, const uint32* order, uint32 count);

    void SetAssociatedObject(ReplicatedObject* object) { m_associated = object; }
    ReplicatedObject* GetAssociatedObject() const { return m_associated; }

private:
    struct Member {
        Kind kind;
        bool hasLast;
        uint32 last;
        uint32 current;
        uint64 setSlots;
        uint32 slots[SlotCount];
    };
    void Record(Member& m, uint32 bits, uint32 step);
    static void Write(Message& message, Kind kind, uint32 bits);
    static bool Read(Message& message, Kind kind, uint32& bits);

    std::vector<Member, LayerAllocator<Member>> m_members;
    ReplicatedObject* m_associated = nullptr;
};

}  // namespace Replication
