/*
 * Holds the replicated session object: its class registration, its four data sets, its two remote
 * methods and the static entry points that create, find or join a session. State changes on the
 * session's master go out as data set updates, and a station that receives them copies the values
 * into the protocol's SessionContext through StateArrived. Remote calls are built by the Prepare
 * functions, dispatched on the master by SessionClass::CallMethod and read back by
 * ExtractCallResult. Creating a session follows a strict order: session object, created callbacks,
 * local station, ID generators, then the published description. Most changes to session state are
 * made under the store lock.
 */
#include "replication/Replica/Session.h"

#include "replication/Core/CallContext.h"
#include "replication/Core/Message.h"
#include "replication/Core/Platform.h"
#include "replication/Core/Core.h"
#include "replication/Core/SystemComponents.h"
#include "replication/Core/SystemError.h"
#include "replication/Replica/DataSet.h"
#include "replication/Replica/CallMethod.h"
#include "replication/Replica/IDGenerator.h"
#include "replication/Replica/JobJoinSession.h"
#include "replication/Core/Scheduler.h"
#include "replication/Replica/MasterChange.h"
#include "replication/Replica/MethodIDGenerator.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ROCallContext.h"
#include "replication/Replica/ROCore.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/SessionContext.h"
#include "replication/Replica/SessionDescription.h"
#include "replication/Replica/SessionDiscovery.h"
#include "replication/Replica/Station.h"
#include "replication/Replica/VersionInfo.h"
#include "replication/Replica/WellKnownHandle.h"

#include <string>

namespace Replication {

namespace {

// A text of fixed room on the wire: a count of 0 leaves it as it was, a
// longer one is cut to the room.
bool ReadText(Message& message, String& out, uint32 capacity) {
    // Starts as null so that a text the message leaves unset can be told from one it delivers; in
    // the first case out keeps its value.
    String text(static_cast<const WChar*>(nullptr));
    if (!message.ExtractString(text)) return false;
    // The same bound as in Cut, so a text read from the wire is never longer than one packed
    // locally: a capacity of 64 keeps at most 63 characters.
    if (!text.IsNull()) out = text.Left(capacity - 1);
    return true;
}

// A null text becomes an empty one, so callers may pass an optional name straight through.
String Cut(const WChar* text, uint32 capacity) { return String(text ? text : u"").Left(capacity - 1); }

}  // namespace

// ---- the class --------------------------------------------------------------

uint16 Session::RetrieveURLsID() { return MethodIDGenerator::GenerateID(u"RetrieveURLs"); }
// The ID is generated from the name, and both the class constructor and the Prepare function take
// it from here. The ID a caller sends therefore equals the one CallMethod compares with.
uint16 Session::SynchronizeTerminationID() { return MethodIDGenerator::GenerateID(u"SynchronizeTermination"); }

namespace {
// Forwards the reading and writing of a data set to the session itself. The casts hold because
// SessionClass registers this protocol for its own data sets, whose objects come from
// SessionClass::CreateDO.
class SessionDataProtocol : public DataSetUpdateProtocol {
public:
    void WriteMembers(const ReplicatedObject& object, uint8 dataSetID, uint64, Message& message, bool) const override {
        static_cast<const Session&>(object).WriteDataSet(dataSetID, message);
    }
    bool ReadMembers(ReplicatedObject& object, uint8 dataSetID, Message& message, bool) const override {
        return static_cast<Session&>(object).ReadDataSet(dataSetID, message);
    }
};
}  // namespace

SessionClass::SessionClass(const ROClass* base)
    : ROClass(u"Session", base), m_retrieveID(Session::RetrieveURLsID()), m_terminationID(Session::SynchronizeTerminationID()) {
    // Both ends are included, so the data set IDs from DiscoveryDescription to UserDefinedState
    // must stay contiguous. An ID added outside that range would get no update protocol here.
    for (uint8 id = Session::DiscoveryDescription; id <= Session::UserDefinedState; ++id)
        RegisterDataSet(id)->SetUpdateProtocol(new SessionDataProtocol);
}

ReplicatedObject* SessionClass::CreateDO(ROHandle handle) const { return new Session(handle); }

// Runs one of the two methods on the session. Both carry a single station handle as their
// parameter, which is why it is extracted once, before the methods part. False means the target,
// the method or the parameter did not fit, and nothing was added to the response.
bool SessionClass::CallMethod(Replication::CallMethod& call) const {
    auto* session = static_cast<Session*>(call.GetTarget());
    uint32 station = 0;
    if (!session || (call.GetMethodID() != m_retrieveID && call.GetMethodID() != m_terminationID) ||
        !call.GetParameters().ExtractUInt32(station))
        return false;
    Message* response = call.GetResponseMessage();
    // Here the handle from the parameters is used, since a station may ask for the URLs of another
    // one.
    if (call.GetMethodID() == m_retrieveID) session->RetrieveURLs(call.GetProtocol(), ROHandle(station), *response);
    // A station asks to leave for itself only: the handle it names is not
    // taken, or one station could hold up or let go of another.
    else response->AddBool(session->SynchronizeTermination(call.GetProtocol(), call.GetOrigin()));
    return true;
}

// Both methods need the master. For termination this is essential: the lists of granted and former
// stations are members that no data set carries, so a replica could not decide.
uint32 SessionClass::GetMethodRoleFlags(uint16 methodID) const {
    return methodID == m_retrieveID || methodID == m_terminationID ? CallMethod::MasterRequired : 0;
}

// Reads an answer in the layout the master wrote it: one bool for termination, a count followed by
// strings for the URLs. Return slot 0 is the buffer that PrepareStationCall added, and its type
// must match the method, because it is reached through an untyped pointer.
bool SessionClass::ExtractCallResult(RMCContext& context, Message& response) const {
    if (context.GetMethodID() == m_terminationID) {
        bool granted = false;
        if (!response.ExtractBool(granted)) return false;
        if (context.HasReturnValue(0)) *static_cast<bool*>(context.GetReturnBuffer(0)) = granted;
        return true;
    }
    if (context.GetMethodID() != m_retrieveID) return false;
    uint32 count = 0;
    // Every URL takes at least its two-byte count: a larger count than the
    // bytes left can hold is no answer.
    if (!response.ExtractUInt32(count) || count > response.GetRemaining() / 2) return false;
    // Collected in a local list and copied out only when every string was read, so a message that
    // ends early leaves the caller's list as it was.
    StationURLList urls;
    for (uint32 i = 0; i < count; ++i) {
        String text(u"");
        if (!response.ExtractString(text)) return false;
        urls.emplace_back(text);
    }
    if (context.HasReturnValue(0)) *static_cast<StationURLList*>(context.GetReturnBuffer(0)) = urls;
    return true;
}

// ---- the object --------------------------------------------------------------

Session::Session(ROHandle handle)
    : ReplicatedObject(handle), m_attributesText(u""), m_secondText(u""), m_discoveryMethod(u""), m_rootMulticastGroup(0),
      m_name(u""), m_sessionID(0), m_state(0), m_userDefinedState(0) {}

Session::~Session() { m_terminating.clear(); }

uint32 Session::GetClassID() { return CoreClasses::SessionClassID; }

ROHandle Session::GetWellKnownHandle() { return CoreClasses::SessionHandle().GetHandle(); }

Session* Session::GetInstance(const ObjectStore& store) {
    const ROHandle handle = GetWellKnownHandle();
    // Without a handle value there is nothing to look up, and callers see this the same way as a
    // session that is not in the store.
    if (handle.GetValue() == 0) return nullptr;
    // Contains and Find share one hold of the lock, so that the answer of the first still stands
    // when the second runs.
    ScopedLock guard(CallContext::GetStoreLock());
    return store.Contains(handle) ? static_cast<Session*>(store.Find(handle)) : nullptr;
}

// Gives NoRole when the store has no session, which is how FindSessions knows that this station is
// free to search and AcceptsJoins that it has nothing to offer.
uint8 Session::GetLocalRole(const ObjectStore& store) {
    const Session* session = GetInstance(store);
    if (!session) return NoRole;
    return session->IsADuplicationMaster(store.GetLocalStation()) ? MasterRole : ReplicaRole;
}

uint8 Session::GetLastSessionState(ReplicaProtocol& protocol) { return protocol.GetSessionContext().GetLastSessionState(); }

void Session::SetJoinApprovalHook(ReplicaProtocol& protocol, JoinSessionOperation::Hook hook, void* context) {
    protocol.GetSessionContext().SetJoinHook(hook, context);
}

void Session::RunJoinApprovalHook(ReplicaProtocol& protocol, JoinSessionOperation& operation) {
    SessionContext& context = protocol.GetSessionContext();
    if (JoinSessionOperation::Hook hook = context.GetJoinHook()) hook(operation, context.GetJoinHookContext());
    // A decision left open counts as consent: with no hook installed, or a hook that decides
    // nothing, the join is accepted. A hook must therefore refuse explicitly.
    if (operation.GetDecision() == JoinSessionOperation::Pending) operation.Accept();
}

// Each step may be missing, so a null result means that there is no group to work with, as
// MakeSessionObjects expects.
SystemComponentGroup* Session::GetSessionComponentGroup() {
    Core* core = Core::GetCurrent();
    SystemComponents* components = core ? core->GetSystemComponents() : nullptr;
    return components ? components->GetGroupSlot(ROCore::SessionGroupSlot) : nullptr;
}

bool Session::AcceptsJoins(ReplicaProtocol& protocol) {
    // The guard stays in place until the function returns, so the role is read while the join
    // processing component is still held in use.
    SystemComponent::UseGuard use(&protocol.GetJoinProcessing());
    return use.InUse() && GetLocalRole(protocol.GetStore()) == MasterRole;
}

// Sets the state on whichever station calls it, but sends it only from the master. A false result
// means that no update went out, not that the state stayed the same: on a replica the member and
// the context have already changed.
bool Session::SetSessionState(ReplicaProtocol& protocol, uint8 state) {
    ScopedLock guard(CallContext::GetStoreLock());
    m_state = state;
    protocol.GetSessionContext().SetLastSessionState(state);
    if (!IsADuplicationMaster(protocol.GetLocalStation())) return false;
    protocol.UpdateDataSet(*this, StateDataSet);
    return true;
}

// Fills the context's description from this object and the version data. The session itself does
// not change; PublishDescription is the step that carries a description back into the object and
// out to the replicas.
void Session::UpdateDescription(ReplicaProtocol& protocol) const {
    SessionDescription& description = protocol.GetSessionContext().GetCurrentDescription();
    description.SetApplicationName(VersionInfo::GetApplicationName());
    description.SetLayerVersion(VersionInfo::VersionWord, VersionInfo::BuildWord);
    description.SetSessionName(m_name.Text());
    description.sessionID = m_sessionID;
    // A station that is not in the store yet leaves the URL as it was, so during creation this has
    // to run after CreateLocalStation.
    if (const Station* local = Station::Find(protocol.GetStore(), protocol.GetLocalStation()))
        description.SetStationURL(local->GetURL(0));
}

// Copies the three texts of the DiscoveryDescription data set, cut to the room they have on the
// wire. Name and session ID are not touched, since they belong to the Info set.
void Session::PackDescription(const SessionDescription& description) {
    m_attributesText = description.GetAttributesText().Left(AttributesCapacity - 1);
    m_secondText = Cut(description.GetSecondText().Text(), TextCapacity);
    m_discoveryMethod = Cut(description.GetDiscoveryMethod().Text(), TextCapacity);
}

// The reverse of PackDescription, for the same three texts. Name and session ID reach the
// description through UpdateDescription instead.
void Session::UnpackDescription(SessionDescription& description) const {
    description.SetAttributesText(m_attributesText.Text());
    description.SetDiscoveryMethod(m_discoveryMethod.Text());
    description.SetSecondText(m_secondText.Text());
}

bool Session::PublishDescription(ReplicaProtocol& protocol) {
    ScopedLock guard(CallContext::GetStoreLock());
    const SessionDescription& description = protocol.GetSessionContext().GetCurrentDescription();
    // The ID flows from the description into the object here. The description must hold the right
    // ID beforehand, or this line replaces the session's own with a stale one; MakeSessionObjects
    // calls UpdateDescription first for that reason.
    m_sessionID = description.sessionID;
    PackDescription(description);
    if (!IsADuplicationMaster(protocol.GetLocalStation())) return false;
    protocol.UpdateDataSet(*this, DiscoveryDescription);
    return true;
}

// Brings the context in line with replicated members that have just been read. An ID of 0 stands
// for the whole object, any other for a single data set, so only the parts that arrived are
// copied.
void Session::StateArrived(ReplicaProtocol& protocol, uint8 dataSetID) {
    SessionContext& context = protocol.GetSessionContext();
    if (dataSetID == 0 || dataSetID == DiscoveryDescription) UnpackDescription(context.GetCurrentDescription());
    if (dataSetID == 0 || dataSetID == StateDataSet) context.SetLastSessionState(m_state);
    if (dataSetID != 0) return;
    // The session entered this station's store as a replica.
    context.SetAdvertising(false);
    // Comes after the unpacking and only for a whole object, when name and session ID have arrived
    // as well and can complete the description.
    UpdateDescription(protocol);
}

// Runs while the change of master is only beginning, so GetMasterStation still names the station
// being replaced. That is the last chance to note whether it was leaving, which
// SynchronizeTermination needs later.
void Session::OperationBegin(Operation& operation) {
    if (operation.GetType() != OperationType::ChangeMasterStation) return;
    auto& change = static_cast<ChangeMasterStationOperation&>(operation);
    ReplicaProtocol& protocol = change.GetProtocol();
    const ROHandle local = protocol.GetLocalStation();
    if (!(change.GetOldMaster() == local) && !(change.GetNewMaster() == local)) return;
    // A station that is already master has no predecessor to wait for.
    if (IsADuplicationMaster(local)) return;
    // A master that was leaving: it must be gone before the store clearing
    // of another may go on.
    const Station* master = Station::Find(protocol.GetStore(), GetMasterStation());
    // Kept as a handle, not a pointer, because the station object is expected to disappear.
    // SynchronizeTermination looks it up again and refuses requests as long as it is found.
    if (master && master->IsLeaving()) m_formerMaster = master->GetHandle();
}

// Once the move is done, the old and the new master both pass through here and advertising follows
// the actual role: it is switched on where this station is now master and off where it is not.
// Stations not involved in the move return early.
void Session::OperationCompleted(Operation& operation) {
    MasterMove move;
    if (!ReadMasterMove(operation, move)) return;
    ReplicaProtocol* protocol = move.protocol;
    const ROHandle oldMaster = move.oldMaster, newMaster = move.newMaster;
    const ROHandle local = protocol->GetLocalStation();
    if (!(oldMaster == local) && !(newMaster == local)) return;
    SessionContext& context = protocol->GetSessionContext();
    const bool master = IsADuplicationMaster(local);
    context.SetAdvertising(master);
    if (master) UpdateDescription(*protocol);
}

// Writes the members of one data set. Order and capacities form the wire layout and must be
// changed together with ReadDataSet. An unknown ID writes nothing, whereas reading one fails.
void Session::WriteDataSet(uint8 dataSetID, Message& message) const {
    switch (dataSetID) {
    case DiscoveryDescription:
        message.AddCString(m_attributesText.Text(), AttributesCapacity);
        message.AddCString(m_secondText.Text(), TextCapacity);
        message.AddCString(m_discoveryMethod.Text(), TextCapacity);
        break;
    case Info:
        message.AddUInt32(m_rootMulticastGroup);
        message.AddCString(m_name.Text(), TextCapacity);
        message.AddUInt32(m_sessionID);
        break;
    case StateDataSet: message.AddByte(m_state); break;
    case UserDefinedState: message.AddUInt32(m_userDefinedState); break;
    default: break;
    }
}

bool Session::ReadDataSet(uint8 dataSetID, Message& message) {
    // Every member is read before the object changes.
    switch (dataSetID) {
    case DiscoveryDescription: {
        // The locals start from the current values because ReadText leaves its output alone for a
        // count of 0; starting from empty texts would erase the member in that case.
        String attributes = m_attributesText, second = m_secondText, method = m_discoveryMethod;
        if (!ReadText(message, attributes, AttributesCapacity) || !ReadText(message, second, TextCapacity) ||
            !ReadText(message, method, TextCapacity))
            return false;
        m_attributesText = attributes;
        m_secondText = second;
        m_discoveryMethod = method;
        return true;
    }
    case Info: {
        uint32 group = 0, id = 0;
        String name = m_name;
        if (!message.ExtractUInt32(group) || !ReadText(message, name, TextCapacity) || !message.ExtractUInt32(id)) return false;
        m_rootMulticastGroup = group;
        m_name = name;
        m_sessionID = id;
        return true;
    }
    // With a single member there is nothing that could end up half updated, so the value is
    // extracted straight into place.
    case StateDataSet: return message.ExtractByte(m_state);
    case UserDefinedState: return message.ExtractUInt32(m_userDefinedState);
    default: return false;
    }
}

// ---- the remote methods ---------------------------------------------------------

void Session::RetrieveURLs(ReplicaProtocol& protocol, ROHandle station, Message& response) const {
    // A station that is not in the store is answered with a count of 0, which the caller reads as
    // an empty list and not as a failed call.
    const Station* target = Station::Find(protocol.GetStore(), station);
    if (!target) {
        response.AddUInt32(0);
        return;
    }
    // The count goes first and must equal the number of strings that follow, since
    // ExtractCallResult reads exactly that many.
    response.AddUInt32(Station::URLCount);
    for (uint32 i = 0; i < Station::URLCount; ++i) response.AddString(String(target->GetURL(i)));
}

// Decides on the master whether a station may leave now. Suppose master 1 has let 2 and 3 go: its
// own request is refused while either is still in the store. Once both are gone the list empties
// and 1 is granted, and from then on every request is refused until 1 has left too.
bool Session::SynchronizeTermination(ReplicaProtocol& protocol, ROHandle station) {
    ObjectStore& store = protocol.GetStore();
    const ROHandle local = protocol.GetLocalStation();
    // Refuses as well while the call register reports a call outstanding on this object, so no
    // leave is granted in the middle of one.
    if (!IsADuplicationMaster(local) || protocol.GetCallRegister().IsCallOutstanding(GetHandle(), ROHandle())) return false;
    if (m_formerMaster.GetValue() != 0) {
        if (Station::Find(store, m_formerMaster)) return false;
        // Cleared once the station is gone, so that the wait happens once and later requests skip
        // the lookup.
        m_formerMaster = ROHandle();
    }
    // After the master's own request was granted nobody else is let go, because the station that
    // keeps these lists is about to leave.
    if (m_grantedTerminator.GetValue() != 0) {
        if (Station::Find(store, m_grantedTerminator)) return false;
        m_grantedTerminator = ROHandle();
    }
    if (!(station == GetMasterStation())) {
        // A station that asks twice is listed twice. This does no harm to the count below, since
        // each entry is dropped when its station is no longer found.
        m_terminating.push_back(station.GetValue());
        return true;
    }
    // The session master goes last: every station let go before it must
    // have left first.
    for (auto it = m_terminating.begin(); it != m_terminating.end();) {
        if (Station::Find(store, ROHandle(*it))) return false;
        // Entries of departed stations are removed even if a later one still causes a refusal, so
        // the next request checks only what remains. Taking the iterator from erase keeps the loop
        // valid.
        it = m_terminating.erase(it);
    }
    m_grantedTerminator = station;
    return true;
}

namespace {
// Both methods go to the session master with a station handle.
RMCContext* PrepareStationCall(ReplicaProtocol& protocol, uint16 methodID, ROHandle station, void* out) {
    // The call is returned unsent, and the caller sends and releases it. The out buffer is filled
    // when the answer is read, so it has to outlive the call.
    auto* call = new RMCContext(protocol, Session::GetWellKnownHandle(), methodID);
    call->SetROFlags(ROCallContext::ToMaster);
    if (Message* parameters = call->InitCall()) parameters->AddUInt32(station.GetValue());
    call->AddReturnValue(out);
    return call;
}
}  // namespace

RMCContext* Session::PrepareRetrieveURLs(ReplicaProtocol& protocol, ROHandle station, StationURLList* out) {
    return PrepareStationCall(protocol, RetrieveURLsID(), station, out);
}

// The buffer must be a bool, because ExtractCallResult writes one for this method ID.
RMCContext* Session::PrepareSynchronizeTermination(ReplicaProtocol& protocol, ROHandle station, bool* granted) {
    return PrepareStationCall(protocol, SynchronizeTerminationID(), station, granted);
}

// ---- creating a session -----------------------------------------------------------

namespace {

// Creates and publishes the station object of the session's creator. Its identification, state and
// connection info are set before Publish, so it enters the store already filled in.
bool CreateLocalStation(ReplicaProtocol& protocol) {
    ObjectStore& store = protocol.GetStore();
    // The creator's station is the first of the session's stations.
    if (ROClass* stations = ROClassesTable::GetClass(Station::GetClassID())) stations->InitializeIDGenerator();
    Station* station = Station::Create(store, 0);
    if (!station) return false;
    // The token is taken out before the identification goes into an object that is published.
    station->SetIdentification(protocol.GetSessionContext().GetLocalIdentification().WithoutToken());
    station->SetStateQuietly(StationState::CreatingSession);
    station->UpdateConnectionInfo();
    if (!station->Publish(store)) {
        // The station did not get into the store, so the reference held here is the one to give
        // up.
        station->ReleaseMainReference();
        return false;
    }
    // Fills in a missing handle only; MakeSessionObjects has normally set one already.
    if (protocol.GetLocalStation().GetValue() == 0) protocol.SetLocalStation(station->GetHandle());
    return true;
}

}  // namespace

// Holds the store lock over the whole creation, so other users of that lock do not see a
// half-built session. If listening fails no object is made, and any failure stops the protocol,
// which is also what ends a partly finished creation.
bool Session::CreateSession(ReplicaProtocol& protocol, const WChar* name, bool listen) {
    ScopedLock guard(CallContext::GetStoreLock());
    if ((listen && !protocol.ListenOnWellKnownPort()) || !MakeSessionObjects(protocol, name)) {
        protocol.Stop();
        return false;
    }
    return true;
}

bool Session::MakeSessionObjects(ReplicaProtocol& protocol, const WChar* name) {
    ObjectStore& store = protocol.GetStore();
    SessionContext& context = protocol.GetSessionContext();
    // Set before the first object is published, because mastership is compared with this handle.
    // The station object that belongs to it follows later, in CreateLocalStation.
    protocol.SetLocalStation(Station::MakeHandle(1));
    auto* session = static_cast<Session*>(CoreClasses::SessionHandle().CreateAndPublish(store));
    if (!session) return false;
    session->m_name = Cut(name, TextCapacity);
    session->m_sessionID = Platform::Random(0xFFFFFFFFu);
    context.SetLastSessionState(session->m_state);
    // The station publishing the session is its master: its description is
    // the one that goes out.
    context.SetAdvertising(true);
    session->PackDescription(context.GetCurrentDescription());
    CoreClasses::RefereeHandle().CreateAndPublish(store);
    // Must run before the check below: callbacks create further well-known objects, as
    // SessionClock::SessionCreated does with the clock, and a registered handle with no object
    // would make the creation fail.
    context.RunSessionCreatedCallbacks(protocol);
    if (!WellKnownHandle::AllIn(store)) {
        REPL_SIGNAL(ROCodes::WellKnownNotInitialized);
        return false;
    }
    if (!CreateLocalStation(protocol) || !IDGenerator::CreateAll(protocol)) return false;
    Station* local = Station::Find(store, protocol.GetLocalStation());
    // The station becomes a participant only after the ID generators exist.
    if (!local || !local->SetState(protocol, StationState::Participating)) return false;
    // The order of these two calls matters: the first puts the new session ID into the
    // description, the second copies it back from there and sends the texts.
    session->UpdateDescription(protocol);
    session->PublishDescription(protocol);
    // Installed last, so the changes made during creation do not publish through it. It looks the
    // session up on each run instead of keeping a pointer, and does nothing once the session is
    // gone or has another master. The protocol is captured by reference and must outlive the
    // callback.
    context.GetCurrentDescription().SetChangeCallback([&protocol] {
        Session* current = Session::GetInstance(protocol.GetStore());
        if (current && current->IsADuplicationMaster(protocol.GetLocalStation())) current->PublishDescription(protocol);
    });
    if (SystemComponentGroup* group = GetSessionComponentGroup()) group->Initialize();
    return true;
}

// Sessions match when the application names are equal, a missing name counting as empty, and the
// upper 16 bits of the build words agree. Builds 0x00030001 and 0x00030009 both give 3 and match;
// 0x00040001 gives 4 and does not.
bool Session::IsCompatible(const SessionDescription& found) {
    const WChar* mine = VersionInfo::GetApplicationName();
    const WChar* theirs = found.GetApplicationName();
    const std::u16string a = mine ? mine : u"", b = theirs ? theirs : u"";
    return a == b && (found.GetLayerBuild() >> 16) == (VersionInfo::BuildWord >> 16);
}

bool Session::FindSessions(ReplicaProtocol& protocol, SessionDiscoveryTable& table, CallContext& call,
                           std::vector<SessionDescription>& results, bool compatibleOnly, uint32 timeoutMs) {
    // Searching is refused for a station that is in a session, whether as master or as replica.
    if (GetLocalRole(protocol.GetStore()) != NoRole) {
        REPL_SIGNAL(ROCodes::AlreadyInSession);
        return false;
    }
    return table.FindSessions(call, results, compatibleOnly ? &IsCompatible : nullptr, timeoutMs);
}

// Without a call context this blocks: it starts the join with a context of its own, waits and
// turns the outcome into a result. With one it only queues the job, so true means started, not
// joined, and the outcome arrives through the context.
bool Session::JoinSession(ReplicaProtocol& protocol, CallContext* call, const StationURLList& urls) {
    if (!call) {
        auto* local = new CallContext;
        if (!JoinSession(protocol, local, urls)) {
            local->Release();
            return false;
        }
        // The inner call has returned and given up its hold on the store lock by now, so this wait
        // does not keep that hold while the join job runs.
        local->Wait(0xFFFFFFFFu);
        // Read before the release, which may end the context's life.
        const uint32 code = local->GetOutcome().GetCode();
        local->Release();
        if (code == JobJoinSession::Denied) REPL_SIGNAL(ROCodes::JoinDenied);
        if (code == JobJoinSession::Failed) REPL_SIGNAL(ROCodes::JoinFailed);
        return code != JobJoinSession::Denied && code != JobJoinSession::Failed;
    }
    Scheduler* scheduler = Scheduler::GetCurrent();
    ScopedLock guard(CallContext::GetStoreLock());
    // A context that is still busy is left untouched, while a completed one is reset and used
    // again.
    if (call->GetState() == CallContext::CallInProgress) return false;
    if (call->IsComplete()) call->Reset();
    if (!call->Start()) return false;
    // A join needs an empty start: no well-known object in the store, no other join pending, and a
    // scheduler to run the job.
    if (WellKnownHandle::AnyIn(protocol.GetStore()) || protocol.GetPendingJoin() || !scheduler) {
        REPL_SIGNAL(ROCodes::InvalidWellKnownCreation);
        // Start has already put the context in progress, so it must be failed here or anyone
        // waiting on it would wait on.
        call->SetStateAndOutcome(CallContext::CallFailure, Result(ResultCode::Failure));
        return false;
    }
    scheduler->QueueJob(new JobJoinSession(protocol, urls, call), false);
    return true;
}

}  // namespace Replication
