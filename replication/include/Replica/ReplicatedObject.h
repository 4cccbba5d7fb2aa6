// Base of every replicated object: its handle and its two reference counts,
// a strong one that keeps it alive and a total one that also counts the
// sets and weak holders that only watch it.
#pragma once

#include "replication/Core/MemoryManager.h"
#include "replication/Core/Result.h"
#include "replication/Replica/ROHandle.h"

#include <vector>

namespace Replication {

class ObjectStore;
class Operation;


class ReplicatedObject : public RootObject {
public:
    // Bits of GetFlags.
    static constexpr uint16 MainReference = 0x01;
    static constexpr uint16 FromFactory = 0x04;
    static constexpr uint16 Destroying = 0x08;
    static constexpr uint16 AwaitingState = 0x10;
    static constexpr uint16 InStore = 0x20;
    // What a newly created or published object's master assignment starts at.
    static constexpr uint8 FirstMasterVersion = 2;

    explicit ReplicatedObject(ROHandle handle)
        : m_handle(handle), m_master(), m_masterVersion(0), m_flags(0), m_strong(0), m_total(0) {}
    virtual ~ReplicatedObject() = default;
    ReplicatedObject(const ReplicatedObject&) = delete;
    ReplicatedObject& operator=(const ReplicatedObject&) = delete;

    ROHandle GetHandle() const { return m_handle; }
    void SetObjectID(uint32 id) { m_handle.SetObjectID(id); }

    uint16 GetFlags() const { return m_flags; }
    void SetFlags(uint16 bits) { m_flags = static_cast<uint16>(m_flags | bits); }
    void ClearFlags(uint16 bits) { m_flags = static_cast<uint16>(m_flags & ~bits); }

    // Roles against the local station's handle (0 before the station joins).
    // Without a master the object is neither; a master with no local station
    // yet means the object was made here.
    bool HasMaster() const { return m_master.GetValue() != 0; }
    bool IsADuplicationMaster(ROHandle localStation) const;
    bool IsADuplica(ROHandle localStation) const;
    ROHandle GetMasterStation() const { return m_master; }
    uint8 GetMasterVersion() const { return m_masterVersion; }
    // Answers whether the version was newer than the current one; the
    // assignment is made either way, as a late master change must still land.
    bool SetMasterStation(ROHandle station, uint8 version);
    // Versions wrap at 256: a is newer when it is ahead by less than half the
    // circle, or when the gap is half or more and a is the smaller.
    static bool IsNewerVersion(uint8 a, uint8 b);

    // A new object starts with no reference: whoever keeps it takes one.
    // Each answers false (InvalidOperation signalled) instead of letting a
    // 16-bit count wrap, which would free the object under its holders.
    bool AddReference();
    bool AddWeakReference();
    bool ReleaseWeakReference();
    // Destroys the object when the last strong reference goes.
    void ReleaseReference();

    uint16 GetStrongCount() const;
    uint16 GetTotalCount() const;

    // Makes an object of the class through its factory, holding its main
    // reference. Object ID 0 asks the class for a new ID when the station is
    // in a session (its local station is set). An unknown class is refused
    // with 0xE0000016, a class without a factory with 0xE0030007, a spent ID
    // range with 0xE000000C; each answers null.
    static ReplicatedObject* CreateImpl(uint32 classID, uint32 objectID, ObjectStore& store);
    // Enters a locally made object in the store as its master.
    bool Publish(ObjectStore& store);
    // Master side: leaves the store, then drops the main reference. Refused
    // on a replica (0xE0030000), whose master decides its end.
    bool Delete(ObjectStore& store);
    // The same without the role check, for the layer's own jobs (fault
    // processing deletes the replicas of a dead master that do not survive it).
    bool DeleteLocally(ObjectStore& store);
    // Drops the main reference, which frees the object once nobody else holds it.
    void ReleaseMainReference();
    // Takes the main reference again (a removed object coming back); false
    // when it is held already or the count is full.
    bool TakeMainReference();

    // Replica side: the class's refresh hook of one dataset, or of all of
    // them (AllDataSets). Refused on the master (0xE0030001).
    static constexpr int32 AllDataSets = -1;
    bool Refresh(const ObjectStore& store, int32 dataSetID = AllDataSets);

    // The stations holding a replica of this master copy, in handle order.
    // Adding one already there signals 0xA0000004, removing one that is not
    // 0xA0000006; either leaves the set as it was.
    bool AddToDuplicationSet(ROHandle station);
    bool RemoveFromDuplicationSet(ROHandle station);
    bool IsInDuplicationSet(ROHandle station) const;
    const std::vector<uint32, LayerAllocator<uint32>>& GetDuplicationSet() const { return m_dupSet; }

    // Asks the approver, admits the operation and executes it between its
    // begin and end hooks, on the stack of the operation's dispatcher and
    // with its callbacks by priority range. A denied operation signals
    // 0xE000001B ("Access denied"); a cancelled one is not executed. False
    // when it did not run or failed.
    bool ApplyOperation(Operation& operation);

    // The hooks that generated classes fill; the base answers 0 and does nothing.
    virtual int32 OnDuplicaCreated() { return 0; }
    virtual int32 OnDuplicaDeleted() { return 0; }

    // Just before the object enters the store.
    virtual void AddedToStore() {}
    // What becomes of the object when its master station goes: by default
    // it goes with it, whether the station faults or leaves.
    virtual bool SurvivesMasterFault() const { return false; }
    virtual bool SurvivesMasterLeaving() const { return false; }
    // Whether every station of the session gets a replica as it joins.
    virtual bool DuplicateOnEveryStation() const { return false; }
    // Whether a station still joining may already receive a replica.
    virtual bool DuplicateToJoiningStations() const { return false; }
    // Whether the object is the layer's own (stations, sessions, their
    // generators) rather than the game's.
    virtual bool IsSystemObject() const { return false; }
    // Around an operation's execution: after its approval (the object may
    // cancel it), just before it runs, once it has run (whatever came of
    // it), and once it has run successfully.
    virtual void AdmitOperation(Operation& operation) { (void)operation; }
    virtual void OperationBegin(Operation& operation) { (void)operation; }
    virtual void OperationEnd(Operation& operation) { (void)operation; }
    virtual void OperationCompleted(Operation& operation) { (void)operation; }
    // Around an operation that touches datasets (its HasDataSetHooks):
    // before the begin hook and after execution.
    static constexpr uint32 DataSetsBefore = 0;
    static constexpr uint32 DataSetsAfter = 1;
    virtual void DataSetsOperationHook(Operation& operation, uint32 phase) { (void)operation; (void)phase; }

private:
    ROHandle m_handle;
    ROHandle m_master;
    uint8 m_masterVersion;
    uint16 m_flags;
    uint16 m_strong;
    uint16 m_total;
    std::vector<uint32, LayerAllocator<uint32>> m_dupSet;
};

// A handle that expects its object to be of a given class (or derived).
class RORef {
public:
    RORef(ROHandle target, uint32 expectedClassID) : m_target(target), m_expected(expectedClassID) {}
    ROHandle GetTarget() const { return m_target; }
    // False with ObjectNotFound signalled when object is null, with
    // MismatchedTypes when its class is not of the expected kind.
    bool CheckTarget(const ReplicatedObject* object) const;
private:
    ROHandle m_target;
    uint32 m_expected;
};

}  // namespace Replication
