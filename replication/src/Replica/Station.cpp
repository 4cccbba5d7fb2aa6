/*
 * Represents one station of a session as a replicated object: its addresses, identification,
 * machine number and state travel in four data sets, and it owns the end point over which messages
 * reach that station. State changes go out through SetState and come in through ReadDataSet, where
 * IsAcceptedChange filters them. OperationCompleted and RemovedFromStore tie the object's life to
 * the connection, so that a station's end is announced before it is disconnected. The store lock
 * guards the end point, m_lock the fault flag. The core classes are also registered here.
 */
#include "replication/Replica/Station.h"
#include "replication/Replica/SessionContext.h"

#include "replication/Core/BundlingPolicy.h"
#include "replication/Core/Platform.h"

#include "replication/Core/CallContext.h"
#include "replication/Core/Log.h"
#include "replication/Core/Message.h"
#include "replication/Core/SystemComponent.h"
#include "replication/Core/SystemError.h"
#include "replication/Replica/AuthenticationInfo.h"
#include "replication/Replica/ChangeDupSet.h"
#include "replication/Replica/DataSet.h"
#include "replication/Replica/IDGenerator.h"
#include "replication/Replica/LeaveSession.h"
#include "replication/Replica/MasterChange.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ROClass.h"
#include "replication/Replica/ROCore.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/Session.h"
#include "replication/Replica/StationManager.h"
#include "replication/Replica/WellKnownHandle.h"
#include "replication/Transport/RUDPEndPoint.h"

namespace Replication {

namespace StationState {
// The names are indexed by the state's number, so their order must follow the constants. A number
// past the table is logged and gets a fixed text.
const WChar* GetName(uint16 state) {
    static const WChar* const names[] = {u"Unknown", u"JoiningSession", u"CreatingSession", u"Participating", u"Leaving",
                                         u"LeavingOnFault"};
    if (state < sizeof(names) / sizeof(names[0])) return names[state];
    Log::PrintEvent(4, u"About to ASSERT.  Converting invalid state %d to a string", static_cast<int32>(state));
    return u"invalid state";
}

// States move forward only, except that Unknown may become anything and a repeat is accepted.
// Participating to Leaving passes; a late Participating after Leaving does not, and nothing but a
// repeat follows LeavingOnFault.
bool IsAcceptedChange(uint16 from, uint16 to) {
    if (from == Unknown || from == to) return true;
    switch (from) {
    case JoiningSession: return to == Participating || to == LeavingOnFault;
    case CreatingSession: return to == Participating;
    case Participating: return to == Leaving || to == LeavingOnFault;
    case Leaving: return to == LeavingOnFault;
    default: return false;
    }
}
}  // namespace StationState

namespace {

// The generated update protocol of the four datasets.
class StationDataProtocol : public DataSetUpdateProtocol {
public:
    void WriteMembers(const ReplicatedObject& object, uint8 dataSetID, uint64, Message& message, bool) const override {
        static_cast<const Station&>(object).WriteDataSet(dataSetID, message);
    }
    bool ReadMembers(ReplicatedObject& object, uint8 dataSetID, Message& message, bool fullContent) const override {
        return static_cast<Station&>(object).ReadDataSet(dataSetID, message, !fullContent);
    }
};

class RootROClass : public ROClass {
public:
    RootROClass() : ROClass(u"RootRO", nullptr) {}
};

class StationClass : public ROClass {
public:
    explicit StationClass(const ROClass* base) : ROClass(u"Station", base) {
        // The loop needs the data set ids to be consecutive from ConnectionInfo to StateDataSet,
        // as does the one in OperationCompleted.
        for (uint8 id = Station::ConnectionInfo; id <= Station::StateDataSet; ++id) {
            DataSetDescriptor* dataSet = RegisterDataSet(id);
            dataSet->SetUpdateProtocol(new StationDataProtocol);
            // The identification travels with the full content only.
            if (id == Station::Identification) dataSet->AddObserver(new ConstantDataSetObserver);
        }
    }
    ReplicatedObject* CreateDO(ROHandle handle) const override { return new Station(handle); }
};

struct CoreClassSet {
    // Members are built in declaration order, so root stands before the classes that take it as
    // their base and is destroyed after them.
    CoreClassSet() : station(&root), session(&root), idGenerator(&root), referee(&root) {}
    RootROClass root;
    StationClass station;
    SessionClass session;
    IDGeneratorClass idGenerator;
    PromotionRefereeClass referee;
    WellKnownHandle refereeHandle;
    WellKnownHandle sessionHandle;
};

CoreClassSet& Classes() {
    // The class table first, so that it outlives the classes it lists.
    ROClassesTable::GetCount();
    static CoreClassSet set;
    return set;
}

bool ReadText(Message& message, String& out) {
    String text(static_cast<const WChar*>(nullptr));
    if (!message.ExtractString(text)) return false;
    out = text;
    return true;
}

}  // namespace

namespace CoreClasses {
void Register() {
    CoreClassSet& set = Classes();
    ROClassesTable::RegisterAt(set.root, RootROClassID);
    ROClassesTable::RegisterAt(set.station, StationClassID);
    ROClassesTable::RegisterAt(set.session, SessionClassID);
    ROClassesTable::RegisterAt(set.idGenerator, IDGeneratorClassID);
    ROClassesTable::RegisterAt(set.referee, PromotionRefereeClassID);
    // Register may run again: the handles are registered once, while the classes are entered in
    // the table at their fixed ids each time.
    if (!set.refereeHandle.IsRegistered() && !set.sessionHandle.IsRegistered()) {
        set.refereeHandle.Register(PromotionRefereeClassID);
        set.sessionHandle.Register(SessionClassID);
    }
}
WellKnownHandle& SessionHandle() { return Classes().sessionHandle; }
WellKnownHandle& RefereeHandle() { return Classes().refereeHandle; }
}  // namespace CoreClasses

// The URL slots start as null strings, which AddURL takes as free and GetURLs as the end of the
// list.
Station::Station(ROHandle handle)
    : ReplicatedObject(handle), m_urls{String(static_cast<const WChar*>(nullptr)), String(static_cast<const WChar*>(nullptr)),
                                       String(static_cast<const WChar*>(nullptr)), String(static_cast<const WChar*>(nullptr)),
                                       String(static_cast<const WChar*>(nullptr))},
      m_inputBandwidth(0), m_inputLatency(0), m_outputBandwidth(0), m_outputLatency(0),
      m_token(static_cast<const WChar*>(nullptr)), m_processName(static_cast<const WChar*>(nullptr)), m_processType(0),
      m_productVersion(0), m_observer(0), m_machineUID(0), m_state(StationState::Unknown), m_endPoint(nullptr),
      m_eos(false), m_faultStarted(false), m_faultSignal(false) {}

Station::~Station() {
    // The station owns its end point and gives it back here, unless DetachEndPoint has handed it
    // to someone else.
    if (m_endPoint) m_endPoint->GiveBack();
    m_endPoint = nullptr;
}

uint32 Station::GetClassID() { return CoreClasses::StationClassID; }

ROHandle Station::MakeHandle(uint32 objectID) { return ROHandle(CoreClasses::StationClassID, objectID); }

Station* Station::Create(ObjectStore& store, uint32 objectID) {
    return static_cast<Station*>(ReplicatedObject::CreateImpl(CoreClasses::StationClassID, objectID, store));
}

Station* Station::Find(const ObjectStore& store, ROHandle handle) {
    // The class is checked before the lookup because the static_cast below does not check it. A
    // handle with object number 0 names no station.
    if (handle.GetClassID() != CoreClasses::StationClassID || handle.GetObjectID() == 0) return nullptr;
    ScopedLock guard(CallContext::GetStoreLock());
    return store.Contains(handle) ? static_cast<Station*>(store.Find(handle)) : nullptr;
}

std::vector<Station*> Station::All(const ObjectStore& store) {
    std::vector<Station*> out;
    ScopedLock guard(CallContext::GetStoreLock());
    const ObjectMap& all = store.GetAll();
    for (uint32 key = all.GetFirstKey(); key != 0; key = all.GetNextKey(key))
        if (ROHandle(key).GetClassID() == CoreClasses::StationClassID) out.push_back(static_cast<Station*>(all.Find(key)));
    return out;
}

StationIdentification Station::GetIdentification() const {
    StationIdentification identification;
    identification.token = m_token;
    identification.processName = m_processName;
    identification.processType = m_processType;
    identification.productVersion = m_productVersion;
    return identification;
}

void Station::SetIdentification(const StationIdentification& identification) {
    m_token = identification.token;
    m_processName = identification.processName;
    m_processType = identification.processType;
    m_productVersion = identification.productVersion;
}

// Sets the state without asking IsAcceptedChange, so the caller answers for the order. Join
// processing is set up before the update goes out. True means UpdateDataSet returned more than 0,
// or the duplication set is empty and there is nobody to tell.
bool Station::SetState(ReplicaProtocol& protocol, uint16 state) {
    m_state = state;
    if (state == StationState::Participating) protocol.GetJoinProcessing().Initialize();
    return protocol.UpdateDataSet(*this, StateDataSet) > 0 || GetDuplicationSet().empty();
}

bool Station::IsLocal(ROHandle localStation) const {
    if (GetHandle().GetObjectID() == 0) REPL_SIGNAL(ResultCode::InvalidOperation);
    return GetHandle() == localStation;
}

const WChar* Station::GetURL(uint32 index) const {
    if (index >= URLCount || m_urls[index].IsNull()) return u"";
    return m_urls[index].CStr();
}

void Station::SetURL(uint32 index, const WChar* text) {
    if (index < URLCount) m_urls[index] = text;
}

void Station::AddURL(const WChar* text) {
    if (!text) return;
    // The whole array is searched for the text before a free slot is filled, so a repeat is not
    // stored twice. If no slot is free, the new address is dropped.
    const String wanted(text);
    for (const String& url : m_urls)
        if (!url.IsNull() && url == wanted) return;
    for (String& url : m_urls)
        if (url.IsNull() || url.GetLength() == 0) {
            url = wanted;
            return;
        }
}

void Station::GetURLs(StationURLList& out) const {
    out.clear();
    for (const String& url : m_urls) {
        // Stops at the first free slot. AddURL fills from the lowest, but SetURL can leave a gap,
        // and what lies behind a gap is not listed.
        if (url.IsNull() || url.GetLength() == 0) break;
        out.push_back(StationURL(url));
    }
}

Station::ConnectionType Station::GetConnectionType() const {
    ScopedLock guard(CallContext::GetStoreLock());
    return m_endPoint && m_endPoint->IsConnected() ? DirectConnection : NoConnection;
}

bool Station::IsEndPointFaulty() const {
    ScopedLock guard(CallContext::GetStoreLock());
    return m_endPoint && m_endPoint->IsFaulty();
}

RUDPEndPoint* Station::GetEndPoint() const {
    ScopedLock guard(CallContext::GetStoreLock());
    return m_endPoint;
}

void Station::SetEndPoint(RUDPEndPoint* endPoint) {
    RUDPEndPoint* old = nullptr;
    {
        ScopedLock guard(CallContext::GetStoreLock());
        // Setting the same end point again must do nothing: going on would give back the one still
        // in use.
        if (m_endPoint == endPoint) return;
        old = m_endPoint;
        m_endPoint = endPoint;
    }
    if (old) old->GiveBack();
}

// Hands ownership to the caller, who must give the end point back; the destructor no longer sees
// it.
RUDPEndPoint* Station::DetachEndPoint() {
    ScopedLock guard(CallContext::GetStoreLock());
    // What waited for the end point goes before it does.
    if (m_endPoint) m_bundle.Flush(*this);
    RUDPEndPoint* endPoint = m_endPoint;
    m_endPoint = nullptr;
    return endPoint;
}

int32 Station::GetRoundTripTime() const {
    ScopedLock guard(CallContext::GetStoreLock());
    return m_endPoint ? static_cast<int32>(m_endPoint->GetSmoothedRoundTrip()) : -1;
}

// Delivers to the local station by processing the bytes at once, and to others through the end
// point. False without fault processing means the message could not go now (no buffer, no
// MainReference flag, not connected, or a full window); other send errors start fault processing
// for the station.
bool Station::SendMessage(ReplicaProtocol& protocol, const Message& message, uint32 reliability) {
    ROHandle handle = GetHandle();
    if (handle.GetObjectID() == 0) {
        REPL_SIGNAL(ResultCode::InvalidOperation);
        handle = ROHandle();
    }
    Buffer* bytes = message.GetBuffer();
    if (!bytes) return false;
    if (handle == protocol.GetLocalStation()) {
        protocol.ProcessPacket(nullptr, *bytes);
        return true;
    }
    if (!(GetFlags() & MainReference)) return false;
    Result sent(ResultCode::Failure);
    {
        ScopedLock guard(CallContext::GetStoreLock());
        if (!m_endPoint || !m_endPoint->IsConnected()) return false;
        BundlingPolicy* policy = BundlingPolicy::GetCurrent();
        if (policy && policy->IsActive()) sent = policy->Send(m_bundle, *this, message, reliability);
        else sent = SendBundle(message, reliability);
    }
    if (sent.IsSuccess()) return true;
    // A full window is only a refusal; anything else means the station is lost.
    if (sent.GetCode() != ResultCode::InvalidArgument) protocol.StartFaultProcessing(handle);
    return false;
}

Result Station::SendBundle(const Message& message, uint32 flags) {
    // Takes no lock itself: SendMessage calls it with the store lock held, which keeps m_endPoint
    // in place during the send.
    Buffer* bytes = message.GetBuffer();
    if (!m_endPoint || !bytes) return REPL_RESULT(ResultCode::Failure);
    return m_endPoint->Send(*bytes, flags & ReplicaProtocol::Reliable ? RUDPEndPoint::SendReliable : 0);
}

void Station::FlushBundle() {
    ScopedLock guard(CallContext::GetStoreLock());
    if (m_endPoint) m_bundle.Flush(*this);
}

// Returns whether fault processing had already begun: false for the first caller, true for later
// ones. Calls to the station are cancelled each time, before m_lock is taken.
bool Station::BeginFaultProcessing(ReplicaProtocol& protocol) {
    ROHandle handle = GetHandle();
    if (handle.GetObjectID() == 0) {
        REPL_SIGNAL(ResultCode::InvalidOperation);
        handle = ROHandle();
    }
    protocol.GetCallRegister().CancelCallsToStation(handle);
    ScopedLock guard(m_lock);
    const bool already = m_faultStarted;
    m_faultStarted = true;
    return already;
}

bool Station::IsFaultProcessingStarted() const {
    ScopedLock guard(m_lock);
    return m_faultStarted;
}

void Station::SetLocalIdentificationToken(ReplicaProtocol& protocol, const WChar* token) {
    // The token goes into the session context's local identification, not into this object's
    // m_token.
    protocol.GetSessionContext().GetLocalIdentification().token = token ? token : u"";
}

// Reading clears the signal, so once taken it stays down until ReadDataSet raises it again.
bool Station::TakeFaultSignal() {
    const bool signal = m_faultSignal;
    m_faultSignal = false;
    return signal;
}

// A participating station takes every object, a joining one just the well-known ones and those
// marked for joining stations; in any other state it takes none.
bool Station::AcceptsObject(const ReplicatedObject& object) const {
    if (m_state == StationState::Participating) return true;
    if (m_state == StationState::JoiningSession)
        return WellKnownHandle::IsWellKnown(object.GetHandle()) || object.DuplicateToJoiningStations();
    return false;
}

void Station::AdmitOperation(Operation& operation) {
    if (!IsLeaving()) return;
    // A leaving station gets no new objects and joins no more duplication sets, but removals are
    // let through so that it can still be emptied. The cast in the next line rests on the type
    // test before it.
    if (operation.GetType() == OperationType::AddToStore) operation.Cancel();
    if (operation.GetType() == OperationType::ChangeDupSet && static_cast<ChangeDupSet&>(operation).IsAdd()) operation.Cancel();
}

void Station::UpdateConnectionInfo() {
    StationURLList urls;
    if (Network* network = Network::GetCurrent()) network->GetStationURLs(urls);
    // A public address goes first, whatever the list's order.
    if (!urls.empty() && urls.front().IsTypeFlag2Set()) SetURL(0, urls.front().GetURL());
    // An address already put in slot 0 is found by AddURL and not stored again; older addresses in
    // the other slots stay.
    for (const StationURL& url : urls) AddURL(url.GetURL());
    m_machineUID = Platform::GetMachineUID();
}

void Station::OperationCompleted(Operation& operation) {
    if (operation.GetType() == OperationType::ChangeMasterStation) {
        // This station's own object back in its hands: the others learn how to reach it again.
        auto& change = static_cast<ChangeMasterStationOperation&>(operation);
        ReplicaProtocol& protocol = change.GetProtocol();
        // Both tests are needed: the new master must be this station, and the object must be this
        // station's own, not one it took over from another.
        if (change.GetNewMaster() == protocol.GetLocalStation() && IsLocal(protocol.GetLocalStation())) {
            UpdateConnectionInfo();
            for (uint8 id = ConnectionInfo; id <= StateDataSet; ++id) protocol.UpdateDataSet(*this, id);
        }
        return;
    }
    if (operation.GetType() == OperationType::RemoveFromStore) {
        if (ROCore* core = ROCore::GetCurrent())
            if (ReplicaProtocol* protocol = core->GetProtocol()) RemovedFromStore(*protocol);
        return;
    }
    if (operation.GetType() != OperationType::FaultRecovery) return;
    // The new master of a faulty station's object ends it for everyone.
    ReplicaProtocol& protocol = static_cast<FaultRecoveryOperation&>(operation).GetProtocol();
    // Only the object's new master goes on, so the end is announced by one station.
    if (!IsADuplicationMaster(protocol.GetLocalStation())) return;
    // The state is sent before the deletion, so that replicas can raise their fault signal while
    // the object still exists.
    m_state = StationState::LeavingOnFault;
    protocol.UpdateDataSet(*this, StateDataSet);
    protocol.DeleteObject(*this);
}

void Station::RemovedFromStore(ReplicaProtocol& protocol) {
    // SetState does not check the order of states, so a station that is already leaving is passed
    // over here.
    if ((GetFlags() & AwaitingState) && !IsLeaving()) SetState(protocol, StationState::Leaving);
    const ROHandle local = protocol.GetLocalStation();
    LeaveSession* leave = nullptr;
    if (IsADuplicationMaster(local)) {
        leave = new LeaveSession(local, GetHandle());
        // The trace event spans the disconnection, hence Begin before it and End after; only the
        // object's master raises it.
        leave->RaiseEvent(TraceableObject::Begin);
    }
    if (!(GetHandle() == local)) protocol.GetStationManager().DisconnectStation(GetHandle());
    if (leave) {
        leave->RaiseEvent(TraceableObject::End);
        delete leave;
    }
}

void Station::WriteDataSet(uint8 dataSetID, Message& message) const {
    switch (dataSetID) {
    case ConnectionInfo:
        // All slots are written, null ones too, since ReadDataSet reads a fixed number of them.
        for (const String& url : m_urls) message.AddString(url);
        message.AddUInt32(m_inputBandwidth).AddUInt32(m_inputLatency).AddUInt32(m_outputBandwidth).AddUInt32(m_outputLatency);
        break;
    case Identification: GetIdentification().Write(message); break;
    case Info: message.AddUInt32(m_observer).AddUInt32(m_machineUID); break;
    case StateDataSet: message.AddUInt16(m_state); break;
    default: break;
    }
}

bool Station::ReadDataSet(uint8 dataSetID, Message& message, bool update) {
    switch (dataSetID) {
    case ConnectionInfo: {
        // Everything is read into locals first, so a short message changes nothing.
        String urls[URLCount];
        uint32 numbers[4] = {};
        for (String& url : urls)
            if (!ReadText(message, url)) return false;
        for (uint32& n : numbers)
            if (!message.ExtractUInt32(n)) return false;
        for (uint32 i = 0; i < URLCount; ++i) m_urls[i] = urls[i];
        m_inputBandwidth = numbers[0];
        m_inputLatency = numbers[1];
        m_outputBandwidth = numbers[2];
        m_outputLatency = numbers[3];
        return true;
    }
    case Identification: {
        StationIdentification identification = GetIdentification();
        if (!identification.Read(message)) return false;
        SetIdentification(identification);
        return true;
    }
    case Info: {
        uint32 observer = 0, machine = 0;
        if (!message.ExtractUInt32(observer) || !message.ExtractUInt32(machine)) return false;
        m_observer = observer;
        m_machineUID = machine;
        return true;
    }
    case StateDataSet: {
        // A refused state still returns true below: the message was well formed, and false would
        // report a read failure.
        uint16 state = 0;
        if (!message.ExtractUInt16(state)) return false;
        // A late or out-of-order state never undoes a later one.
        if (StationState::IsAcceptedChange(m_state, state)) m_state = state;
        // The signal needs the station to be in LeavingOnFault now. An update raises it even if it
        // carries a stale Participating, which was refused above; full content raises it only if
        // it names LeavingOnFault itself.
        if (m_state == StationState::LeavingOnFault && (update || state == StationState::LeavingOnFault)) m_faultSignal = true;
        return true;
    }
    default: return false;
    }
}

}  // namespace Replication
