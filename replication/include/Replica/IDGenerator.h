// The replicated object that owns the object IDs of one class across the
// session. Its master copy holds the class's free ID space; every copy hands
// out IDs from blocks of 16, a replica fetching its blocks from the master by
// RequestIDRangeFromMaster before the current one runs out.
#pragma once

#include "replication/Replica/ROClass.h"
#include "replication/Replica/ReplicatedObject.h"

namespace Replication {

class ObjectStore;
class RMCContext;
class ReplicaProtocol;

class IDGenerator : public ReplicatedObject {
public:
    static constexpr uint8 MasterRange = 1;
    static constexpr uint32 BlockSize = 16;
    // IDs a new master skips, in case the former one gave some out unseen.
    static constexpr uint32 TakeOverGap = 250;

    explicit IDGenerator(ROHandle handle);
    ~IDGenerator() override;

    static uint32 GetClassID();
    // The generator of a class is named by the class's own ID.
    static ROHandle HandleFor(uint32 classID);
    static IDGenerator* Find(const ObjectStore& store, uint32 classID);
    // Creates and publishes the class's generator on the session's creator,
    // its range starting at first.
    static IDGenerator* CreateFor(ReplicaProtocol& protocol, uint32 classID, uint32 first);
    // The session's creator makes every registered class's generator, each
    // starting where the class's local counter stopped; the generators' own
    // class starts above the highest class ID, whose IDs its objects hold.
    // False when one could not be made.
    static bool CreateAll(ReplicaProtocol& protocol);

    bool SetMasterRange(ReplicaProtocol& protocol, uint32 a, uint32 b);
    bool RequestNextRange(ReplicaProtocol& protocol);
    // The next ID, waiting at most timeoutMs for a block on its way; false
    // when none could be had.
    bool GetID(ReplicaProtocol& protocol, uint32& id, uint32 timeoutMs);
    // Server side on the master copy: a block of size, or 0, 0 when fewer
    // are left.
    void ServeRange(ReplicaProtocol& protocol, uint32 size, uint32& first, uint32& last);

    bool SurvivesMasterFault() const override { return true; }
    bool SurvivesMasterLeaving() const override { return true; }
    bool DuplicateOnEveryStation() const override { return true; }
    bool DuplicateToJoiningStations() const override { return true; }
    bool IsSystemObject() const override { return true; }
    void OperationCompleted(Operation& operation) override;

    uint32 GetMasterFirst() const { return m_first; }
    uint32 GetMasterLast() const { return m_last; }
    void SetMasterFields(uint32 first, uint32 last) { m_first = first; m_last = last; }

    // Where an arriving response's two values go.
    uint32 m_nextFirst = 0;
    uint32 m_nextLast = 0;

private:
    bool TakeID(uint32& id);
    bool IsMaster(const ReplicaProtocol& protocol) const;

    uint32 m_first = 0;
    uint32 m_last = 0;
    uint32 m_cur = 0;
    uint32 m_end = 0;
    RMCContext* m_rangeCall = nullptr;
};

// The class of the generators, with the server side and the response
// reader of RequestIDRangeFromMaster.
class IDGeneratorClass : public ROClass {
public:
    explicit IDGeneratorClass(const ROClass* base);
    ReplicatedObject* CreateDO(ROHandle handle) const override;
    bool CallMethod(Replication::CallMethod& call) const override;
    bool ExtractCallResult(RMCContext& context, Message& response) const override;
    // Only the master copy hands out IDs.
    uint32 GetMethodRoleFlags(uint16 methodID) const override;

private:
    uint16 m_rangeID;
};

}  // namespace Replication
