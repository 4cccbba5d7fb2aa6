/*
 * Hands out events from a fixed set of places, each pairing a platform event made in the
 * constructor with the Event object that occupies it now. An Event forwards its calls to its
 * owner, which looks up the place under m_lock and then works on the platform event there.
 * Platform events outlive the Event objects and are reused, so a wait can run over the whole
 * handle array, free places included.
 */
#include "replication/Core/EventHandler.h"

#include "replication/Core/Result.h"
#include "replication/Core/SystemError.h"
#include "Platform/PlatformShim.h"

namespace Replication {

void Event::Signal() { m_owner->Signal(this); }
void Event::Reset() { m_owner->Reset(this); }
bool Event::IsSignalled() { return m_owner->IsSignalled(this); }
Shim::EventImpl* Event::GetHandle() { return m_owner->GetHandle(this); }

EventHandler::EventHandler(uint16 places) : m_handles(nullptr), m_events(nullptr), m_count(places), m_used(0) {
    if (places == 0) return;
    m_handles = static_cast<Shim::EventImpl**>(MemoryManager::Allocate(sizeof(Shim::EventImpl*) * places));
    m_events = static_cast<Event**>(MemoryManager::Allocate(sizeof(Event*) * places));
    // If either array is missing, both are dropped and the handler is left with no places, so
    // later loops over m_count do nothing and CreateEvent returns null.
    if (!m_handles || !m_events) {
        MemoryManager::Free(m_handles);
        MemoryManager::Free(m_events);
        m_handles = nullptr;
        m_events = nullptr;
        m_count = 0;
        return;
    }
    for (uint16 i = 0; i < places; ++i) {
        m_handles[i] = Shim::CreateEvent();
        Shim::ResetEvent(m_handles[i]);
        m_events[i] = nullptr;
    }
}

EventHandler::~EventHandler() {
    for (uint16 i = 0; i < m_count; ++i) {
        delete m_events[i];
        Shim::DestroyEvent(m_handles[i]);
    }
    MemoryManager::Free(m_handles);
    MemoryManager::Free(m_events);
}

// Returns -1 for a null event too, since free places hold null and would otherwise match.
// DeleteEvent calls this with m_lock held, which works because the lock is recursive.
int EventHandler::PlaceOf(Event* event) {
    ScopedLock guard(m_lock);
    for (uint16 i = 0; i < m_count; ++i)
        if (m_events[i] == event && event) return i;
    return -1;
}

Event* EventHandler::CreateEvent(uint32 value1, uint32 value2) {
    ScopedLock guard(m_lock);
    for (uint16 i = 0; i < m_count; ++i) {
        if (!m_events[i]) {
            m_events[i] = new Event(this, value1, value2);
            if (!m_events[i]) return nullptr;
            ++m_used;
            // A signal left by an earlier occupant, or given to the free place by SignalPlace,
            // must not reach the new event.
            Shim::ResetEvent(m_handles[i]);
            return m_events[i];
        }
    }
    return nullptr;
}

void EventHandler::DeleteEvent(Event* event) {
    ScopedLock guard(m_lock);
    const int place = PlaceOf(event);
    // An event of another handler, or one deleted already, is not touched.
    if (place < 0) return;
    Shim::ResetEvent(m_handles[place]);
    m_events[place] = nullptr;
    --m_used;
    delete event;
}

void EventHandler::Signal(Event* event) {
    const int place = PlaceOf(event);
    if (place >= 0) Shim::SignalEvent(m_handles[place]);
}

void EventHandler::SignalPlace(uint16 place) {
    if (place < m_count) Shim::SignalEvent(m_handles[place]);
}

void EventHandler::Reset(Event* event) {
    const int place = PlaceOf(event);
    if (place >= 0) Shim::ResetEvent(m_handles[place]);
}

bool EventHandler::IsSignalled(Event* event) {
    const int place = PlaceOf(event);
    return place >= 0 && Shim::IsEventSignalled(m_handles[place]);
}

Shim::EventImpl* EventHandler::GetHandle(Event* event) {
    const int place = PlaceOf(event);
    return place >= 0 ? m_handles[place] : nullptr;
}

bool EventHandler::Wait(uint32 timeoutMs, Event** signalled) {
    for (;;) {
        // The wait runs without m_lock, so other threads can still create, signal and delete
        // events; the handle array itself does not change between constructor and destructor.
        const int place = Shim::WaitForAnyEvent(m_handles, m_count, timeoutMs);
        if (place < 0) {
            REPL_SIGNAL(ResultCode::Timeout);
            return false;
        }
        ScopedLock guard(m_lock);
        if (m_events[place]) {
            if (signalled) *signalled = m_events[place];
            return true;
        }
        // The place was freed meanwhile: its signal means nothing now.
    }
}

}  // namespace Replication
