#include "replication/Replica/JobProcessFault.h"

#include "replication/Core/CallContext.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/ReplicatedObject.h"
#include "replication/Replica/Station.h"
#include "replication/Replica/StationManager.h"

namespace Replication {

JobProcessFault::JobProcessFault(ProtocolLink* link, ROHandle station)
    : Job(u"JobProcessFault"), m_link(link), m_station(station) {}

JobProcessFault::~JobProcessFault() { m_link->Release(); }

ROHandle JobProcessFault::ChooseNewMaster(const ObjectStore& store, ROHandle faulty, std::vector<uint32>& survivors) {
    survivors.clear();
    const ROHandle local = store.GetLocalStation();
    for (Station* station : Station::All(store)) {
        if (station->GetHandle() == faulty || station->GetState() != StationState::Participating) continue;
        const bool isLocal = station->GetHandle() == local;
        if (!isLocal && (!station->IsConnected() || station->IsFaultProcessingStarted())) continue;
        survivors.push_back(station->GetHandle().GetValue());
    }
    if (survivors.empty()) return ROHandle();
    const ROHandle chosen(survivors.front());
    survivors.erase(survivors.begin());
    return chosen;
}

void JobProcessFault::Execute() {
    SetState(Complete);
    ReplicaProtocol* protocol = m_link->Get();
    if (!protocol || m_station == protocol->GetLocalStation()) return;
    ObjectStore& store = protocol->GetStore();
    Station* station = Station::Find(store, m_station);
    if (station) {
        if (station->BeginFaultProcessing(*protocol)) return;
    } else {
        protocol->GetCallRegister().CancelCallsToStation(m_station);
    }
    protocol->GetStationManager().AddDepartedStation(m_station);

    std::vector<uint32> survivors;
    const ROHandle newMaster = ChooseNewMaster(store, m_station, survivors);
    if (newMaster.GetValue() == 0) return;
    // The objects first, the station object last: its end comes with it.
    std::vector<ReplicatedObject*> orphans;
    {
        ScopedLock guard(CallContext::GetStoreLock());
        const ObjectMap& all = store.GetAll();
        for (uint32 key = all.GetFirstKey(); key != 0; key = all.GetNextKey(key)) {
            ReplicatedObject* object = all.Find(key);
            if (object->GetMasterStation() == m_station && !(object->GetHandle() == m_station) && object->AddReference())
                orphans.push_back(object);
        }
        if (station && station->AddReference()) orphans.push_back(station);
    }
    for (ReplicatedObject* object : orphans) {
        protocol->RecoverFromFault(*object, newMaster, static_cast<uint8>(object->GetMasterVersion() + 1), survivors);
        object->ReleaseReference();
    }
}

}  // namespace Replication
