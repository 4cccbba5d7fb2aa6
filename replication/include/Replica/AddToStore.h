// The operation that enters an object in a station's store: a master copy
// made here (the local mark), or a replica arriving with its content.
#pragma once

#include "replication/Replica/Operation.h"

namespace Replication {

class Message;
class ObjectStore;

class AddToStore : public Operation {
public:
    // content: the object's datasets, read before it enters; null for an
    // object that has its state already.
    AddToStore(ObjectStore& store, ROHandle origin, ROHandle target, bool local, Message* content);

    uint32 GetType() const override { return OperationType::AddToStore; }
    const WChar* GetName() const override { return u"AddToStore"; }
    bool ConcernsDataSet(uint8) const override { return true; }
    bool HasDataSetHooks() const override { return m_content != nullptr; }
    // False when the content does not read or the store holds the handle
    // already; the object is then not in the store. An object that lost its
    // main reference takes it back instead of entering, and asks its master
    // for its state when it was this station's own doing. A replica that
    // entered ends the fetches waiting for it.
    bool ExecuteOn(ReplicatedObject& target) override;

    bool IsLocal() const { return m_local; }

private:
    ObjectStore& m_store;
    bool m_local;
    Message* m_content;
};

}  // namespace Replication
