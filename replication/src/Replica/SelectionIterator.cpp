#include "replication/Replica/SelectionIterator.h"

#include "replication/Core/CallContext.h"
#include "replication/Core/CriticalSection.h"
#include "replication/Replica/ObjectMap.h"
#include "replication/Replica/ReplicatedObject.h"
#include "replication/Replica/SelectionFilter.h"

namespace Replication {

SelectionIterator::SelectionIterator(const ObjectMap* selection, SelectionFilter* filter, bool validOnly)
    : m_selection(selection), m_current(nullptr), m_handle(0), m_filter(nullptr), m_first(0),
      m_last(SelectionFilter::LastHandle), m_validOnly(validOnly) {
    SetFilter(filter);
    Start();
}

SelectionIterator::~SelectionIterator() {
    LetGo(m_current);
    if (m_filter) m_filter->Release();
}

void SelectionIterator::SetFilter(SelectionFilter* filter) {
    if (filter) filter->AddRef();
    if (m_filter) m_filter->Release();
    m_filter = filter;
    m_first = filter ? filter->GetFirstHandle() : 0;
    m_last = filter ? filter->GetLastHandle() : SelectionFilter::LastHandle;
}

ReplicatedObject* SelectionIterator::Hold(ReplicatedObject* object) {
    ReplicatedObject* previous = m_current;
    // An object whose count is full cannot be held: it is passed by.
    m_current = object && object->AddReference() ? object : nullptr;
    m_handle = object ? object->GetHandle().GetValue() : 0;
    return previous;
}

void SelectionIterator::LetGo(ReplicatedObject* object) {
    if (object) object->ReleaseReference();
}

void SelectionIterator::FetchAfter(uint32 handle) {
    ReplicatedObject* next = nullptr;
    if (m_selection) {
        const uint32 key = m_selection->GetNextKey(handle);
        if (key != 0) next = m_selection->Find(key);
    }
    LetGo(Hold(next));
}

bool SelectionIterator::Matches() const {
    if (m_handle == 0 || !m_current) return false;
    if (m_validOnly && !(m_current->GetFlags() & ReplicatedObject::MainReference)) return false;
    return !m_filter || m_filter->Accepts(*m_current);
}

void SelectionIterator::SkipForward() {
    while (!Matches()) {
        if (m_handle == 0) return;
        if (m_handle > m_last) {
            LetGo(Hold(nullptr));
            return;
        }
        FetchAfter(m_handle);
    }
}

void SelectionIterator::Start() {
    ScopedLock guard(CallContext::GetStoreLock());
    if (!m_selection) {
        LetGo(Hold(nullptr));
        return;
    }
    FetchAfter(m_first);
    SkipForward();
}

void SelectionIterator::Advance() {
    ScopedLock guard(CallContext::GetStoreLock());
    if (m_handle != 0) FetchAfter(m_handle);
    SkipForward();
}

bool SelectionIterator::MoveTo(ROHandle handle) {
    ScopedLock guard(CallContext::GetStoreLock());
    ReplicatedObject* object = m_selection && handle.GetValue() != 0 && m_selection->Contains(handle.GetValue())
                                   ? m_selection->Find(handle.GetValue())
                                   : nullptr;
    LetGo(Hold(object));
    if (Matches()) return true;
    LetGo(Hold(nullptr));
    return false;
}

uint32 SelectionIterator::Count() {
    uint32 count = 0;
    for (Start(); !IsAtEnd(); Advance()) ++count;
    return count;
}

}  // namespace Replication
