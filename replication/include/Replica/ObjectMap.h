// An ordered set of replicated objects keyed by handle, ascending. The
// instance's table of all objects and the sets of sessions and stations are
// such maps; the flags say which of an object's counts the set holds.
#pragma once

#include "replication/Core/Result.h"

#include "replication/Core/MemoryManager.h"
#include "replication/Core/Types.h"

#include <map>

namespace Replication {

class ReplicatedObject;

class ObjectMap : public RootObject {
public:
    static constexpr uint32 HoldsReference = 1;   // a strong reference per entry
    static constexpr uint32 CountsItself = 2;     // a weak count per entry
    static constexpr uint32 DuplicatedKeyWarning = ResultCode::DuplicatedKeyWarning;
    static constexpr uint32 NotFoundWarning = ResultCode::ItemNotFoundWarning;

    // allObjects is where AddByHandle looks handles up (the instance's table
    // of all objects); null when the set is that table.
    explicit ObjectMap(uint32 flags = 0, const ObjectMap* allObjects = nullptr)
        : m_flags(flags), m_allObjects(allObjects) {}
    ~ObjectMap() { Clear(); }
    ObjectMap(const ObjectMap&) = delete;
    ObjectMap& operator=(const ObjectMap&) = delete;

    // Null with NotFoundWarning signalled when absent.
    ReplicatedObject* Find(uint32 handle) const;
    bool Contains(uint32 handle) const { return m_entries.count(handle) != 0; }
    // 0 when there is no such key.
    uint32 GetFirstKey() const;
    uint32 GetNextKey(uint32 key) const;
    std::size_t GetCount() const { return m_entries.size(); }

    // False with DuplicatedKeyWarning when the handle is already present, or
    // when the object's count is full; nothing is changed then.
    bool Add(ReplicatedObject* object);
    bool AddByHandle(uint32 handle);
    // False with NotFoundWarning when absent. Releasing the set's reference
    // may destroy the object.
    bool Remove(uint32 handle);
    void Clear();

private:
    uint32 m_flags;
    const ObjectMap* m_allObjects;
    std::map<uint32, ReplicatedObject*> m_entries;
};

}  // namespace Replication
