// The network name of a replicated object: 10 bits of class ID over 22 bits
// of object ID. The same 32 bits are its wire form.
#pragma once

#include "replication/Core/Types.h"

namespace Replication {

class ROHandle {
public:
    static constexpr uint32 ClassBits = 10;
    static constexpr uint32 ObjectBits = 22;
    static constexpr uint32 ObjectMask = (1u << ObjectBits) - 1u;
    static constexpr uint32 MaxClassID = (1u << ClassBits) - 1u;
    // The last object ID a class's generator hands out; 0x3FFFFF stays free.
    static constexpr uint32 LastObjectID = 0x3FFFFEu;

    constexpr ROHandle() : m_value(0) {}
    constexpr explicit ROHandle(uint32 value) : m_value(value) {}
    constexpr ROHandle(uint32 classID, uint32 objectID)
        : m_value((classID << ObjectBits) | (objectID & ObjectMask)) {}

    constexpr uint32 GetValue() const { return m_value; }
    constexpr uint32 GetClassID() const { return m_value >> ObjectBits; }
    constexpr uint32 GetObjectID() const { return m_value & ObjectMask; }
    void SetClassID(uint32 id) { m_value = (id << ObjectBits) | (m_value & ObjectMask); }
    // ORs the ID in, as the generated classes expect; an ID wider than 22 bits
    // is cut so that it never spills into the class.
    void SetObjectID(uint32 id) { m_value = (m_value & ~ObjectMask) | ((m_value | id) & ObjectMask); }
    constexpr bool IsOfClass(uint32 id) const { return GetClassID() == id; }

    // Whether the class ID names a class in the class table.
    bool HasValidClass() const;
    bool HasInvalidClass() const { return !HasValidClass(); }
    // The class's name, or "Invalid ROClass" when the table has no such class.
    const WChar* GetClassName() const;
    // Whether the handle's class is id or derives from it; false without a class.
    bool IsAKindOf(uint32 id) const;

    // The handle that designates the class id itself.
    static ROHandle ForClass(uint32 id);

    constexpr bool operator==(const ROHandle& other) const { return m_value == other.m_value; }
    constexpr bool operator!=(const ROHandle& other) const { return m_value != other.m_value; }
    constexpr bool operator<(const ROHandle& other) const { return m_value < other.m_value; }

private:
    uint32 m_value;
};

}  // namespace Replication
