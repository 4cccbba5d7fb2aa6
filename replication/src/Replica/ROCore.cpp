#include "replication/Replica/ROCore.h"

#include "replication/Core/Core.h"
#include "replication/Core/Log.h"
#include "replication/Core/SystemComponents.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/Station.h"
#include "replication/Replica/StationConnectionManager.h"
#include "replication/Replica/StationManager.h"
#include "replication/Transport/RUDPTransport.h"

namespace Replication {

ROCore::ROCore()
    : m_slot(InstanceSlot::ROCore, InstanceTable::GetCurrentContext()), m_stations(nullptr), m_protocol(nullptr), m_listening(true),
      m_terminating(false), m_dropQueuedJobs(false) {
    m_slot.SetObject(this);
    ProtocolRequestBroker::InstallInstance(&m_broker);
    CoreClasses::Register();
    // Station connections carry RO messages: their end points report to the RO protocol.
    m_stations = new StationConnectionManager(nullptr);
    m_protocol = new ReplicaProtocol(m_store);
    m_stations->SetEndPointListener(m_protocol);
    m_protocol->GetStationManager().SetConnectionManager(m_stations, nullptr);
}

void ROCore::AddStationTransport(RUDPTransport* transport) {
    if (!transport) return;
    m_stations->AddTransport(transport);
    m_protocol->GetStationManager().SetConnectionManager(m_stations, transport);
}

ROCore::~ROCore() {
    // The transport stays up after the core: nothing arriving on it may reach
    // the protocol or the station manager deleted here.
    if (m_stations) m_stations->DetachFromTransports();
    delete m_protocol;
    m_protocol = nullptr;
    delete m_stations;
    m_stations = nullptr;
    if (ProtocolRequestBroker::GetInstance() == &m_broker) ProtocolRequestBroker::InstallInstance(nullptr);
    m_slot.SetObject(nullptr);
}

void ROCore::StartCallExpiry() { m_protocol->GetCallRegister().StartExpiryCheck(); }
void ROCore::StopCallExpiry() { m_protocol->GetCallRegister().StopExpiryCheck(); }

void ROCore::SetTerminating() {
    m_terminating = true;
    m_store.SetROsTerminated();
}

void ROCore::SignalError() {
    Log::PrintEvent(3, u"An error has been detected in the ROCore.");
    m_corrupted = true;
}

ROCore* ROCore::GetCurrent() { return static_cast<ROCore*>(InstanceTable::GetObject(InstanceSlot::ROCore)); }

void ROCore::RegisterComponentGroups() {
    Core* core = Core::GetCurrent();
    SystemComponents* components = core ? core->GetSystemComponents() : nullptr;
    if (!components) return;
    struct Entry { const WChar* name; uint32 slot; } entries[] = {{u"ROCore", ROCoreGroupSlot}, {u"Session", SessionGroupSlot}};
    for (const auto& e : entries) {
        if (components->GetGroupSlot(e.slot)) continue;
        SystemComponentGroup* group = new SystemComponentGroup(e.name);
        if (!group) continue;
        components->AddComponent(group);
        components->SetGroupSlot(e.slot, group);
        group->Release();
    }
}

}  // namespace Replication
