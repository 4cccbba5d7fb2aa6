#include "replication/Replica/StationConnectionManager.h"

#include "replication/Core/Buffer.h"
#include "replication/Core/Log.h"
#include "replication/Core/Message.h"
#include "replication/Transport/RUDPEndPoint.h"

namespace Replication {

StationConnectionManager::StationConnectionManager(EndPointListener* listener)
    : ConnectionManager(listener), m_state(new SystemComponent(u"StationConnectionManager")) {
    if (m_state) m_state->ChangeState(SystemComponent::Ready, true);
    SetAcceptCallback(&StationConnectionManager::AcceptRequest, this);
    SetAccepting(true);
}

StationConnectionManager::~StationConnectionManager() {
    if (m_state) m_state->Release();
}

bool StationConnectionManager::CheckConnectionData(const Buffer* data, ROHandle localStation, ROHandle& requester) {
    if (!data || data->GetSize() == 0) {
        Log::PrintEvent(3, u"StationConnectionManager received an invalid connection request (no connection buffer)");
        return false;
    }
    Buffer* copy = new Buffer(data->GetSize() + 1);
    copy->WriteAt(data->GetData(), data->GetSize(), 0);
    Message message(copy);
    copy->Release();
    uint32 from = 0, believed = 0;
    if (!message.IsValid() || !message.ExtractUInt32(from) || !message.ExtractUInt32(believed)) {
        Log::PrintEvent(4, u"StationConnectionManager received an invalid connection request.  Failed to extract the connection data.");
        return false;
    }
    if (believed != 0 && localStation.GetValue() != 0 && believed != localStation.GetValue()) {
        Log::PrintEvent(4, u"StationConnectionManager received an invalid connection request.  %x connected to %x, thinking it was %x.",
                        from, localStation.GetValue(), believed);
        return false;
    }
    requester = ROHandle(from);
    return true;
}

bool StationConnectionManager::AcceptRequest(void* context, Buffer* request, Buffer* response, RUDPEndPoint* endPoint) {
    (void)response;
    auto* self = static_cast<StationConnectionManager*>(context);
    ROHandle requester;
    if (!CheckConnectionData(request, self->m_localStation, requester)) return false;
    if (requester.GetValue() != 0 && endPoint) endPoint->SetPID(requester.GetValue());
    return true;
}

uint32 StationConnectionManager::Terminate() {
    SetAccepting(false);
    return m_state ? m_state->Terminate() : static_cast<uint32>(SystemComponent::Terminated);
}

uint32 StationConnectionManager::GetState() const {
    return m_state ? m_state->GetOwnState() : static_cast<uint32>(SystemComponent::Terminated);
}

}  // namespace Replication
