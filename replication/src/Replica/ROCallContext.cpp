#include "replication/Replica/ROCallContext.h"

#include "replication/Core/Message.h"
#include "replication/Core/Scheduler.h"
#include "replication/Core/TimedWait.h"
#include "replication/Core/SystemError.h"
#include "replication/Core/Time.h"
#include "replication/Replica/CallOutcome.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ROClass.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/ReplicatedObject.h"

namespace Replication {

namespace {
uint32 CountSet(uint32 flags, std::initializer_list<uint32> bits) {
    uint32 n = 0;
    for (uint32 b : bits) n += (flags & b) ? 1 : 0;
    return n;
}
}  // namespace

ROCallContext::ROCallContext(ReplicaProtocol& protocol, ROHandle targetStation, bool synchronous)
    : m_protocol(protocol), m_rmcID(0), m_roFlags(synchronous ? static_cast<uint32>(Synchronous) : 0u), m_caller(protocol.GetLocalStation()),
      m_targetObject(), m_expiry(0) {
    SetTargetStation(targetStation);
}

ROCallContext::~ROCallContext() {
    {
        ScopedLock guard(CallContext::GetStoreLock());
        if (GetState() == CallInProgress)
            SetStateAndOutcome(CallCancelled, REPL_RESULT(CallOutcome::UnknownOutcome));
    }
    // A context is destroyed only once the register let go of it; one that
    // never reached it is simply forgotten.
    if (m_rmcID) m_protocol.GetCallRegister().UnregisterCall(*this);
}

void ROCallContext::SetTargetStation(ROHandle station) {
    CallContext::SetTargetStation(station.GetValue());
    if (station.GetValue() != 0) SetROFlags(ToTargetStation);
    else ClearROFlags(ToTargetStation);
}

void ROCallContext::SetTimeout(uint32 ms) { m_expiry = Time::GetLayerTime().GetValue() + ms; }

bool ROCallContext::IsExpired() const { return m_expiry != 0 && Time::GetLayerTime().GetValue() >= m_expiry; }

uint32 ROCallContext::DestinationCount() const {
    if (m_roFlags & (ToDuplicationSet | ToOtherStations)) return 2;
    const uint32 n = CountSet(m_roFlags, {ToMaster, ToTargetStation, ToLocalStation});
    return n > 1 ? 2 : n;
}

bool ROCallContext::CanSend() const {
    if ((m_roFlags & WithoutDelivery1) && !(m_roFlags & OneWay)) return false;
    if ((m_roFlags & OneWay) && GetKind() != RMCKind) return false;
    if ((m_roFlags & (MasterRequired | MasterWithoutMigration)) && !(m_roFlags & ToMaster)) return false;
    if (m_roFlags & ToDuplicationSet) {
        ObjectStore& store = m_protocol.GetStore();
        ScopedLock guard(CallContext::GetStoreLock());
        ReplicatedObject* object = store.Contains(m_targetObject) ? store.Find(m_targetObject) : nullptr;
        if (!object || !object->IsADuplicationMaster(store.GetLocalStation())) return false;
    }
    return true;
}

void ROCallContext::ProcessResponse(Message* response, uint32 answer, uint32& state, uint32& outcome) {
    (void)response;
    (void)answer;
    state = CallFailure;
    outcome = CallOutcome::UnknownOutcome;
}

void ROCallContext::OnTargetStationDisconnected() { Complete(CallFailure, CallOutcome::ErrorTargetStationDisconnect); }

bool ROCallContext::Complete(uint32 state, uint32 outcome) {
    if ((m_roFlags & CannotCancel) && state == CallCancelled) {
        Wait(0xFFFFFFFFu);
        REPL_SIGNAL(ResultCode::InvalidOperation);
        return false;
    }
    {
        ScopedLock guard(CallContext::GetStoreLock());
        if (GetState() == CallInProgress) return SetStateAndOutcome(state, REPL_RESULT(outcome));
    }
    REPL_SIGNAL(ResultCode::InvalidOperation);
    return false;
}

void ROCallContext::CancelAndRelease(uint32 outcome) {
    if (GetState() == CallInProgress) {
        if (m_roFlags & CannotCancel) Wait(TimedWait::Forever);
        else Complete(CallCancelled, outcome);
    }
    Scheduler* scheduler = Scheduler::GetCurrent();
    if (!scheduler || !scheduler->IsDispatchingThread()) {
        TimedWait wait(10, 10000, TimedWait::Logging);
        while (GetRefCount() > 1) {
            Scheduler::DispatchAllInstances(10);
            wait.Check(u"GetRefCount()>1", REPL_SOURCE_FILE, __LINE__);
        }
    }
    Release();
}

void ROCallContext::CompleteFromAnswer(Message* response, uint32 answer) {
    uint32 state = CallFailure;
    uint32 outcome = CallOutcome::UnknownOutcome;
    ProcessResponse(response, answer, state, outcome);
    if (state == CallInProgress) return;
    Complete(state, outcome);
}

void ROCallContext::CompleteWithOutcome(ROHandle source, uint32 outcome) {
    OnCallOutcome(source, outcome);
    Complete(outcome == CallOutcome::Success ? CallSuccess : CallFailure, outcome);
}

void ROCallContext::OnCompletion() {
    if (m_rmcID) m_protocol.GetCallRegister().UnregisterCall(*this);
}

RMCContext::RMCContext(ReplicaProtocol& protocol, ROHandle targetObject, uint16 methodID, bool synchronous)
    : ROCallContext(protocol, ROHandle(), synchronous), m_methodID(methodID), m_invalidParameters(false), m_call(nullptr),
      m_reading(nullptr) {
    SetTargetObject(targetObject);
}

RMCContext::~RMCContext() {
    ReplicaProtocol::ReleaseMessage(m_call);
    m_call = nullptr;
}

Message* RMCContext::InitCall() {
    if (m_call) return nullptr;
    m_call = GetProtocol().CreateRMCCallMessage(*this);
    return m_call;
}

void* RMCContext::GetReturnBuffer(uint32 index) {
    if (index < m_returns.size() && m_returns[index]) return m_returns[index];
    const uint32 size = m_reading ? m_reading->GetRemaining() : 0;
    m_scratch.assign(size < 8 ? 8 : size, 0);
    return m_scratch.data();
}

bool RMCContext::Send() {
    if (!m_call) return false;
    ReplicaProtocol& protocol = GetProtocol();
    ObjectStore& store = protocol.GetStore();
    const uint32 flags = GetROFlags();
    if (DestinationCount() == 0) return false;
    if (DestinationCount() > 1 && !(flags & OneWay)) return false;
    if (!CanSend()) return false;
    const uint32 reliability = (flags & WithoutDelivery1) ? 0 : ReplicaProtocol::Reliable;

    if ((flags & ToTargetStation) && !protocol.Send(GetTargetStationHandle(), *m_call, reliability)) return false;
    if (flags & ToMaster) {
        ROHandle master;
        {
            ScopedLock guard(CallContext::GetStoreLock());
            ReplicatedObject* object = store.Contains(GetTargetObject()) ? store.Find(GetTargetObject()) : nullptr;
            if (!object) return false;
            master = object->GetMasterStation();
        }
        if (!(flags & OneWay)) ResolveTargetStation(master);
        if (!protocol.Send(master, *m_call, reliability)) return false;
    }
    if (flags & ToLocalStation) {
        if (!(flags & OneWay)) ResolveTargetStation(protocol.GetLocalStation());
        if (!protocol.Send(protocol.GetLocalStation(), *m_call, reliability)) return false;
    }
    if (flags & ToOtherStations)
        for (uint32 station : protocol.GetOtherStations()) protocol.Send(ROHandle(station), *m_call, reliability);
    if (flags & ToDuplicationSet) {
        std::vector<uint32, LayerAllocator<uint32>> stations;
        {
            ScopedLock guard(CallContext::GetStoreLock());
            if (ReplicatedObject* object = store.Contains(GetTargetObject()) ? store.Find(GetTargetObject()) : nullptr)
                stations = object->GetDuplicationSet();
        }
        for (uint32 station : stations) protocol.Send(ROHandle(station), *m_call, reliability);
    }
    return true;
}

bool RMCContext::Call() {
    AddRef();
    bool ok = false;
    if (!m_call || !Start()) {
        Release();
        return false;
    }
    if (m_invalidParameters) {
        ReplicaProtocol::ReleaseMessage(m_call);
        m_call = nullptr;
        Complete(CallFailure, CallOutcome::ErrorInvalidParameters);
    } else {
        const bool sent = Send();
        if (!sent || !HasROFlags(ResendOnRole)) {
            ReplicaProtocol::ReleaseMessage(m_call);
            m_call = nullptr;
        }
        if (!sent) {
            Complete(CallFailure, CallOutcome::ErrorStationNotReached);
        } else {
            ok = true;
            if (HasROFlags(OneWay)) Complete(CallSuccess, CallOutcome::Success);
        }
    }
    if (ok && HasROFlags(Synchronous) && !HasROFlags(OneWay)) ok = Wait(0xFFFFFFFFu) && GetState() == CallSuccess;
    Release();
    return ok;
}

void RMCContext::ProcessResponse(Message* response, uint32 answer, uint32& state, uint32& outcome) {
    (void)answer;
    state = CallFailure;
    int32 read = 0;
    if (!response || !response->ExtractInt32(read)) {
        outcome = CallOutcome::ErrorInvalidParameters;
        return;
    }
    outcome = static_cast<uint32>(read);
    if (outcome == CallOutcome::Success) {
        const ROClass* cls = ROClassesTable::GetClass(GetTargetObject().GetClassID());
        m_reading = response;
        const bool extracted = cls && cls->ExtractCallResult(*this, *response);
        m_reading = nullptr;
        // A response whose return values do not read is no success.
        if (extracted) state = CallSuccess;
        else outcome = CallOutcome::ErrorInvalidParameters;
        return;
    }
    if ((outcome == CallOutcome::ErrorInvalidRole || outcome == CallOutcome::ErrorNoAuthority) && HasROFlags(ResendOnRole)) {
        ObjectStore& store = GetProtocol().GetStore();
        bool exists = false;
        {
            ScopedLock guard(CallContext::GetStoreLock());
            exists = store.Contains(GetTargetObject());
        }
        if (!exists) {
            outcome = CallOutcome::ErrorObjectNotFound;
        } else if (Send()) {
            state = CallInProgress;
            outcome = CallOutcome::UnknownOutcome;
        } else {
            outcome = CallOutcome::ErrorStationNotReached;
        }
    }
}

FetchContext::FetchContext(ReplicaProtocol& protocol, ROHandle object, ROHandle masterStation)
    : ROCallContext(protocol, masterStation, false) {
    SetTargetObject(object);
}

bool FetchContext::Call() {
    ReplicaProtocol& protocol = GetProtocol();
    if (!HasROFlags(ToTargetStation) || !Start()) return false;
    Message* message = protocol.CreateFetchMessage(*this);
    const bool sent = message && protocol.Send(GetTargetStationHandle(), *message, ReplicaProtocol::Reliable);
    ReplicaProtocol::ReleaseMessage(message);
    if (!sent) Complete(CallFailure, CallOutcome::ErrorStationNotReached);
    return sent;
}

void FetchContext::ProcessResponse(Message* response, uint32 answer, uint32& state, uint32& outcome) {
    (void)response;
    outcome = answer;
    state = answer == CallOutcome::Success ? CallSuccess : CallFailure;
}

}  // namespace Replication
