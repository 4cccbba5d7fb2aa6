/*
 * Carries out connecting to and disconnecting from stations as jobs, with at most one started and
 * one waiting job per station handle, so that a newer request overrides an older one.
 * ConnectStation and DisconnectStation make the jobs, QueueStationJob places or swaps them, and
 * StationJobEnded starts the waiting one when the current one is done. It also keeps the URL lists
 * read from messages, the departed stations and one referenced initial end point. Apart from the
 * destructor, the job map is used under the store lock.
 */
#include "replication/Replica/StationManager.h"

#include "replication/Replica/JobListenOnWellKnown.h"

#include "replication/Core/CallContext.h"
#include "replication/Core/Message.h"
#include "replication/Core/Scheduler.h"
#include "replication/Core/SystemError.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/Station.h"
#include "replication/Replica/StationJob.h"
#include "replication/Transport/RUDPEndPoint.h"

#include <algorithm>

namespace Replication {

StationManager::StationManager(ReplicaProtocol& protocol)
    : SystemComponent(ClassName), m_protocol(protocol), m_connections(nullptr), m_transport(nullptr), m_initialEndPoint(nullptr) {
    ChangeState(Ready, true);
}

StationManager::~StationManager() {
    // Jobs still listed go with the scheduler; they must not call back here.
    std::map<uint32, Jobs> jobs;
    // The map is emptied before the loop, so a StationJobEnded call made meanwhile finds no entry
    // and returns.
    jobs.swap(m_jobs);
    for (auto& entry : jobs) {
        if (entry.second.current) entry.second.current->ForgetManager();
        if (entry.second.queued) {
            entry.second.queued->ForgetManager();
            // A queued job has not been handed to the scheduler, so its reference is given up
            // here; a current one has been and is left alone.
            entry.second.queued->Release();
        }
    }
    m_departed.clear();
    m_urls.clear();
    ClearInitialEndPoint();
}

bool StationManager::IsAKindOf(const WChar* className) const {
    const String name(className);
    return name == String(ClassName) || SystemComponent::IsAKindOf(className);
}

void StationManager::SetConnectionManager(ConnectionManager* manager, RUDPTransport* transport) {
    m_connections = manager;
    m_transport = transport;
}

uint32 StationManager::ConnectStation(ROHandle station) {
    UseGuard use(this, u"ConnectStation");
    if (!use.InUse()) return CannotConnect;
    Station* object = Station::Find(m_protocol.GetStore(), station);
    if (object && (object->IsLeaving() || object->IsEndPointFaulty())) return CannotConnect;
    if (station == m_protocol.GetLocalStation()) return Usable;
    ScopedLock guard(CallContext::GetStoreLock());
    // State 2 comes either from a pending job, answered with Connecting, or from a connected
    // station object without a job, answered with Usable. Any other state, such as a pending job
    // that reports 0, gets a new connection job.
    if (GetConnectionState(station) == 2) return GetStationJob(station) ? Connecting : Usable;
    QueueStationJob(new JobConnectStation(*this, station));
    return Connecting;
}

StationJob* StationManager::DisconnectStation(ROHandle station) {
    if (station.GetObjectID() == 0) REPL_SIGNAL(ResultCode::InvalidOperation);
    ScopedLock guard(CallContext::GetStoreLock());
    auto it = m_jobs.find(station.GetValue());
    if (it != m_jobs.end()) {
        if (it->second.queued && it->second.queued->GetConnectionState() == 0) return it->second.queued;
        // The current job counts just when nothing is queued: once a job is queued, the current
        // one has been asked to cancel and the queued one decides the outcome.
        if (!it->second.queued && it->second.current && it->second.current->GetConnectionState() == 0) return it->second.current;
    }
    StationJob* job = new JobDisconnectStation(*this, station);
    QueueStationJob(job);
    return job;
}

// The newest request wins. If A is running when B and then C arrive for the same station, A is
// asked to cancel and B waits; C then takes B's place, B is cancelled and released, and C is
// scheduled once A has ended.
void StationManager::QueueStationJob(StationJob* job) {
    if (!job) return;
    ScopedLock guard(CallContext::GetStoreLock());
    Jobs& jobs = m_jobs[job->GetStation().GetValue()];
    if (jobs.queued) {
        StationJob* replaced = jobs.queued;
        // The slot is refilled before the old job is cancelled, so if that job reports its end it
        // matches neither slot and C-style replacements stay in place.
        jobs.queued = job;
        replaced->RequestCancel();
        replaced->Release();
        return;
    }
    if (jobs.current) {
        jobs.current->RequestCancel();
        jobs.queued = job;
        return;
    }
    jobs.current = job;
    Schedule(job);
}

void StationManager::StationJobEnded(StationJob* job) {
    ScopedLock guard(CallContext::GetStoreLock());
    auto it = m_jobs.find(job->GetStation().GetValue());
    if (it == m_jobs.end()) return;
    Jobs& jobs = it->second;
    // A job that was not the current one may at most vacate the queued slot; the current job keeps
    // running and nothing is scheduled.
    if (jobs.current != job) {
        if (jobs.queued == job) jobs.queued = nullptr;
        return;
    }
    jobs.current = nullptr;
    if (!jobs.queued) {
        // With the entry gone, GetConnectionState goes back to judging by the station object.
        m_jobs.erase(it);
        return;
    }
    jobs.current = jobs.queued;
    jobs.queued = nullptr;
    Schedule(jobs.current);
}

void StationManager::EndOfStreamReceived(ROHandle station) {
    ScopedLock guard(CallContext::GetStoreLock());
    auto it = m_jobs.find(station.GetValue());
    if (it == m_jobs.end()) return;
    StationJob* job = it->second.current;
    // The cast relies on there being two kinds of job: one that is not a connection job is taken
    // to be a JobDisconnectStation.
    if (job && !job->IsConnectionJob()) static_cast<JobDisconnectStation*>(job)->EndOfStreamReceived();
}

void StationManager::Schedule(StationJob* job) {
    Scheduler* scheduler = Scheduler::GetCurrent();
    if (scheduler) scheduler->QueueJob(job);
}

// A pending job's goal outranks what the station object shows now. ConnectStation calls this with
// the store lock held, and GetStationJob takes it once more, so the lock has to be re-entrant.
uint32 StationManager::GetConnectionState(ROHandle station) const {
    ScopedLock guard(CallContext::GetStoreLock());
    if (StationJob* job = GetStationJob(station)) return job->GetConnectionState();
    Station* object = Station::Find(m_protocol.GetStore(), station);
    return object && (object->GetFlags() & ReplicatedObject::MainReference) && object->IsConnected() ? 2 : 0;
}

StationJob* StationManager::GetStationJob(ROHandle station) const {
    ScopedLock guard(CallContext::GetStoreLock());
    auto it = m_jobs.find(station.GetValue());
    if (it == m_jobs.end()) return nullptr;
    return it->second.queued ? it->second.queued : it->second.current;
}

void StationManager::WriteStationURLs(Message& message) const {
    const std::vector<Station*> stations = Station::All(m_protocol.GetStore());
    // The count is 16 bits wide, so it is capped at 65535, and the loop below stops after as many
    // entries to keep the two in step.
    message.AddUInt16(static_cast<uint16>(std::min<std::size_t>(stations.size(), 0xFFFF)));
    uint32 written = 0;
    for (Station* station : stations) {
        if (written++ == 0xFFFF) break;
        StationURLList urls;
        station->GetURLs(urls);
        message.AddUInt32(station->GetHandle().GetValue());
        WriteURLList(message, urls);
    }
}

void StationManager::WriteURLList(Message& message, const StationURLList& urls) {
    message.AddUInt32(static_cast<uint32>(urls.size()));
    for (const StationURL& url : urls) message.AddString(String(url.GetURL()));
}

bool StationManager::ReadURLList(Message& message, StationURLList& out) {
    uint32 urls = 0;
    // Each URL takes at least its two count bytes.
    if (!message.ExtractUInt32(urls) || urls > MaxURLsPerStation || urls * 2 > message.GetRemaining()) return false;
    StationURLList list;
    for (uint32 u = 0; u < urls; ++u) {
        String text(static_cast<const WChar*>(nullptr));
        if (!message.ExtractString(text)) return false;
        list.push_back(StationURL(text));
    }
    out = list;
    return true;
}

// Everything is read into a local map first, so a message that breaks off halfway changes no
// stored list. A handle that occurs twice keeps its last list, and stations not named keep theirs.
bool StationManager::ReadStationURLs(Message& message) {
    uint16 count = 0;
    if (!message.ExtractUInt16(count)) return false;
    std::map<uint32, StationURLList> read;
    for (uint16 i = 0; i < count; ++i) {
        uint32 handle = 0;
        StationURLList list;
        if (!message.ExtractUInt32(handle) || !ReadURLList(message, list)) return false;
        read[handle] = list;
    }
    ScopedLock guard(CallContext::GetStoreLock());
    for (auto& entry : read) m_urls[entry.first] = entry.second;
    return true;
}

bool StationManager::GetStationURLs(ROHandle station, StationURLList& out) const {
    ScopedLock guard(CallContext::GetStoreLock());
    auto it = m_urls.find(station.GetValue());
    if (it == m_urls.end()) return false;
    out = it->second;
    return true;
}

void StationManager::SetInitialEndPoint(ROHandle station, RUDPEndPoint* endPoint) {
    ClearInitialEndPoint();
    if (endPoint) endPoint->Acquire();
    ScopedLock guard(CallContext::GetStoreLock());
    m_initialStation = station;
    m_initialEndPoint = endPoint;
}

void StationManager::ClearInitialEndPoint() {
    RUDPEndPoint* endPoint = nullptr;
    {
        ScopedLock guard(CallContext::GetStoreLock());
        endPoint = m_initialEndPoint;
        m_initialEndPoint = nullptr;
        m_initialStation = ROHandle();
    }
    // The pointer was detached under the lock, so a second call finds null and the one reference
    // is given back once, outside the lock.
    if (endPoint) endPoint->GiveBack();
}

void StationManager::AddDepartedStation(ROHandle station) {
    {
        ScopedLock guard(CallContext::GetStoreLock());
        // A handle already listed ends here, so repeated reports of one departure queue no further
        // listening job.
        if (IsDepartedStation(station)) return;
        m_departed.push_back(station.GetValue());
    }
    StartListeningOnWellKnownPort();
}

bool StationManager::StartListeningOnWellKnownPort() {
    Scheduler* scheduler = Scheduler::GetCurrent();
    if (!scheduler) return false;
    scheduler->QueueJob(new JobListenOnWellKnown(m_protocol.GetLink()));
    return true;
}

bool StationManager::IsDepartedStation(ROHandle station) const {
    ScopedLock guard(CallContext::GetStoreLock());
    return std::find(m_departed.begin(), m_departed.end(), station.GetValue()) != m_departed.end();
}

Station* StationManager::AttachConnectedStation(ROHandle station, RUDPEndPoint* endPoint) {
    ObjectStore& store = m_protocol.GetStore();
    ScopedLock guard(CallContext::GetStoreLock());
    Station* object = Station::Find(store, station);
    if (!object) {
        object = Station::Create(store, station.GetObjectID());
        if (!object) return nullptr;
        // A station object is its own master; its state comes from there.
        object->SetMasterStation(station, ReplicatedObject::FirstMasterVersion);
        object->SetFlags(ReplicatedObject::AwaitingState);
        if (!store.Add(object)) {
            // The store did not take the object, so the main reference from its creation is given
            // up here.
            object->ReleaseMainReference();
            return nullptr;
        }
    }
    if (endPoint) {
        endPoint->SetPID(station.GetValue());
        // A listener already set is kept; the protocol steps in when there is none.
        if (!endPoint->GetListener()) endPoint->SetListener(&m_protocol);
        object->SetEndPoint(endPoint);
    }
    // An object found in the store may still carry this mark from an earlier connection.
    object->ClearEOSReceived();
    return object;
}

}  // namespace Replication
