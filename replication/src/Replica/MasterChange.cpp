/*
 * Moves the master role of a replicated object from one station to another, either by an agreed
 * migration or to recover from a fault. Both end in ChangeMasterStationOperation, which updates
 * the object's master, version, duplication set and place in the store according to whether this
 * station is the old master, the new one or neither. A migration starts in MigrationContext, which
 * makes sure the new master is in the duplication set, sends the request to the set and applies
 * the change once the call succeeds. Fault recovery applies the change directly and has other
 * replicas fetch the state again. The flag argument tells the two apart: nonzero for migration,
 * zero for recovery. Work on objects and the store is largely done under the call context's store
 * lock.
 */
#include "replication/Replica/MasterChange.h"

#include "replication/Core/CallContext.h"
#include "replication/Core/Log.h"
#include "replication/Core/Message.h"
#include "replication/Core/SystemError.h"
#include "replication/Replica/CallOutcome.h"
#include "replication/Replica/ChangeDupSet.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ROClass.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/ReplicatedObject.h"
#include "replication/Replica/Station.h"
#include "replication/Replica/StationJob.h"
#include "replication/Replica/StationManager.h"
#include "replication/Replica/WellKnownHandle.h"

namespace Replication {

namespace {
// Thirty seconds, given to the fetch calls started by ReplicaProtocol::Fetch.
constexpr uint32 FetchTimeoutMs = 30000;
}  // namespace

ChangeMasterStationOperation::ChangeMasterStationOperation(ReplicaProtocol& protocol, ROHandle origin, ROHandle target,
                                                           ROHandle oldMaster, ROHandle newMaster, uint8 version,
                                                           const std::vector<uint32>* stations, uint32 flag)
    : Operation(origin, target), m_protocol(protocol), m_oldMaster(oldMaster), m_newMaster(newMaster), m_version(version),
      m_hasStations(stations != nullptr), m_flag(flag) {
    // m_hasStations keeps a null list apart from an empty one; the handles are copied, so the
    // caller's vector need not outlive the operation.
    if (stations) m_stations = *stations;
    SetStore(protocol.GetStore());
}

ROHandle ChangeMasterStationOperation::GetRequiredStation() const {
    const ROHandle local = m_protocol.GetLocalStation();
    // An empty handle means that no other station is needed: this station is the new master
    // itself, or it holds the master role for the new master's station object.
    if (m_newMaster == local) return ROHandle();
    Station* station = Station::Find(m_protocol.GetStore(), m_newMaster);
    if (station && station->IsADuplicationMaster(local)) return ROHandle();
    return m_newMaster;
}

bool ChangeMasterStationOperation::ExecuteOn(ReplicatedObject& target) {
    ObjectStore& store = m_protocol.GetStore();
    const ROHandle local = m_protocol.GetLocalStation();
    ScopedLock guard(CallContext::GetStoreLock());
    uint8 version = m_version;
    // Versions are 8 bits wide. If the object is at 7 and a recovery also carries 7, the change is
    // applied as 8; from 255 the next version is 0. A migration in the same position is dropped,
    // yet reported as done.
    if (!ReplicatedObject::IsNewerVersion(m_version, target.GetMasterVersion())) {
        // A migration's change that is not newer is a stale one.
        if (m_flag) return true;
        version = static_cast<uint8>(target.GetMasterVersion() + 1);
    }
    // The role is already where it should be, so only the version moves on and the store and
    // duplication set are left alone.
    if (target.GetMasterStation() == m_newMaster) {
        target.SetMasterStation(m_newMaster, version);
        return true;
    }
    // This station gives the role up. The duplication set belongs to the master, so it is emptied
    // before the object is filed among the replicas.
    if (m_oldMaster == local) {
        if (!target.IsADuplicationMaster(local))
            Log::PrintEvent(4, u"System check occured during the migration from %x to %x", m_oldMaster.GetValue(),
                            m_newMaster.GetValue());
        while (!target.GetDuplicationSet().empty()) target.RemoveFromDuplicationSet(ROHandle(target.GetDuplicationSet().front()));
        // Only an object that is in the store has a place there to move.
        if (target.GetFlags() & ReplicatedObject::InStore) store.MoveToReplicas(&target);
        target.SetMasterStation(m_newMaster, version);
    } else if (m_newMaster == local) {
        TakeRole(target, version);
    } else {
        // The new master is set before the fetch, because Fetch asks whichever station the object
        // names as its master.
        target.SetMasterStation(m_newMaster, version);
        // After a fault the local copy may differ from the one the new master holds, so it is
        // marked as awaiting state and fetched again. A migration leaves the copy in use.
        if (!m_flag) {
            target.SetFlags(ReplicatedObject::AwaitingState);
            m_protocol.Fetch(target, true);
        }
    }
    // The master is not listed among the holders of its own duplicas, so the new one is taken out
    // if it was there.
    if (target.IsInDuplicationSet(m_newMaster)) target.RemoveFromDuplicationSet(m_newMaster);
    return true;
}

void ChangeMasterStationOperation::TakeRole(ReplicatedObject& target, uint8 version) {
    ObjectStore& store = m_protocol.GetStore();
    const ROHandle local = m_protocol.GetLocalStation();
    // The set held as a replica was only a cached copy.
    while (!target.GetDuplicationSet().empty()) target.RemoveFromDuplicationSet(ROHandle(target.GetDuplicationSet().front()));
    if (target.GetFlags() & ReplicatedObject::InStore) store.MoveToMasters(&target);
    Station* old = Station::Find(store, m_oldMaster);
    // In a migration the former master still has a good copy and goes on as a duplica, provided
    // its station object is still present with a main reference. In a fault recovery it is not
    // kept.
    const bool keepOld = m_flag && old && (old->GetFlags() & ReplicatedObject::MainReference);
    target.SetMasterStation(local, version);
    // As master this station is the source of the state, so there is nothing left to wait for.
    target.ClearFlags(ReplicatedObject::AwaitingState);
    if (keepOld && !(m_oldMaster == local)) target.AddToDuplicationSet(m_oldMaster);
    // A migration started by MigrationContext passes no list, and the set then holds at most the
    // old master at this point.
    if (!m_hasStations) return;
    StationManager& manager = m_protocol.GetStationManager();
    for (uint32 handle : m_stations) {
        const ROHandle station(handle);
        // Skips this station, the old master, which was dealt with above, and stations already in
        // the set.
        if (station == local || station == m_oldMaster || target.IsInDuplicationSet(station)) continue;
        // Stations in a state other than Usable or Connecting are left out of the new set.
        const uint32 state = manager.ConnectStation(station);
        if (state == StationManager::Usable) {
            // A station told of the change only by the fault recovery may
            // have asked this station for the object before it took the
            // role: it is sent the object anew rather than only listed.
            if (m_flag) target.AddToDuplicationSet(station);
            else m_protocol.AddDuplicaLocation(target, station);
        } else if (state == StationManager::Connecting) {
            // The addition waits for the connection.
            ChangeDupSet add(m_protocol, local, target.GetHandle(), station, true, true);
            target.ApplyOperation(add);
        }
    }
}

FaultRecoveryOperation::FaultRecoveryOperation(ReplicaProtocol& protocol, ROHandle target, ROHandle newMaster, uint8 version,
                                               const std::vector<uint32>& stations)
    : Operation(protocol.GetLocalStation(), target), m_protocol(protocol), m_newMaster(newMaster), m_version(version),
      m_stations(stations) {
    SetStore(protocol.GetStore());
}

bool FaultRecoveryOperation::ExecuteOn(ReplicatedObject& target) {
    // Nothing is left to move, but a newer version is still taken over so that later comparisons
    // start from it.
    if (target.GetMasterStation() == m_newMaster) {
        if (ReplicatedObject::IsNewerVersion(m_version, target.GetMasterVersion())) target.SetMasterStation(m_newMaster, m_version);
        return true;
    }
    // Flag 0 marks this as a recovery: a version that is not newer is raised instead of refused,
    // and stations without the role fetch the object anew.
    if (!m_protocol.ChangeMasterStation(target, m_protocol.GetLocalStation(), target.GetMasterStation(), m_newMaster, m_version,
                                        &m_stations, 0))
        return false;
    // Only the new master decides whether the object lives on; the other stations are done here.
    if (!(m_newMaster == m_protocol.GetLocalStation())) return true;
    // The role has been taken by now, so the delete is carried out by the object's master.
    // Well-known objects are kept whatever SurvivesMasterFault says.
    if (!WellKnownHandle::IsWellKnown(target.GetHandle()) && !target.SurvivesMasterFault()) m_protocol.DeleteObject(target);
    return true;
}

MigrationContext::MigrationContext(ReplicaProtocol& protocol, bool synchronous)
    : ROCallContext(protocol, ROHandle(), synchronous), m_version(0) {
    // The call is marked as not cancellable from the start.
    SetROFlags(CannotCancel);
}

bool MigrationContext::Emigrate(ReplicatedObject& object, ROHandle station) {
    ReplicaProtocol& protocol = GetProtocol();
    const ROHandle local = protocol.GetLocalStation();
    {
        // The lock covers the checks and the registration but is let go before the wait below.
        // OnCallOutcome takes the same lock, so waiting with it held could keep the answer from
        // being processed.
        ScopedLock guard(CallContext::GetStoreLock());
        if (!Start()) {
            REPL_SIGNAL(ResultCode::InvalidOperation);
            return false;
        }
        SetTargetObject(object.GetHandle());
        // Proposes the version after the current one, so an object at 7 moves with 8, and one at
        // 255 with 0.
        m_version = static_cast<uint8>(object.GetMasterVersion() + 1);
        // Only the master can give the role away, and the destination must be a real station other
        // than this one. The signalled code tells a bad destination from a call made on a replica.
        if (station == local || station.GetValue() == 0 || !object.IsADuplicationMaster(local)) {
            REPL_SIGNAL(station == local || station.GetValue() == 0 ? ROCodes::CannotEmigrate : ROCodes::InvalidOnReplica);
            Complete(CallFailure, CallOutcome::ErrorStationNotReached);
            return false;
        }
        // An object takes part in one migration at a time; a further attempt fails while a call
        // for it is outstanding.
        if (protocol.GetCallRegister().IsCallOutstanding(object.GetHandle(), ROHandle())) {
            REPL_SIGNAL(ResultCode::InvalidOperation);
            Complete(CallFailure, CallOutcome::ErrorMigrationInProgress);
            return false;
        }
        SetTargetStation(station);
        // Registered before the request goes out, so that even a very quick answer finds its call.
        if (protocol.GetCallRegister().RegisterCall(*this) == 0) {
            Complete(CallFailure, CallOutcome::ErrorStationNotReached);
            return false;
        }
    }
    if (!SendRequest(object)) {
        Complete(CallFailure, CallOutcome::ErrorStationNotReached);
        return false;
    }
    // A synchronous call reports the outcome of the migration. Otherwise true means just that the
    // request was sent, and the role changes later in OnCallOutcome.
    if (HasROFlags(Synchronous)) {
        Wait(0xFFFFFFFFu);
        return GetState() == CallSuccess;
    }
    return true;
}

bool MigrationContext::SendRequest(ReplicatedObject& object) {
    ReplicaProtocol& protocol = GetProtocol();
    const ROHandle station = GetTargetStationHandle();
    ScopedLock guard(CallContext::GetStoreLock());
    Station* target = Station::Find(protocol.GetStore(), station);
    if (!target || !(target->GetFlags() & ReplicatedObject::MainReference)) return false;
    // The new master needs a copy before it can take the role, so a station not yet in the set is
    // added first. The addition carries this call's id as its promotion call.
    if (!object.IsInDuplicationSet(station)) {
        ChangeDupSet add(protocol, protocol.GetLocalStation(), object.GetHandle(), station, true, true);
        add.SetPromotionCallID(GetRMCID());
        if (!object.ApplyOperation(add)) return false;
    }
    Message* request = protocol.CreateMigrationMessage(*this, object);
    // The request goes to every holder, not just the new master. The loop runs over a copy of the
    // set, so a change made while sending cannot upset the iteration.
    for (uint32 holder : std::vector<uint32>(object.GetDuplicationSet().begin(), object.GetDuplicationSet().end()))
        protocol.Send(ROHandle(holder), *request, ReplicaProtocol::Reliable);
    ReplicaProtocol::ReleaseMessage(request);
    return true;
}

void MigrationContext::ProcessResponse(Message* response, uint32 answer, uint32& state, uint32& outcome) {
    (void)response;
    // The answer becomes the outcome unchanged; anything but Success makes the call a failure, and
    // OnCallOutcome then leaves the master as it is.
    outcome = answer;
    state = answer == CallOutcome::Success ? CallSuccess : CallFailure;
}

void MigrationContext::OnCallOutcome(ROHandle source, uint32 outcome) {
    if (outcome != CallOutcome::Success) return;
    ReplicaProtocol& protocol = GetProtocol();
    ObjectStore& store = protocol.GetStore();
    ReplicatedObject* object = nullptr;
    {
        ScopedLock guard(CallContext::GetStoreLock());
        // The object is looked up again by handle, since it may have left the store while the call
        // was under way.
        object = store.Contains(GetTargetObject()) ? store.Find(GetTargetObject()) : nullptr;
        // If the role has already reached the target station, applying the change again would
        // serve no purpose.
        if (!object || object->GetMasterStation() == GetTargetStationHandle()) return;
    }
    // Uses the version fixed when the migration began. If the object went from 7 to 8 by another
    // route meanwhile, the proposed 8 is no longer newer and the operation drops it as stale.
    protocol.ChangeMasterStation(*object, source, GetCallerStation(), GetTargetStationHandle(), m_version, nullptr,
                                 ChangeMasterStationOperation::FromMigration);
}

RemovingFetchContext::RemovingFetchContext(ReplicaProtocol& protocol, ROHandle object, ROHandle masterStation,
                                           bool removeOnFailure)
    : FetchContext(protocol, object, masterStation), m_remove(removeOnFailure) {}

void RemovingFetchContext::OnCompletion() {
    // Removal is for a fetch that did not succeed and was asked to clean up after itself.
    if (m_remove && GetState() != CallSuccess) {
        ReplicaProtocol& protocol = GetProtocol();
        ObjectStore& store = protocol.GetStore();
        ReplicatedObject* object = nullptr;
        {
            ScopedLock guard(CallContext::GetStoreLock());
            object = store.Contains(GetTargetObject()) ? store.Find(GetTargetObject()) : nullptr;
            const uint16 awaiting = ReplicatedObject::MainReference | ReplicatedObject::AwaitingState;
            // Only a replica still waiting for its state is removed. If the state arrived by
            // another way, or this station became the master meanwhile, the object is kept.
            if (object && (object->GetFlags() & awaiting) == awaiting && !object->IsADuplicationMaster(store.GetLocalStation()))
                store.Remove(object->GetHandle());
            else
                object = nullptr;
        }
        // Non-null only if the object was taken out of the store above. Its main reference is
        // given up last, after the removal and outside the lock.
        if (object) object->ReleaseMainReference();
    }
    FetchContext::OnCompletion();
}

bool ReplicaProtocol::ChangeMasterStation(ReplicatedObject& object, ROHandle origin, ROHandle oldMaster, ROHandle newMaster,
                                          uint8 version, const std::vector<uint32>* stations, uint32 flag) {
    ScopedLock guard(CallContext::GetStoreLock());
    // An object without its main reference is on its way out or not yet in place, and its master
    // is not changed.
    if (!(object.GetFlags() & ReplicatedObject::MainReference)) return false;
    ChangeMasterStationOperation operation(*this, origin, object.GetHandle(), oldMaster, newMaster, version, stations, flag);
    return object.ApplyOperation(operation);
}

bool ReplicaProtocol::RecoverFromFault(ReplicatedObject& object, ROHandle newMaster, uint8 version,
                                       const std::vector<uint32>& stations) {
    // The same condition is tested again in ChangeMasterStation, but the operation can also finish
    // without going through there.
    if (!(object.GetFlags() & ReplicatedObject::MainReference)) return false;
    FaultRecoveryOperation operation(*this, object.GetHandle(), newMaster, version, stations);
    return object.ApplyOperation(operation);
}

bool ReplicaProtocol::EmigrateTo(ReplicatedObject& object, ROHandle station) {
    // The call is asynchronous, so true means that the request went out, not that the station
    // accepted the role.
    MigrationContext* call = new MigrationContext(*this, false);
    const bool sent = call->Emigrate(object, station);
    call->Release();
    return sent;
}

bool ReplicaProtocol::Fetch(ReplicatedObject& object, bool removeOnFailure) {
    const ROHandle master = object.GetMasterStation();
    Station* masterStation = Station::Find(m_store, master);
    Station* localStation = Station::Find(m_store, GetLocalStation());
    // A station that is leaving neither serves nor needs a fetch, so this is refused without
    // signalling an error, unlike the restricted store below.
    if ((masterStation && masterStation->GetState() == StationState::Leaving) ||
        (localStation && localStation->GetState() == StationState::Leaving))
        return false;
    if (m_store.IsRestricted()) {
        REPL_SIGNAL(ResultCode::InvalidOperation);
        return false;
    }
    // Well-known objects are exempt from removal, so a failed fetch leaves them in the store.
    auto* fetch = new RemovingFetchContext(*this, object.GetHandle(), master,
                                           removeOnFailure && !WellKnownHandle::IsWellKnown(object.GetHandle()));
    fetch->SetTimeout(FetchTimeoutMs);
    const bool sent = fetch->Call();
    fetch->Release();
    return sent;
}

void ReplicaProtocol::ResolveMasterLeaving(ReplicatedObject& object) {
    // While a migration is outstanding the object is left alone in both cases below, since its
    // call will settle who the master is.
    const bool migrating = m_calls.IsCallOutstanding(object.GetHandle(), ROHandle());
    if (!WellKnownHandle::IsWellKnown(object.GetHandle()) && !object.SurvivesMasterLeaving()) {
        if (!migrating) DeleteObject(object);
        return;
    }
    if (migrating) return;
    const ROHandle local = GetLocalStation();
    // The first remote station that is connected, participating and not of process type 4 gets the
    // object. Only that one is tried: if the request cannot be sent, the object is deleted instead
    // of being offered to the next.
    for (Station* station : Station::All(m_store)) {
        if (station->IsLocal(local) || !station->IsConnected() || station->GetState() != StationState::Participating ||
            station->GetProcessType() == 4)
            continue;
        if (!EmigrateTo(object, station->GetHandle())) DeleteObject(object);
        return;
    }
    // No station could take the object over, so it ends with its master.
    REPL_SIGNAL(ROCodes::CannotEmigrate);
    DeleteObject(object);
}

Message* ReplicaProtocol::CreateMigrationMessage(MigrationContext& call, const ReplicatedObject& object) {
    Message* message = CreateDOProtocolMessage();
    // The call id is written twice, first in 32 bits ahead of the method and then in 16 bits as
    // the first argument. A reader has to take the fields in exactly this order and width.
    message->AddUInt32(call.GetRMCID()).AddUInt32(ROProtocolMethod::MigrateObject);
    message->AddUInt16(call.GetRMCID())
        .AddUInt32(GetLocalStation().GetValue())
        .AddUInt32(object.GetHandle().GetValue())
        .AddUInt32(call.GetTargetStationHandle().GetValue())
        .AddByte(call.GetProposedVersion());
    const auto& set = object.GetDuplicationSet();
    // The count comes first so that the reader knows how many handles follow: a set of three takes
    // 4 + 12 = 16 bytes.
    message->AddUInt32(static_cast<uint32>(set.size()));
    for (uint32 station : set) message->AddUInt32(station);
    return message;
}

bool ReadMasterMove(const Operation& operation, MasterMove& move) {
    // The type has to be tested before the cast, because static_cast does no check of its own.
    if (operation.GetType() == OperationType::ChangeMasterStation) {
        const auto& change = static_cast<const ChangeMasterStationOperation&>(operation);
        move.protocol = &change.GetProtocol();
        move.oldMaster = change.GetOldMaster();
        move.newMaster = change.GetNewMaster();
        return true;
    }
    if (operation.GetType() == OperationType::FaultRecovery) {
        const auto& recovery = static_cast<const FaultRecoveryOperation&>(operation);
        move.protocol = &recovery.GetProtocol();
        // A recovery operation does not carry the old master, so move.oldMaster keeps whatever the
        // caller put there.
        move.newMaster = recovery.GetNewMaster();
        return true;
    }
    // For other kinds of operation move is left untouched.
    return false;
}

}  // namespace Replication
