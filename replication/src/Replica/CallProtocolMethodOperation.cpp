#include "replication/Replica/CallProtocolMethodOperation.h"

#include "replication/Replica/ObjectStore.h"

namespace Replication {

CallProtocolMethodOperation::CallProtocolMethodOperation(ObjectStore& store, ROHandle origin, uint32 method)
    : Operation(origin, ROHandle()), m_method(method) {
    SetStore(store);
}

}  // namespace Replication
