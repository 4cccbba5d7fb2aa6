// Walks one set of the object store in ascending handle order, holding a
// reference to the object it stands on and skipping those its filter
// refuses. Each step takes the store lock for its own length only, so
// objects may come and go between steps; the walk goes on from the last
// handle it saw, so a removed current object does not break it.
#pragma once

#include "replication/Replica/ROHandle.h"

namespace Replication {

class ObjectMap;
class ReplicatedObject;
class SelectionFilter;

class SelectionIterator {
public:
    // A null selection walks nothing; a null filter lets every object pass.
    // With validOnly set, objects that no longer hold their main reference
    // (leaving the store) are skipped.
    explicit SelectionIterator(const ObjectMap* selection, SelectionFilter* filter = nullptr, bool validOnly = true);
    ~SelectionIterator();
    SelectionIterator(const SelectionIterator&) = delete;
    SelectionIterator& operator=(const SelectionIterator&) = delete;

    // Takes a reference on the new filter and the walk's bounds from it.
    void SetFilter(SelectionFilter* filter);
    // To the first object that passes, or to the end.
    void Start();
    void Advance();
    SelectionIterator& operator++() {
        Advance();
        return *this;
    }
    bool IsAtEnd() const { return m_handle == 0; }
    ReplicatedObject* Get() const { return m_current; }
    ReplicatedObject* operator->() const { return m_current; }
    ROHandle GetHandle() const { return ROHandle(m_handle); }
    // Stands on the handle when the set holds it and its object passes;
    // otherwise the iterator ends.
    bool MoveTo(ROHandle handle);
    // Starts again and counts the objects up to the end, where it stays.
    uint32 Count();

private:
    // Under the store lock: the object with the smallest handle above it.
    void FetchAfter(uint32 handle);
    void SkipForward();
    bool Matches() const;
    // Answers the object whose reference the caller lets go once the lock is left.
    ReplicatedObject* Hold(ReplicatedObject* object);
    static void LetGo(ReplicatedObject* object);

    const ObjectMap* m_selection;
    ReplicatedObject* m_current;
    uint32 m_handle;
    SelectionFilter* m_filter;
    uint32 m_first;
    uint32 m_last;
    bool m_validOnly;
};

}  // namespace Replication
