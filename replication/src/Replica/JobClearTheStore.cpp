#include "replication/Replica/JobClearTheStore.h"

#include "replication/Core/CallContext.h"
#include "replication/Core/Log.h"
#include "replication/Core/Scheduler.h"
#include "replication/Core/SystemComponent.h"
#include "replication/Replica/CallRegister.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ROCallContext.h"
#include "replication/Replica/ROClass.h"
#include "replication/Replica/ROCore.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/Session.h"
#include "replication/Replica/SessionDiscovery.h"
#include "replication/Replica/Station.h"
#include "replication/Replica/StationManager.h"
#include "replication/Replica/WellKnownHandle.h"

#include <algorithm>
#include <vector>

namespace Replication {

namespace {
// A station of this process type only watches: it never takes the session
// or an object over.
constexpr uint32 ObserverProcessType = 4;
constexpr uint8 SessionTerminated = 3;

ReplicaProtocol* CurrentProtocol() {
    ROCore* core = ROCore::GetCurrent();
    return core ? core->GetProtocol() : nullptr;
}

bool IsStation(const ReplicatedObject& object) {
    const ROClass* cls = ROClassesTable::GetClass(object.GetHandle().GetClassID());
    return cls && cls->IsAKindOf(Station::GetClassID());
}

bool IsSession(const ReplicatedObject& object) { return object.GetHandle().IsOfClass(Session::GetClassID()); }

// The objects of the store, each holding a reference the caller releases.
std::vector<ReplicatedObject*> TakeAll(const ObjectStore& store) {
    std::vector<ReplicatedObject*> objects;
    ScopedLock guard(CallContext::GetStoreLock());
    const ObjectMap& all = store.GetAll();
    for (uint32 key = all.GetFirstKey(); key != 0; key = all.GetNextKey(key)) {
        ReplicatedObject* object = all.Find(key);
        if (object && object->AddReference()) objects.push_back(object);
    }
    return objects;
}

void ReleaseAll(std::vector<ReplicatedObject*>& objects) {
    ScopedLock guard(CallContext::GetStoreLock());
    for (ReplicatedObject* object : objects) object->ReleaseReference();
    objects.clear();
}
}  // namespace

JobClearTheStore::JobClearTheStore() : JobClearTheStore(CurrentProtocol()) {}

JobClearTheStore::JobClearTheStore(ReplicaProtocol* protocol)
    : Job(u"JobClearTheStore"), m_protocol(protocol), m_discovery(nullptr), m_step(1), m_stepStart(Time::GetLayerTime()),
      m_terminationCall(nullptr), m_terminationResult(false), m_timeoutMs(DefaultTimeoutMs),
      m_connectionTimeoutMs(DefaultConnectionTimeoutMs), m_gaveUp(false) {}

JobClearTheStore::~JobClearTheStore() {
    if (m_terminationCall) m_terminationCall->Release();
}

void JobClearTheStore::Execute() {
    if (!m_protocol) {
        SetState(Complete);
        return;
    }
    while (GetState() == Running) {
        const uint32 step = m_step;
        if (Watchdog()) return;
        RunStep();
        if (m_step > LastStep) {
            SetState(Complete);
            return;
        }
        if (m_step != step) continue;
        if (GetState() == Running) WaitFor(RetryMs);
        return;
    }
}

void JobClearTheStore::Advance() {
    m_stepStart = Time::GetLayerTime();
    ++m_step;
}

bool JobClearTheStore::Watchdog() {
    const uint64 spent = (Time::GetLayerTime() - m_stepStart).GetValue();
    if (m_timeoutMs != 0) {
        const uint64 limit = std::max<uint64>(uint64(m_connectionTimeoutMs) + ConnectionTimeoutMarginMs, m_timeoutMs);
        if (spent <= limit) return false;
        Log::PrintEvent(4, u"JobClearTheStore timed out in step %d ", static_cast<int>(m_step));
        if (m_protocol) m_protocol->GetStore().TraceObjects(4);
        // And what the layer still has queued: a job that never ends is as
        // likely a cause as an object that never goes.
        if (Scheduler* scheduler = Scheduler::GetCurrent()) scheduler->DumpJobs(1);
        GiveUp();
        return true;
    }
    ROCore* core = ROCore::GetCurrent();
    if ((core && core->IsCorrupted()) || spent <= RemainingObjectLimitMs || (m_step != 4 && m_step != 12)) return false;
    if (m_step == 4) Log::PrintEvent(3, u"A UserDO is remaining in the store.  This UserDO will be ignored.");
    else
        Log::PrintEvent(3, u"A station is remaining in the store.  This can be caused by a leak of a UserDO that has been "
                           u"created but never published.  This UserDO will be ignored.");
    Log::PrintEvent(3, u"SET the corruption flag");
    GiveUp();
    return true;
}

void JobClearTheStore::GiveUp() {
    m_gaveUp = true;
    if (ROCore* core = ROCore::GetCurrent()) core->SignalError();
    SetState(Complete);
}

void JobClearTheStore::RunStep() {
    switch (m_step) {
    case 1:
        // Joins under way end before the store goes (each lets go of its use).
        if (m_protocol->GetJoinProcessing().Terminate() == SystemComponent::Terminated) Advance();
        return;
    case 2:
        if (SynchronizeTermination()) {
            Advance();
            if (m_terminationCall) m_terminationCall->Reset();
        }
        return;
    case 3: CloseSession(); Advance(); return;
    case 4: if (ReleaseGroup(UserObjects)) Advance(); return;
    case 5: MarkLocalStationLeaving(); Advance(); return;
    case 6: if (ReleaseGroup(CoreObjects)) Advance(); return;
    case 7: if (ReleaseGroup(WellKnownObjects)) Advance(); return;
    case 8: if (HandOverSession()) Advance(); return;
    case 9:
        if (m_protocol->GetStationManager().Terminate() == SystemComponent::Terminated) Advance();
        return;
    case 10: if (ReleaseGroup(StationMasters)) Advance(); return;
    case 11: if (ReleaseGroup(SessionObject)) Advance(); return;
    case 12: if (ReleaseGroup(AllStations)) Advance(); return;
    default: return;
    }
}

bool JobClearTheStore::SynchronizeTermination() {
    Session* session = Session::GetInstance(m_protocol->GetStore());
    if (!session || session->GetSessionState() == SessionTerminated) return true;
    if (!m_terminationCall || m_terminationCall->GetState() == CallContext::Available) {
        if (m_terminationCall) m_terminationCall->Release();
        m_terminationResult = false;
        m_terminationCall = Session::PrepareSynchronizeTermination(*m_protocol, m_protocol->GetLocalStation(), &m_terminationResult);
        if (!m_terminationCall) return true;
        m_terminationCall->ClearROFlags(ROCallContext::Synchronous);
        m_terminationCall->SetROFlags(ROCallContext::MasterRequired | ROCallContext::ToMaster);
        if (!m_terminationCall->Call()) m_terminationCall->Reset();
        if (m_terminationCall->GetState() == CallContext::Available || m_terminationCall->GetState() == CallContext::CallInProgress)
            return false;
    }
    const uint32 state = m_terminationCall->GetState();
    if (state == CallContext::CallInProgress) return false;
    if (state == CallContext::CallSuccess && m_terminationResult) return true;
    // Refused or failed: asked again at the next pass.
    m_terminationCall->Reset();
    return false;
}

ROHandle JobClearTheStore::FindHeir() const {
    const ROHandle local = m_protocol->GetLocalStation();
    ScopedLock guard(CallContext::GetStoreLock());
    for (Station* station : Station::All(m_protocol->GetStore())) {
        if (station->GetHandle() == local || !station->IsConnected()) continue;
        if (station->GetState() != StationState::Participating || station->GetProcessType() == ObserverProcessType) continue;
        return station->GetHandle();
    }
    return ROHandle();
}

void JobClearTheStore::CloseSession() {
    ObjectStore& store = m_protocol->GetStore();
    Session* session = Session::GetInstance(store);
    if (session && session->IsADuplicationMaster(m_protocol->GetLocalStation()) && FindHeir().GetValue() == 0) {
        bool observed = false;
        {
            ScopedLock guard(CallContext::GetStoreLock());
            for (Station* station : Station::All(store)) observed = observed || station->GetProcessType() == ObserverProcessType;
        }
        if (observed) session->SetSessionState(*m_protocol, SessionTerminated);
    }
    store.SetRestricted();
}

void JobClearTheStore::MarkLocalStationLeaving() {
    const ROHandle local = m_protocol->GetLocalStation();
    if (local.GetValue() == 0) return;
    Station* self = Station::Find(m_protocol->GetStore(), local);
    if (self && self->GetState() == StationState::Participating) self->SetState(*m_protocol, StationState::Leaving);
}

bool JobClearTheStore::InGroup(Group group, const ReplicatedObject& object) const {
    const bool wellKnown = WellKnownHandle::IsWellKnown(object.GetHandle());
    switch (group) {
    case UserObjects: return !object.IsSystemObject() && !IsStation(object);
    case CoreObjects: return (object.IsSystemObject() || IsStation(object)) && !wellKnown && !IsStation(object);
    case WellKnownObjects: return wellKnown && !IsSession(object);
    case StationMasters: return IsStation(object) && object.IsADuplicationMaster(m_protocol->GetLocalStation());
    case SessionObject: return IsSession(object);
    case AllStations: return IsStation(object);
    }
    return false;
}

void JobClearTheStore::LetMasterLeave(ReplicatedObject& object) {
    if (m_protocol->GetCallRegister().IsCallOutstanding(object.GetHandle(), ROHandle())) return;
    Session* session = Session::GetInstance(m_protocol->GetStore());
    const bool alive = session && session->GetSessionState() != SessionTerminated;
    if (alive && (WellKnownHandle::IsWellKnown(object.GetHandle()) || object.SurvivesMasterLeaving())) {
        const ROHandle heir = FindHeir();
        if (heir.GetValue() != 0 && m_protocol->EmigrateTo(object, heir)) return;
    }
    m_protocol->DeleteObject(object);
}

bool JobClearTheStore::ReleaseGroup(Group group) {
    ObjectStore& store = m_protocol->GetStore();
    const ROHandle local = m_protocol->GetLocalStation();
    std::vector<ReplicatedObject*> objects = TakeAll(store);
    bool masterFound = false;
    for (ReplicatedObject* object : objects) {
        if (!InGroup(group, *object) || !object->IsADuplicationMaster(local)) continue;
        if (!(object->GetFlags() & ReplicatedObject::InStore)) continue;
        masterFound = true;
        LetMasterLeave(*object);
    }
    if (masterFound) {
        ReleaseAll(objects);
        return false;
    }
    bool remaining = false;
    for (ReplicatedObject* object : objects) {
        if (!InGroup(group, *object)) continue;
        ScopedLock guard(CallContext::GetStoreLock());
        if (!(object->GetFlags() & ReplicatedObject::InStore)) continue;
        store.Remove(object->GetHandle());
        object->ReleaseMainReference();
    }
    ReleaseAll(objects);
    const bool waits = group == UserObjects || group == WellKnownObjects || group == SessionObject || group == AllStations;
    if (!waits) return true;
    std::vector<ReplicatedObject*> left = TakeAll(store);
    for (ReplicatedObject* object : left) remaining = remaining || InGroup(group, *object);
    ReleaseAll(left);
    return !remaining;
}

bool JobClearTheStore::HandOverSession() {
    Session* session = Session::GetInstance(m_protocol->GetStore());
    if (!session || !session->IsADuplicationMaster(m_protocol->GetLocalStation())) return true;
    bool handedOver = session->GetSessionState() == SessionTerminated;
    if (!handedOver && !m_protocol->GetCallRegister().IsCallOutstanding(session->GetHandle(), ROHandle())) {
        const ROHandle heir = FindHeir();
        handedOver = heir.GetValue() == 0 || !m_protocol->EmigrateTo(*session, heir);
    }
    if (!handedOver) return false;
    if (m_discovery) {
        m_discovery->SetAdvertising(false);
        m_discovery->Withdraw();
    }
    return true;
}

}  // namespace Replication
