// A station's request to this one's object layer (a copy of an object, a
// migration): not applied to one object, but on the stack of current
// operations, with the callbacks before and after it, while it is served.
#pragma once

#include "replication/Replica/Operation.h"

namespace Replication {

class ObjectStore;

class CallProtocolMethodOperation : public Operation {
public:
    CallProtocolMethodOperation(ObjectStore& store, ROHandle origin, uint32 method);

    uint32 GetType() const override { return OperationType::CallProtocolMethod; }
    const WChar* GetName() const override { return u"CallProtocolMethod"; }
    bool ExecuteOn(ReplicatedObject&) override { return true; }
    uint32 GetMethod() const { return m_method; }

private:
    uint32 m_method;
};

}  // namespace Replication
