// Objects with fixed handles: a class names each with a static descriptor.
// The descriptors form one chain; their object IDs run from 1 in the order
// in which they are registered, which every station repeats, so every
// station knows the handles without being told.
#pragma once

#include "replication/Replica/ROHandle.h"

namespace Replication {

class ObjectStore;
class ReplicatedObject;

class WellKnownHandle {
public:
    // The station class's ID with the layer's core classes registered first;
    // the first station (object ID 1) masters every well-known object at first.
    static constexpr uint32 StationClassID = 3;
    static constexpr uint8 FirstMasterVersion = 2;

    // Outside the chain until registered.
    WellKnownHandle();
    // Enters the chain under the next well-known object ID of the class.
    explicit WellKnownHandle(uint32 classID);
    // The same for a descriptor made outside the chain; false when it is
    // in already or the IDs are spent.
    bool Register(uint32 classID);
    // Leaves the chain (a module that goes); the last ID given out is
    // given again when it was this one's.
    void Unregister();
    ~WellKnownHandle();
    WellKnownHandle(const WellKnownHandle&) = delete;
    WellKnownHandle& operator=(const WellKnownHandle&) = delete;

    ROHandle GetHandle() const { return m_handle; }
    bool IsRegistered() const { return m_registered; }
    bool IsCreated() const { return m_created; }
    // Once per descriptor: a second creation signals 0xE003000D and answers
    // null; a class without a factory, 0xE0030007.
    ReplicatedObject* Create();
    // Create, then publish in the store; null when either fails.
    ReplicatedObject* CreateAndPublish(ObjectStore& store);
    // Whether the handle stands in the chain.
    static bool IsWellKnown(ROHandle handle);
    // Whether every descriptor's object is in the store (true for none).
    static bool AllIn(const ObjectStore& store);
    // Whether some descriptor's object is.
    static bool AnyIn(const ObjectStore& store);
    // The IDs start again at 1.
    static void ResetIDs();
    // The layer's teardown: every descriptor leaves the chain, unmarked,
    // and the IDs start again at 1.
    static void ResetAll();

private:
    ROHandle m_handle;
    bool m_registered;
    bool m_created;
    WellKnownHandle* m_next;
};

}  // namespace Replication
