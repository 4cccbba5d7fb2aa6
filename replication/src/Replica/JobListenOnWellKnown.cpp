/*
 * Tries to have the station listen on the well-known port, repeating every RetryMs until it
 * listens, the tries run out or the protocol is gone.
 */
#include "replication/Replica/JobListenOnWellKnown.h"

#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ReplicaProtocol.h"

namespace Replication {

JobListenOnWellKnown::JobListenOnWellKnown(ProtocolLink* link)
    : Job(u"JobListenOnWellKnown"), m_link(link), m_tries(Tries) {}

JobListenOnWellKnown::~JobListenOnWellKnown() {
    if (m_link) m_link->Release();
}

void JobListenOnWellKnown::Execute() {
    ReplicaProtocol* protocol = m_link ? m_link->Get() : nullptr;
    if (!protocol || protocol->GetStore().AreROsTerminated()) {
        SetState(Complete);
        return;
    }
    if (protocol->ShouldListenOnWellKnownPort()) protocol->ListenOnWellKnownPort();
    // Tested before the count drops: starting from 3, passes run at 3, 2, 1 and 0.
    if (protocol->IsListeningOnWellKnownPort() || m_tries == 0) {
        SetState(Complete);
        return;
    }
    --m_tries;
    WaitFor(RetryMs);
}

}  // namespace Replication
