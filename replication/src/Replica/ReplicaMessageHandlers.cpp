// What a station does with each kind of received RO message. Every reader
// checks that the fixed fields are there before it acts; a message that is
// short, names nothing this station holds, or comes from a station that may
// not send it, changes nothing and is dropped.
#include "replication/Core/Buffer.h"
#include "replication/Core/CallContext.h"
#include "replication/Core/Message.h"
#include "replication/Core/Scheduler.h"
#include "replication/Core/SystemError.h"
#include "replication/Replica/AddToStore.h"
#include "replication/Replica/CallProtocolMethodOperation.h"
#include "replication/Replica/UpdateDataSet.h"
#include "replication/Replica/CallMethod.h"
#include "replication/Replica/CallOutcome.h"
#include "replication/Replica/IDGenerator.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ROCallContext.h"
#include "replication/Replica/ROClass.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/ReplicatedObject.h"
#include "replication/Replica/MasterChange.h"
#include "replication/Replica/RootRO.h"
#include "replication/Replica/Session.h"
#include "replication/Replica/SessionClock.h"
#include "replication/Replica/Station.h"
#include "replication/Replica/StationManager.h"
#include "replication/Core/Log.h"

namespace Replication {

void ReplicaProtocol::AfterStateRead(ReplicatedObject& object, uint8 dataSetID) {
    if (object.GetHandle().GetClassID() == Session::GetClassID()) {
        static_cast<Session&>(object).StateArrived(*this, dataSetID);
        return;
    }
    if (object.GetHandle().GetClassID() == SessionClock::GetClassID()) {
        if (dataSetID == 0) static_cast<SessionClock&>(object).Arrived(*this);
        return;
    }
    if (object.GetHandle().GetClassID() != Station::GetClassID()) return;
    // What the station is now given is the duplication policy's: it watched
    // the operation that brought this state.
    auto& station = static_cast<Station&>(object);
    if (station.TakeFaultSignal()) StartFaultProcessing(station.GetHandle());
}

namespace {
// An answer counts only from the station the call went to.
bool FromCallTarget(const ROCallContext& call, const Message& message) {
    const uint32 target = call.GetTargetStationHandle().GetValue();
    return target == 0 || target == message.GetSourceStation();
}
}  // namespace

bool ReplicaProtocol::HandleMessage(Message& message, uint8 kind) {
    switch (kind) {
    case UPDATE: return HandleUpdate(message);
    case DELETE: return HandleDelete(message);
    case CALL_OUTCOME: return HandleCallOutcome(message);
    case RMC_CALL: return HandleRMCCall(message);
    case RMC_RESPONSE: return HandleRMCResponse(message);
    case ROPROTOCOL: return HandleROProtocol(message);
    case FETCH: return HandleFetch(message);
    case ACTION: return HandleAction(message);
    case BUNDLE: return HandleBundle(message);
    case EOS: return HandleEOS(message);
    case STATION_DATA: return HandleStationData(message);
    case IGNORE:
        return true;
    default:
        // Unassigned kinds and routes; joins and participant lists go by
        // the end point they came on, never through here.
        ++m_dropped;
        return true;
    }
}

bool ReplicaProtocol::HandleEOS(Message& message) {
    uint32 handle = 0;
    // Only this station's own marker ends a wait: one that came over the
    // network would let a disconnection pass messages still queued.
    if (message.GetSourceStation() != GetLocalStation().GetValue() || !message.ExtractUInt32(handle)) {
        ++m_dropped;
        return true;
    }
    m_stations->EndOfStreamReceived(ROHandle(handle));
    return true;
}

bool ReplicaProtocol::HandleUpdate(Message& message) {
    uint32 handle = 0;
    uint8 dataSetID = 0;
    if (!message.ExtractUInt32(handle) || !message.ExtractByte(dataSetID)) {
        ++m_dropped;
        return true;
    }
    ReplicatedObject* object = FindObject(ROHandle(handle));
    const ROClass* cls = ROClassesTable::GetClass(ROHandle(handle).GetClassID());
    // Only the master of a replica here may change it.
    if (!object || !cls || !object->IsADuplica(GetLocalStation()) ||
        object->GetMasterStation().GetValue() != message.GetSourceStation()) {
        if (!object) REPL_SIGNAL(ROCodes::ObjectNotFound);
        ++m_dropped;
        return true;
    }
    Replication::UpdateDataSet update(*this, ROHandle(message.GetSourceStation()), object->GetHandle(), false, dataSetID, message);
    if (!object->ApplyOperation(update)) ++m_dropped;
    else AfterStateRead(*object, dataSetID);
    return true;
}

bool ReplicaProtocol::HandleDelete(Message& message) {
    uint32 handle = 0;
    if (!message.ExtractUInt32(handle)) {
        ++m_dropped;
        return true;
    }
    ReplicatedObject* object = nullptr;
    {
        ScopedLock guard(CallContext::GetStoreLock());
        object = m_store.Contains(ROHandle(handle)) ? m_store.Find(ROHandle(handle)) : nullptr;
        if (!object) {
            REPL_SIGNAL(ROCodes::ObjectNotFound);
        } else if (!(object->GetFlags() & ReplicatedObject::MainReference) || !object->IsADuplica(GetLocalStation()) ||
                   object->GetMasterStation().GetValue() != message.GetSourceStation()) {
            object = nullptr;
        } else {
            m_store.Remove(object->GetHandle());
        }
    }
    if (!object) {
        ++m_dropped;
        return true;
    }
    object->OnDuplicaDeleted();
    object->ReleaseMainReference();
    return true;
}

bool ReplicaProtocol::HandleCallOutcome(Message& message) {
    uint16 callID = 0;
    int32 outcome = 0;
    if (!message.ExtractValues(callID, outcome)) {
        ++m_dropped;
        return true;
    }
    ROCallContext* call = m_calls.FindCall(callID);
    if (!call) return true;
    if (FromCallTarget(*call, message)) call->CompleteWithOutcome(ROHandle(message.GetSourceStation()), static_cast<uint32>(outcome));
    else ++m_dropped;
    call->Release();
    return true;
}

bool ReplicaProtocol::HandleRMCCall(Message& message) {
    uint16 callID = 0;
    uint32 flags = 0;
    uint32 source = 0;
    uint32 target = 0;
    uint16 methodID = 0;
    if (!message.ExtractValues(callID, flags, source, target, methodID)) {
        ++m_dropped;
        return true;
    }
    // A caller names itself; a peer that names another station would send
    // the answer there.
    if (source != message.GetSourceStation()) {
        ++m_dropped;
        return true;
    }
    Scheduler* scheduler = Scheduler::GetCurrent();
    const uint32 position = message.GetCursor();
    CallMethod* operation = new CallMethod(*this, callID, ROHandle(source), flags, ROHandle(target), methodID, message);
    operation->Execute();
    if (operation->IsPostponed() && scheduler) {
        operation->DiscardResponse();
        message.SetCursor(position);
        JobExecuteDelayedRMC* job = new JobExecuteDelayedRMC(operation, &message, GetLink());
        job->WaitFor(operation->GetPostponementDelay());
        scheduler->QueueJob(job);
        return false;
    }
    if (operation->IsPostponed() || (flags & CallMethod::NoResponse)) operation->DiscardResponse();
    else operation->SendResponse();
    delete operation;
    return true;
}

bool ReplicaProtocol::HandleRMCResponse(Message& message) {
    uint16 callID = 0;
    if (!message.ExtractUInt16(callID)) {
        ++m_dropped;
        return true;
    }
    ROCallContext* call = m_calls.FindCall(callID);
    if (!call) return true;
    if (FromCallTarget(*call, message)) call->CompleteFromAnswer(&message, 0);
    else ++m_dropped;
    call->Release();
    return true;
}

bool ReplicaProtocol::HandleROProtocol(Message& message) {
    uint32 callID = 0;
    uint32 method = 0;
    if (!message.ExtractUInt32(callID) || !message.ExtractUInt32(method)) {
        ++m_dropped;
        return true;
    }
    (void)callID;
    const ROHandle sender = message.GetSourceStation() ? ROHandle(message.GetSourceStation()) : GetLocalStation();
    bool handled = false;
    CallProtocolMethodOperation request(m_store, sender, method);
    OperationDispatcher& dispatcher = m_store.GetOperationDispatcher();
    dispatcher.PushAndRun(request);
    switch (method & 0xFFFF) {
    case ROProtocolMethod::MigrateObject: handled = HandleMigrateObject(message); break;
    case ROProtocolMethod::CreateDuplica: handled = CreateDuplica(message, sender, nullptr, nullptr); break;
    case ROProtocolMethod::CreateAndPromoteDuplica: handled = HandleCreateAndPromoteDuplica(message, sender); break;
    default: break;
    }
    dispatcher.RunAndPop(request);
    if (!handled) ++m_dropped;
    return true;
}

namespace {
// A list of station handles: a count, then the handles. The count must fit
// in what the message still holds.
bool ReadStationList(Message& message, std::vector<uint32>& out) {
    uint32 count = 0;
    if (!message.ExtractUInt32(count) || count > message.GetRemaining() / 4) return false;
    out.resize(count);
    for (uint32& handle : out)
        if (!message.ExtractUInt32(handle)) return false;
    return true;
}
}  // namespace

bool ReplicaProtocol::HandleMigrateObject(Message& message) {
    uint16 callID = 0;
    uint32 sender = 0, object = 0, newMaster = 0;
    uint8 version = 0;
    std::vector<uint32> stations;
    if (!message.ExtractUInt16(callID) || !message.ExtractUInt32(sender) || !message.ExtractUInt32(object) ||
        !message.ExtractUInt32(newMaster) || !message.ExtractByte(version) || !ReadStationList(message, stations))
        return false;
    // Only the master that gives the role away may send it.
    if (sender != message.GetSourceStation()) return false;
    return MigrateObject(callID, ROHandle(sender), ROHandle(object), ROHandle(newMaster), version, stations);
}

bool ReplicaProtocol::MigrateObject(uint16 callID, ROHandle sender, ROHandle handle, ROHandle newMaster, uint8 version,
                                    const std::vector<uint32>& stations) {
    uint32 outcome = CallOutcome::ErrorObjectNotFound;
    ReplicatedObject* object = FindObject(handle);
    if (object) {
        // A station that is not the object's master cannot hand it on.
        const bool fromMaster = object->GetMasterStation() == sender || object->GetMasterStation() == newMaster;
        outcome = fromMaster && ChangeMasterStation(*object, sender, sender, newMaster, version, &stations,
                                                    ChangeMasterStationOperation::FromMigration)
                      ? CallOutcome::Success
                      : CallOutcome::ErrorInvalidRole;
    }
    if (!(newMaster == GetLocalStation())) return true;
    Station* caller = Station::Find(m_store, sender);
    if (!caller) {
        const ROClass* cls = ROClassesTable::GetClass(handle.GetClassID());
        Log::PrintEvent(4, u"About to systemcheck, processing the following migration:");
        Log::PrintEvent(4, u"Processing MIGRATION message for %s %x: Migrating from station %x to %x.",
                        cls ? cls->GetClassName() : u"", handle.GetValue(), sender.GetValue(), newMaster.GetValue());
        return true;
    }
    Message* answer = CreateCallOutcomeMessage(callID, outcome);
    caller->SendMessage(*this, *answer, Reliable);
    ReleaseMessage(answer);
    return true;
}

bool ReplicaProtocol::HandleCreateAndPromoteDuplica(Message& message, ROHandle sender) {
    uint16 callID = 0;
    if (!message.ExtractUInt16(callID)) return false;
    ROHandle object;
    uint8 version = 0;
    if (!CreateDuplica(message, sender, &object, &version)) return false;
    std::vector<uint32> stations;
    if (!ReadStationList(message, stations)) return false;
    return MigrateObject(callID, sender, object, GetLocalStation(), static_cast<uint8>(version + 1), stations);
}

bool ReplicaProtocol::HandleFetch(Message& message) {
    uint16 callID = 0;
    uint32 handle = 0;
    uint32 fetcher = 0;
    // Only the station that asks may name itself as the one to send to.
    if (!message.ExtractValues(callID, handle, fetcher) || fetcher != message.GetSourceStation() || fetcher == 0) {
        ++m_dropped;
        return true;
    }
    ReplicatedObject* object = FindObject(ROHandle(handle));
    uint32 outcome = CallOutcome::ErrorObjectNotFound;
    if (object && (object->GetFlags() & ReplicatedObject::MainReference)) {
        // A replica forwards the request: the master answers by sending the object.
        if (RootRO::AddDuplicaLocation(*this, *object, ROHandle(fetcher), ROHandle(fetcher), true, ROHandle())) return true;
        outcome = CallOutcome::ErrorAccessDenied;
    }
    Message* answer = CreateCallOutcomeMessage(callID, outcome);
    Send(ROHandle(fetcher), *answer, Reliable);
    ReleaseMessage(answer);
    return true;
}

bool ReplicaProtocol::HandleAction(Message& message) {
    uint32 handle = 0;
    uint16 methodID = 0;
    if (!message.ExtractValues(handle, methodID)) {
        ++m_dropped;
        return true;
    }
    ReplicatedObject* object = FindObject(ROHandle(handle));
    if (!object) {
        REPL_SIGNAL(ROCodes::ObjectNotFound);
        ++m_dropped;
        return true;
    }
    if (!RootRO::CallSystemMethod(*this, *object, methodID, message, ROHandle(message.GetSourceStation()))) ++m_dropped;
    return true;
}

bool ReplicaProtocol::HandleBundle(Message& message) {
    std::vector<Message*> nested;
    uint32 length = 0;
    while (nested.size() < MaxBundled && message.ExtractUInt32(length) && length != 0) {
        if (length > message.GetRemaining()) {
            ++m_dropped;
            break;
        }
        Buffer* bytes = new Buffer(length + Message::HeaderSize + 1);
        const uint8 header[4] = {static_cast<uint8>(length), static_cast<uint8>(length >> 8),
                                 static_cast<uint8>(length >> 16), static_cast<uint8>(length >> 24)};
        bytes->WriteAt(header, 4, 0);
        bytes->WriteAt(message.GetBuffer()->GetData() + message.GetCursor(), length, 4);
        message.SetCursor(message.GetCursor() + length);
        nested.push_back(new Message(bytes));
        bytes->Release();
    }
    // At the front, last first: they run next, in the bundle's order.
    for (auto it = nested.rbegin(); it != nested.rend(); ++it)
        QueueMessage(*it, ROHandle(message.GetSourceStation()), nullptr, true);
    return true;
}

bool ReplicaProtocol::CreateDuplica(Message& message, ROHandle sender, ROHandle* created, uint8* createdVersion) {
    uint32 handle = 0;
    uint32 master = 0;
    uint8 version = 0;
    uint32 size = 0;
    if (!message.ExtractUInt32(handle) || !message.ExtractUInt32(master) || !message.ExtractByte(version) ||
        !message.ExtractUInt32(size))
        return false;
    if (size > message.GetRemaining() || size > MaxContentSize) return false;
    if (m_store.IsRestricted()) return false;
    const ROHandle object(handle);
    const ROClass* cls = ROClassesTable::GetClass(object.GetClassID());
    // Only a master may hand out its object, and never to itself.
    if (!cls || object.GetObjectID() == 0 || master == 0 || master != sender.GetValue() ||
        ROHandle(master) == GetLocalStation())
        return false;

    Buffer* bytes = new Buffer(size + Message::HeaderSize + 1);
    const uint8 header[4] = {static_cast<uint8>(size), static_cast<uint8>(size >> 8), static_cast<uint8>(size >> 16),
                             static_cast<uint8>(size >> 24)};
    bytes->WriteAt(header, 4, 0);
    if (size) {
        Buffer* source = message.GetBuffer();
        bytes->WriteAt(source->GetData() + message.GetCursor(), size, 4);
    }
    Message content(bytes);
    bytes->Release();
    message.SetCursor(message.GetCursor() + size);
    if (created) *created = object;
    if (createdVersion) *createdVersion = version;

    ReplicatedObject* existing = FindObject(object);
    if (existing) {
        // A master here is never overwritten by a peer's copy, and a
        // replica takes a copy only from the master it follows (a change
        // of master reaches it first, through the change itself).
        if (existing->IsADuplicationMaster(GetLocalStation()) || !(existing->GetMasterStation() == sender)) return false;
        if (existing->GetMasterVersion() != version) existing->SetMasterStation(ROHandle(master), version);
        Replication::UpdateDataSet update(*this, sender, object, true, 0, content);
        const bool read = existing->ApplyOperation(update);
        if (read) {
            existing->ClearFlags(ReplicatedObject::AwaitingState);
            AfterStateRead(*existing, 0);
            m_calls.DeliverToCalls(object, CallOutcome::Success);
        }
        return read;
    }
    ReplicatedObject* replica = cls->CreateDO(object);
    if (!replica) return false;
    if (!(replica->GetHandle() == object)) {
        delete replica;
        return false;
    }
    replica->SetFlags(ReplicatedObject::FromFactory);
    replica->TakeMainReference();
    replica->SetMasterStation(ROHandle(master), version);
    bool added = false;
    {
        ScopedLock guard(CallContext::GetStoreLock());
        AddToStore add(m_store, sender, object, false, &content);
        added = replica->ApplyOperation(add);
    }
    if (!added) {
        // Nothing of a replica that could not load stays behind.
        replica->ReleaseMainReference();
        return false;
    }
    replica->OnDuplicaCreated();
    // A generator's copy fetches its first block as it arrives, so the
    // station's first object of the class need not wait for it.
    if (object.GetClassID() == IDGenerator::GetClassID()) static_cast<IDGenerator*>(replica)->RequestNextRange(*this);
    AfterStateRead(*replica, 0);
    return true;
}

}  // namespace Replication
