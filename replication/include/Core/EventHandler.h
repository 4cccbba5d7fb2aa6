// A fixed set of auto-reset events waited on together; the scheduler and
// the transport sleep on one.
#pragma once

#include "replication/Core/CriticalSection.h"
#include "replication/Core/MemoryManager.h"

namespace Replication {

namespace Shim { struct EventImpl; }
class EventHandler;

class Event : public RootObject {
public:
    Event(EventHandler* owner, uint32 value1, uint32 value2) : m_owner(owner), m_value1(value1), m_value2(value2) {}
    void Signal();
    void Reset();
    bool IsSignalled();
    Shim::EventImpl* GetHandle();
    uint32 GetValue1() const { return m_value1; }
    uint32 GetValue2() const { return m_value2; }
    EventHandler* GetOwner() const { return m_owner; }

private:
    EventHandler* m_owner;
    uint32 m_value1;
    uint32 m_value2;
};

class EventHandler : public RootObject {
public:
    explicit EventHandler(uint16 places);
    ~EventHandler();
    EventHandler(const EventHandler&) = delete;
    EventHandler& operator=(const EventHandler&) = delete;

    // Null when every place is taken.
    Event* CreateEvent(uint32 value1, uint32 value2);
    void DeleteEvent(Event* event);
    void Signal(Event* event);
    void Reset(Event* event);
    bool IsSignalled(Event* event);
    Shim::EventImpl* GetHandle(Event* event);
    // Waits on every place at once (0xFFFFFFFF = forever).
    bool Wait(uint32 timeoutMs, Event** signalled);
    uint16 GetPlaceCount() const { return m_count; }
    uint32 GetUsed() const { return m_used; }
    // The place of an event; -1 when it is not ours.
    int PlaceOf(Event* event);
    // Signals the handle of a place directly, whatever event holds it.
    void SignalPlace(uint16 place);

private:
    MutexPrimitive m_lock;
    Shim::EventImpl** m_handles;
    Event** m_events;
    uint16 m_count;
    uint32 m_used;
};

}  // namespace Replication
