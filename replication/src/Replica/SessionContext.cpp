/*
 * Removes and runs the callbacks kept in m_created, which are called in list order with the
 * protocol the caller passes.
 */
#include "replication/Replica/SessionContext.h"

#include <algorithm>

namespace Replication {

void SessionContext::RemoveSessionCreatedCallback(Callback callback) {
    m_created.erase(std::remove(m_created.begin(), m_created.end(), callback), m_created.end());
}

void SessionContext::RunSessionCreatedCallbacks(ReplicaProtocol& protocol) const {
    for (Callback callback : m_created) callback(protocol);
}

}  // namespace Replication
