#include "replication/Core/BundlingPolicy.h"

#include "replication/Core/InstanceTable.h"

namespace Replication {

namespace {
PseudoGlobalVariable<BundlingPolicy*>& Current() {
    static PseudoGlobalVariable<BundlingPolicy*> policy(nullptr);
    return policy;
}
}  // namespace

BundlingPolicy* BundlingPolicy::Create() {
    if (!Current().Get()) Current().Set(new BundlingPolicy);
    return Current().Get();
}

BundlingPolicy* BundlingPolicy::GetCurrent() { return Current().Get(); }

void BundlingPolicy::DestroyCurrent() {
    delete Current().Get();
    Current().Set(nullptr);
}

}  // namespace Replication
