// The ports the RO protocol listens on and which station of a machine owns
// the well-known one.
#include "replication/Core/Result.h"
#include "replication/Core/SystemError.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/Station.h"
#include "replication/Replica/StationManager.h"
#include "replication/Transport/Network.h"
#include "replication/Transport/RUDPTransport.h"
#include "replication/Transport/RootTransport.h"

namespace Replication {

namespace {
RootTransport* DatagramTransport(const StationManager& stations) {
    RUDPTransport* rudp = stations.GetTransport();
    return rudp ? rudp->GetUnderlying() : nullptr;
}
}  // namespace

bool ReplicaProtocol::ListenOnWellKnownPort() {
    if (m_listenWellKnown) return true;
    RootTransport* transport = DatagramTransport(*m_stations);
    if (!transport) return false;
    const uint16 wellKnown = Network::GetDefaultPort();
    // The transport's own port may already be the well-known one.
    if (transport->GetMainPort() != wellKnown) {
        uint16 opened = 0;
        if (!transport->OpenPort(wellKnown, &opened, true, 0) || opened != wellKnown) {
            if (opened && opened != wellKnown) transport->ClosePort(opened);
            return false;
        }
        m_ownsWellKnownPort = true;
    }
    m_wellKnownPort = wellKnown;
    m_listenWellKnown = true;
    return true;
}

bool ReplicaProtocol::ListenOnEphemeralPort() {
    if (m_listenEphemeral) return true;
    RootTransport* transport = DatagramTransport(*m_stations);
    uint16 opened = 0;
    if (!transport || !transport->OpenPort(0, &opened, true, 0) || opened == 0) {
        REPL_SIGNAL(ROCodes::TransportNotFound);
        return false;
    }
    m_ephemeralPort = opened;
    m_listenEphemeral = true;
    return true;
}

bool ReplicaProtocol::Start() {
    if (m_listenEphemeral || m_listenWellKnown) return true;
    return ListenOnWellKnownPort() || ListenOnEphemeralPort();
}

void ReplicaProtocol::Stop() {
    if (RootTransport* transport = DatagramTransport(*m_stations)) {
        if (m_listenWellKnown && m_ownsWellKnownPort) transport->ClosePort(m_wellKnownPort);
        if (m_listenEphemeral) transport->ClosePort(m_ephemeralPort);
    }
    m_listenWellKnown = m_listenEphemeral = m_ownsWellKnownPort = false;
    m_calls.EndAllCalls();
}

bool ReplicaProtocol::ShouldListenOnWellKnownPort() const {
    if (m_listenWellKnown) return false;
    const ROHandle localHandle = GetLocalStation();
    Station* local = Station::Find(m_store, localHandle);
    if (!local) return false;
    for (Station* station : Station::All(m_store)) {
        if (station == local || station->GetMachineUID() != local->GetMachineUID()) continue;
        if (station->GetHandle().GetObjectID() < localHandle.GetObjectID()) return false;
    }
    return true;
}

}  // namespace Replication
