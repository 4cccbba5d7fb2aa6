/*
 * Gives new masters to the objects whose master station has failed. JobProcessFault collects such
 * objects in batches, the promotion referee first, then ordinary objects, then station objects,
 * and runs an ObjectElection for each one that is to survive. An election asks the referee for a
 * new master, applies the answer locally and, if this station won, confirms it. The job advances
 * the elections of a batch until all are finished before it looks for the next batch, and
 * completes when a search finds none.
 */
#include "replication/Replica/JobProcessFault.h"

#include "replication/Core/CallContext.h"
#include "replication/Core/Log.h"
#include "replication/Core/SystemComponent.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/PromotionReferee.h"
#include "replication/Replica/ROCallContext.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/ReplicatedObject.h"
#include "replication/Replica/Session.h"
#include "replication/Replica/Station.h"
#include "replication/Replica/StationManager.h"
#include "replication/Replica/WellKnownHandle.h"

namespace Replication {

// ---- one object's election ---------------------------------------------------

ObjectElection::ObjectElection(ReplicaProtocol& protocol, ReplicatedObject& object)
    : m_protocol(protocol), m_state(Ready), m_object(object.GetHandle()), m_elected(0), m_serial(0), m_call(nullptr) {}

ObjectElection::~ObjectElection() { ReleaseCall(); }

const WChar* ObjectElection::GetStateName(int32 state) {
    switch (state) {
        case Ready: return u"Ready";
        case ElectionInProgress: return u"ElectionInProgress";
        case ElectionComplete: return u"ElectionComplete";
        case ConfirmingElection: return u"ConfirmingElection";
        case FaultProcessingComplete: return u"FaultProcessingComplete";
        default: return u"Unknown state";
    }
}

// Takes the first station in the order of Station::All that is neither the failed master nor
// marked faulty, so survivors agree when they hold the same stations in the same order. If none
// qualifies, the local station is chosen.
ROHandle ObjectElection::ChooseRefereeMaster(const ObjectStore& store, ROHandle failedMaster) {
    for (Station* station : Station::All(store))
        if (!(station->GetHandle() == failedMaster) && !station->IsEndPointFaulty()) return station->GetHandle();
    return store.GetLocalStation();
}

namespace {

ReplicatedObject* FindIn(const ObjectStore& store, ROHandle handle) {
    // Test and lookup happen under one hold of the store lock. No reference is taken on the object
    // returned.
    ScopedLock guard(CallContext::GetStoreLock());
    return store.Contains(handle) ? store.Find(handle) : nullptr;
}

}  // namespace

// The election keeps only the object's handle and looks it up anew each time, because the object
// can leave the store between two polls.
ReplicatedObject* ObjectElection::FindObject() const { return FindIn(m_protocol.GetStore(), m_object); }

bool ObjectElection::RefereeExists() const { return FindIn(m_protocol.GetStore(), m_referee) != nullptr; }

// An election has at most one call: the former one is released before the new one is made. The
// returned context stays owned by the election, so callers must not release it.
RMCContext* ObjectElection::NewCall(uint16 methodID) {
    ReleaseCall();
    m_call = new RMCContext(m_protocol, m_referee, methodID);
    return m_call;
}

void ObjectElection::ReleaseCall() {
    if (m_call) m_call->Release();
    m_call = nullptr;
}

// Starts an election, or starts it again after a failed call. An object that has left the store
// needs no master, so its election is finished at once.
void ObjectElection::Request() {
    ReplicatedObject* object = FindObject();
    if (!object) {
        m_state = FaultProcessingComplete;
        return;
    }
    // Remembered from the first request only. On a repeat the object might name another master
    // already, while the referee must still be asked about the station that failed.
    if (m_failedMaster.GetValue() == 0) m_failedMaster = object->GetMasterStation();
    m_referee = PromotionReferee::GetWellKnownHandle();
    const ROHandle local = m_protocol.GetLocalStation();
    ReplicatedObject* referee = FindIn(m_protocol.GetStore(), m_referee);
    const bool mastersReferee = referee && referee->IsADuplicationMaster(local);
    // The referee cannot be asked about its own master, since that is the station that failed; the
    // result is worked out locally and no call is made.
    if (m_object == m_referee) {
        // Every survivor decides alike, from the station objects it holds.
        m_elected = ChooseRefereeMaster(m_protocol.GetStore(), m_failedMaster).GetValue();
        // The serial is the next master version in eight bits: 7 gives 8, and 255 wraps to 0.
        m_serial = static_cast<uint8>(object->GetMasterVersion() + 1);
        m_state = ElectionComplete;
        return;
    }
    // Zero means that no master was named; Advance relies on this to tell an empty answer from a
    // real one.
    m_elected = 0;
    m_serial = 0;
    // The call receives the addresses of m_elected and m_serial, so the election must not move in
    // memory while it runs; the job therefore keeps pointers to elections, not the elections
    // themselves. The station that masters the referee asks with its own priority and a window of
    // 0, others with OtherWindowMs.
    PromotionReferee::CallElectNewMaster(*NewCall(PromotionReferee::ElectNewMasterID()), &m_elected, &m_serial, m_object,
                                         m_failedMaster, object->GetMasterVersion(), local,
                                         mastersReferee ? PromotionReferee::RefereeMasterPriority : PromotionReferee::OtherPriority,
                                         mastersReferee ? 0 : PromotionReferee::OtherWindowMs);
    m_state = ElectionInProgress;
}

// Makes one transition at most per case and tells whether the state differs from before. A failed
// call that is requested again goes from ElectionInProgress through Ready back to
// ElectionInProgress, which counts as no change, so the job can pause before the next poll instead
// of retrying in a tight loop.
bool ObjectElection::Advance() {
    const int32 before = m_state;
    const uint32 callState = m_call ? m_call->GetState() : CallContext::Available;
    switch (m_state) {
        case ElectionInProgress:
            if (callState == CallContext::CallInProgress) {
                // An expired call is failed here and handled just below in the same pass. That is
                // why the tests below read the state from the call again: callState still says
                // CallInProgress.
                if (m_call->IsExpired()) m_call->Complete(CallContext::CallFailure, m_call->GetOutcomeCode());
                else break;
            }
            if (m_call && m_call->GetState() == CallContext::CallSuccess && m_elected != 0) {
                m_state = ElectionComplete;
            } else if (m_call && m_call->GetState() != CallContext::CallInProgress && m_call->GetState() != CallContext::Available) {
                // A call that ended without success, or succeeded but named no master, is dropped
                // and asked again as long as the referee is in the store.
                ReleaseCall();
                m_state = Ready;
                if (RefereeExists()) Request();
                else m_state = FaultProcessingComplete;
            }
            break;
        case ElectionComplete: {
            ReplicatedObject* object = FindObject();
            const ROHandle elected(m_elected);
            const std::vector<uint32> survivors = JobProcessFault::Survivors(m_protocol.GetStore(), m_failedMaster, elected);
            const bool applied = object && m_protocol.RecoverFromFault(*object, elected, m_serial, survivors);
            const bool localElected = elected == m_protocol.GetLocalStation();
            // When another station won, this one has only to apply the result; confirming is left
            // to the winner.
            if (applied && !localElected) {
                m_state = FaultProcessingComplete;
            } else if (!RefereeExists()) {
                // With no referee there is nobody to confirm or decline to, so the election ends
                // whether or not the result was applied.
                m_state = FaultProcessingComplete;
            } else if (applied) {
                PromotionReferee::CallConfirmElection(*NewCall(PromotionReferee::ConfirmElectionID()), m_object, m_failedMaster,
                                                      elected);
                m_state = ConfirmingElection;
            } else {
                PromotionReferee::CallDeclinePromotion(*NewCall(PromotionReferee::DeclinePromotionID()), m_object,
                                                       m_failedMaster);
                m_state = Declining;
            }
            break;
        }
        case ConfirmingElection:
            if (callState == CallContext::CallSuccess) m_state = FaultProcessingComplete;
            else if (callState == CallContext::CallFailure || callState == CallContext::CallCancelled) m_state = Ready;
            break;
        case Declining:
            // The reply to the decline is not awaited; the election finishes on the next pass.
            m_state = FaultProcessingComplete;
            break;
        default:
            break;
    }
    return m_state != before;
}

// ---- the job -------------------------------------------------------------------

JobProcessFault::JobProcessFault(ProtocolLink* link, ROHandle station)
    : Job(u"JobProcessFault"), m_link(link), m_station(station), m_faultProcessing(nullptr), m_started(false) {
    if (ReplicaProtocol* protocol = m_link->Get()) {
        SystemComponent& component = protocol->GetFaultProcessing();
        // The component is held in use for the life of the job. If TryUse refuses,
        // m_faultProcessing stays null, the destructor skips EndUse, and the job runs all the
        // same.
        if (component.TryUse()) {
            component.AddRef();
            m_faultProcessing = &component;
        }
    }
}

JobProcessFault::~JobProcessFault() {
    DeleteElections();
    if (m_faultProcessing) {
        m_faultProcessing->EndUse();
        m_faultProcessing->Release();
    }
    m_link->Release();
}

void JobProcessFault::DeleteElections() {
    for (ObjectElection* election : m_elections) delete election;
    m_elections.clear();
}

// Lists the stations still taking part, without the failed one and the elected one. The local
// station needs no connection to count. With A local, B failed, C elected, D connected and E
// unconnected, all Participating, the result is A and D.
std::vector<uint32> JobProcessFault::Survivors(const ObjectStore& store, ROHandle faulty, ROHandle except) {
    std::vector<uint32> survivors;
    const ROHandle local = store.GetLocalStation();
    for (Station* station : Station::All(store)) {
        if (station->GetHandle() == faulty || station->GetHandle() == except ||
            station->GetState() != StationState::Participating)
            continue;
        const bool isLocal = station->GetHandle() == local;
        if (!isLocal && (!station->IsConnected() || station->IsFaultProcessingStarted())) continue;
        survivors.push_back(station->GetHandle().GetValue());
    }
    return survivors;
}

// Asked again on each round of Execute, since any of these conditions can arise while the job
// waits between polls.
bool JobProcessFault::ShouldAbort(ReplicaProtocol& protocol) const {
    const ObjectStore& store = protocol.GetStore();
    return store.AreROsTerminated() || !Station::Find(store, protocol.GetLocalStation()) || !Station::Find(store, m_station) ||
           Session::GetLastSessionState(protocol) == Session::Ending;
}

void JobProcessFault::StartElection(ReplicaProtocol& protocol, ReplicatedObject& object) {
    // Objects that do not survive their master's fault are deleted here instead of getting an
    // election. Well-known objects are exempt, whatever SurvivesMasterFault says.
    if (!WellKnownHandle::IsWellKnown(object.GetHandle()) && !object.SurvivesMasterFault()) {
        object.DeleteLocally(protocol.GetStore());
        return;
    }
    auto* election = new ObjectElection(protocol, object);
    // Request may finish the election at once; it is stored all the same, and Execute removes it.
    election->Request();
    m_elections.push_back(election);
}

// Starts the next batch and returns false when there is nothing left to start. True does not
// promise a running election: all objects of the batch may have been deleted, and Execute then
// simply asks again. m_tried gives each handle one attempt per job, which keeps that loop finite.
bool JobProcessFault::FindObjectsToRemaster(ReplicaProtocol& protocol) {
    ObjectStore& store = protocol.GetStore();
    PromotionReferee* referee = PromotionReferee::Find(store);
    if (store.IsRestricted() || !referee) return false;
    // The others wait until the referee has a master again.
    if (referee->GetMasterStation() == m_station) {
        // A referee that was tried and still has the failed master ends the search, since no other
        // object can be decided without it.
        if (!m_tried.insert(referee->GetHandle().GetValue()).second) return false;
        StartElection(protocol, *referee);
        return true;
    }
    std::vector<ReplicatedObject*> objects, stations;
    {
        // The scan holds the store lock and takes a reference on each object found, so the objects
        // stay valid when the elections start after the lock is dropped. An object that refuses
        // the reference is passed over.
        ScopedLock guard(CallContext::GetStoreLock());
        const ObjectMap& all = store.GetAll();
        for (uint32 key = all.GetFirstKey(); key != 0; key = all.GetNextKey(key)) {
            ReplicatedObject* object = all.Find(key);
            if (!(object->GetMasterStation() == m_station) || m_tried.count(key) || !object->AddReference()) continue;
            (object->GetHandle().GetClassID() == CoreClasses::StationClassID ? stations : objects).push_back(object);
        }
    }
    // Station objects only once every other object has its master.
    std::vector<ReplicatedObject*>& chosen = objects.empty() ? stations : objects;
    for (ReplicatedObject* object : chosen) {
        m_tried.insert(object->GetHandle().GetValue());
        StartElection(protocol, *object);
    }
    // Both lists are released, including stations that were not chosen. Those are not in m_tried,
    // so a later search finds them again: with three objects and one station, the first batch
    // holds the three and the second the station.
    for (ReplicatedObject* object : objects) object->ReleaseReference();
    for (ReplicatedObject* object : stations) object->ReleaseReference();
    return !chosen.empty();
}

// Runs from the top again after each WaitFor; m_started keeps the preparation from being repeated.
// A station does not process its own fault.
void JobProcessFault::Execute() {
    ReplicaProtocol* protocol = m_link->Get();
    if (!protocol || m_station == protocol->GetLocalStation()) {
        SetState(Complete);
        return;
    }
    if (!m_started) {
        m_started = true;
        Station* station = Station::Find(protocol->GetStore(), m_station);
        if (!station) {
            SetState(Complete);
            return;
        }
        // True means another job has begun on this station; this one steps aside so that the
        // elections are not held twice.
        if (station->BeginFaultProcessing(*protocol)) {
            Log::PrintEvent(4, u"Fault processing of station %x is under way already", m_station.GetValue());
            SetState(Complete);
            return;
        }
        ScopedLock guard(CallContext::GetStoreLock());
        if (PromotionReferee* referee = PromotionReferee::Find(protocol->GetStore())) referee->Withdraw(m_station);
        protocol->GetStationManager().AddDepartedStation(m_station);
    }
    for (;;) {
        if (ShouldAbort(*protocol)) {
            DeleteElections();
            SetState(Complete);
            return;
        }
        while (!m_elections.empty()) {
            bool changed = false;
            for (auto it = m_elections.begin(); it != m_elections.end();) {
                // Advance stands on the left of the || so that it runs for each election, even
                // after an earlier one has set changed.
                changed = (*it)->Advance() || changed;
                if ((*it)->GetState() == ObjectElection::FaultProcessingComplete) {
                    delete *it;
                    it = m_elections.erase(it);
                } else {
                    ++it;
                }
            }
            // The job pauses only after a whole pass without a change; otherwise it goes over the
            // elections again at once.
            if (!changed) {
                WaitFor(PollPeriodMs);
                return;
            }
        }
        if (!FindObjectsToRemaster(*protocol)) {
            SetState(Complete);
            return;
        }
    }
}

}  // namespace Replication
