// The objects one station knows: all of them, and the same objects split
// into those it masters and those it holds replicas of. The sets only point
// at the objects; their owners keep them alive.
#pragma once

#include "replication/Replica/ObjectMap.h"
#include "replication/Replica/OperationDispatcher.h"
#include "replication/Replica/ROHandle.h"

namespace Replication {

class ReplicatedObject;

class ReplicaProtocol;

class ObjectStore : public RootObject {
public:
    static constexpr uint32 MasterSet = 0;
    static constexpr uint32 ReplicaSet = 1;

    ObjectStore() : m_restricted(false), m_terminated(false), m_all(), m_masters(0, &m_all), m_replicas(0, &m_all) {}
    ObjectStore(const ObjectStore&) = delete;
    ObjectStore& operator=(const ObjectStore&) = delete;

    // The handle of this station's own station object; 0 until it joins.
    void SetLocalStation(ROHandle station) { m_localStation = station; }
    ROHandle GetLocalStation() const { return m_localStation; }
    // The RO protocol over the store, while there is one (the ID generators
    // ask their master through it).
    void SetProtocol(ReplicaProtocol* protocol) { m_protocol = protocol; }
    ReplicaProtocol* GetProtocol() const { return m_protocol; }
    // The callbacks and the stack of current operations of this station's objects.
    OperationDispatcher& GetOperationDispatcher() { return m_dispatcher; }

    // Enters the object in all objects and in masters or replicas by its role;
    // a handle already present fails with 0xA0000004 and changes nothing.
    bool Add(ReplicatedObject* object);
    // Removes the handle from all three sets; each set that lacks it signals
    // 0xA0000006. An object without an ID signals 0xE000000E.
    bool Remove(ROHandle handle);
    // False (0xA0000006) unless the object is the one the store holds.
    bool MoveToMasters(ReplicatedObject* object) { return MoveBetween(object, m_masters, m_replicas); }
    bool MoveToReplicas(ReplicatedObject* object) { return MoveBetween(object, m_replicas, m_masters); }
    // Null (0xA0000006 signalled) when absent.
    ReplicatedObject* Find(ROHandle handle) const { return m_all.Find(handle.GetValue()); }
    bool Contains(ROHandle handle) const { return m_all.Contains(handle.GetValue()); }
    const ObjectMap& GetAll() const { return m_all; }
    // One log line per object at the level given: handle, class, master and
    // version, so that what holds up a teardown can be read from the log.
    void TraceObjects(uint32 level) const;
    // The masters for 0, the replicas for 1, nothing otherwise.
    const ObjectMap* Select(uint32 which) const;

    bool IsRestricted() const { return m_restricted; }
    void SetRestricted() { m_restricted = true; }
    bool AreROsTerminated() const { return m_terminated; }
    void SetROsTerminated() { m_terminated = true; }
    // Drops every entry without touching the objects, for a store whose
    // state can no longer be trusted.
    void ForgetAll();
    // Takes every object out and drops its main reference (a teardown).
    void RemoveAndReleaseAll();

private:
    bool MoveBetween(ReplicatedObject* object, ObjectMap& to, ObjectMap& from);
    bool m_restricted;
    bool m_terminated;
    ROHandle m_localStation;
    ReplicaProtocol* m_protocol = nullptr;
    OperationDispatcher m_dispatcher;
    ObjectMap m_all;
    ObjectMap m_masters;
    ObjectMap m_replicas;
};

}  // namespace Replication
