// The operation that takes an object out of a station's store and drops
// its main reference; the object goes once nobody else holds it.
#pragma once

#include "replication/Replica/Operation.h"

namespace Replication {

class ObjectStore;

class RemoveFromStore : public Operation {
public:
    // notifyReplicas: the master's own removal, which its replicas hear of
    // (a DELETE each) unless the session is ending.
    RemoveFromStore(ObjectStore& store, ROHandle origin, ROHandle target, bool notifyReplicas);

    uint32 GetType() const override { return OperationType::RemoveFromStore; }
    const WChar* GetName() const override { return u"RemoveFromStore"; }
    bool ConcernsDataSet(uint8) const override { return true; }
    bool HasDataSetHooks() const override { return true; }
    bool ExecuteOn(ReplicatedObject& target) override;

    bool IsNotifyingReplicas() const { return m_notify; }

private:
    ObjectStore& m_store;
    bool m_notify;
};

}  // namespace Replication
