// The operation that takes an object out of a station's store and drops
// its main reference; the object goes once nobody else holds it.
#pragma once

#include "replication/Replica/Operation.h"

namespace Replication {

class ObjectStore;

class RemoveFromStore : public Operation {
public:
    RemoveFromStore(ObjectStore& store, ROHandle origin, ROHandle target);

    uint32 GetType() const override { return OperationType::RemoveFromStore; }
    const WChar* GetName() const override { return u"RemoveFromStore"; }
    bool ConcernsDataSet(uint8) const override { return true; }
    bool HasDataSetHooks() const override { return true; }
    bool ExecuteOn(ReplicatedObject& target) override;

private:
    ObjectStore& m_store;
};

}  // namespace Replication
