#include "replication/Replica/StationConnectionManager.h"

namespace Replication {

StationConnectionManager::StationConnectionManager(EndPointListener* listener)
    : ConnectionManager(listener), m_state(new SystemComponent(u"StationConnectionManager")) {
    if (m_state) m_state->ChangeState(SystemComponent::Ready, true);
}

StationConnectionManager::~StationConnectionManager() {
    if (m_state) m_state->Release();
}

uint32 StationConnectionManager::Terminate() {
    SetAccepting(false);
    return m_state ? m_state->Terminate() : static_cast<uint32>(SystemComponent::Terminated);
}

uint32 StationConnectionManager::GetState() const {
    return m_state ? m_state->GetOwnState() : static_cast<uint32>(SystemComponent::Terminated);
}

}  // namespace Replication
