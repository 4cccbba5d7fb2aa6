// Hosting, finding and joining sessions, the session record of the current
// description, and the host's say on every station asking to join.
#include "netbridge/Bridge/UnZanthe.h"

#include "BridgeGlobals.h"
#include "netbridge/Bridge/NetBridgeHost.h"
#include "netbridge/Bridge/SessionPlayers.h"
#include "replication/Core/CallContext.h"
#include "replication/Core/SystemError.h"
#include "replication/Replica/JoinSessionOperation.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ProductFacade.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/Session.h"
#include "replication/Replica/SessionContext.h"
#include "replication/Replica/Station.h"
#include "replication/Transport/StationURL.h"

#include <cstring>

namespace GameNet {

using namespace Replication;

namespace {

// Hands the finished call to CompletePendingCall, which decides by the call's identity and kind
// what to do with it.
class PendingCallDone : public CallContextCallback {
public:
    void Call(CallContext* context) override { CompletePendingCall(context); }
};

// A new pending call of the kind in place of the last one.
CallContext* NewPendingCall(int32 kind) {
    // Releases the bridge's hold on the previous call before replacing it. A late completion of
    // that call no longer matches g.pending and is ignored. The kind is stored beside the call,
    // since the completion has only the call to go by.
    BridgeGlobals& g = Bridge();
    if (g.pending) g.pending->Release();
    g.pending = new CallContext;
    g.pendingKind = kind;
    g.pending->AddCompletionCallback(new PendingCallDone);
    return g.pending;
}

void CompleteSearch() {
    BridgeGlobals& g = Bridge();
    // Has to come before the lock below: ClearFoundSessions takes listsLock itself, and a
    // std::mutex must not be locked twice by one thread. It also sets the state to Idle, so
    // SearchFinished is set last.
    UnZanthe::ClearFoundSessions();
    {
        std::lock_guard<std::mutex> hold(g.listsLock);
        for (const SessionDescription& d : g.discovery) {
            auto record = std::make_unique<FNetSessionInfo>();
            record->Reset();
            ReadSessionDescription(d, *record);
            g.found.push_back(std::move(record));
        }
    }
    g.state.Set(NetBridgeState::SearchFinished, true);
}

// Joined is set whether or not the station got into a session, so it marks the end of the attempt.
// The slot, the host flag and the lost mark change only when it is in one. Clearing endRequested
// lets SyncSimWaitStep run again.
void CompleteJoin() {
    BridgeGlobals& g = Bridge();
    if (UnZanthe::IsInSession()) {
        g.publishPending = true;
        UnZanthe::SetSessionLost(false);
        if (g.engine) g.engine->SetLocalPlayerSlot(2);
        UnZanthe::SetHost(false, true);
        g.endRequested = 0;
    }
    g.state.Set(NetBridgeState::Joined, true);
}

// Equal texts, without leaving early on the first difference.
void CopyPassword(WChar (&to)[16], const char16_t* from) {
    // Copies at most 15 characters and always ends with a zero, so a text of 20 keeps its first
    // 15. A null source gives an empty password.
    uint32 i = 0;
    for (; from && from[i] && i + 1 < 16; ++i) to[i] = from[i];
    to[i] = 0;
}

// Runs over the longer length and gathers every difference, so the work doesn't depend on where
// the texts first differ. "abd" against "abc" gathers 7; "ab" against "abc" starts at 1 because
// the lengths differ. Null counts as an empty text.
bool SameText(const WChar* a, const char16_t* b) {
    const std::size_t na = a ? std::char_traits<char16_t>::length(a) : 0;
    const std::size_t nb = b ? std::char_traits<char16_t>::length(b) : 0;
    const std::size_t n = na > nb ? na : nb;
    uint32 difference = na != nb;
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t x = i < na ? a[i] : 0, y = i < nb ? b[i] : 0;
        difference |= static_cast<uint32>(x ^ y);
    }
    return difference == 0;
}

// Every path ends in one Accept or Deny. Stations that are leaving don't take up a place: with
// MaxPlayers 2, one station present lets the request go on and two deny it. A session without a
// password then accepts at once.
void DecideJoin(JoinSessionOperation& operation, void*) {
    ReplicaProtocol* protocol = BridgeProtocol();
    if (!protocol) return operation.Deny();
    uint32 stations = 0;
    for (const Station* s : Station::All(protocol->GetStore()))
        if (s->GetState() != StationState::Leaving) ++stations;
    FNetSessionInfo record;
    // On the master this also fills in the password, which the description itself doesn't carry.
    UnZanthe::GetSessionInfo(record);
    if (static_cast<int32>(stations) >= record.MaxPlayers) return operation.Deny();
    if (!record.Password[0]) return operation.Accept();
    const bool same = SameText(operation.GetIdentification().token.CStr(), record.Password);
    // The token is dropped as soon as it has been compared, whichever way the answer goes, so it
    // can't be read after this.
    operation.ForgetToken();
    if (!same) return operation.Deny();
    if (record.NumPlayers < 0) record.NumPlayers = 0;
    UnZanthe::UpdateSessionDescription(record);
    operation.Accept();
}

}  // namespace

void InstallJoinHook() {
    if (ReplicaProtocol* protocol = BridgeProtocol()) protocol->GetSessionContext().SetJoinHook(&DecideJoin, nullptr);
}

void CompletePendingCall(CallContext* call) {
    BridgeGlobals& g = Bridge();
    // Only the latest call counts; one that was replaced in the meantime does nothing here.
    if (call != g.pending) return;
    if (g.pendingKind == PendingSearch) CompleteSearch();
    else if (g.pendingKind == PendingJoin) CompleteJoin();
}

bool UnZanthe::FindSessions() {
    BridgeGlobals& g = Bridge();
    ReplicaProtocol* protocol = BridgeProtocol();
    // Refusing while busy keeps a new search from replacing the pending call of a search or join
    // under way.
    if (!protocol || g.state.IsBusy()) return false;
    CallContext* call = NewPendingCall(PendingSearch);
    bool started = false;
    {
        std::lock_guard<std::mutex> hold(g.listsLock);
        g.discovery.clear();
    }
    // Set before the search starts, so that a completion arriving at once isn't overwritten by
    // Searching.
    g.state.Set(NetBridgeState::Searching, false);
    if (SessionDiscoveryTable* table = g.facade->GetDiscoveryTable())
        started = Session::FindSessions(*protocol, *table, *call, g.discovery, true, SearchTimeoutMs);
    // No completion will come for a search that didn't start, so the finished state is set here
    // and the caller still gets false.
    if (!started) {
        SystemError::GetLastError();
        ClearFoundSessions();
        g.state.Set(NetBridgeState::SearchFinished, true);
    }
    return started;
}

// Appends to the list without emptying it. The pointers stay owned by g.found and the lock covers
// only the copying, so they are valid until ClearFoundSessions, which also runs when a search
// completes or fails to start.
int32 UnZanthe::GetFoundSessions(std::vector<const FNetSessionInfo*>& out) {
    BridgeGlobals& g = Bridge();
    std::lock_guard<std::mutex> hold(g.listsLock);
    for (const auto& record : g.found) out.push_back(record.get());
    return 1;
}

// The lock is let go before the state changes. The state ends up Idle, so a caller wanting another
// one has to set it afterwards.
int32 UnZanthe::ClearFoundSessions() {
    BridgeGlobals& g = Bridge();
    {
        std::lock_guard<std::mutex> hold(g.listsLock);
        g.found.clear();
    }
    g.state.Set(NetBridgeState::Idle, false);
    g.state.DropDeferred();
    return 1;
}

bool UnZanthe::HostSession(const FNetSessionInfo& record) {
    BridgeGlobals& g = Bridge();
    ReplicaProtocol* protocol = BridgeProtocol();
    if (!protocol || g.state.IsBusy()) return false;
    // Stored here directly because UpdateSessionDescription takes over only a password that isn't
    // empty. Without this line, hosting an open session would keep the password of the one before.
    g.sessionPassword = record.Password;
    // The description is written before the session is created, so the new session starts out with
    // it.
    if (!UpdateSessionDescription(record)) return false;
    const bool created = Session::CreateSession(*protocol, record.Name, true);
    SetSessionLost(false);
    if (g.engine) g.engine->SetLocalPlayerSlot(1);
    SetHost(true, true);
    g.endRequested = 0;
    if (created) {
        SetReady(false, true);
        g.publishPending = true;
        g.hostSetUpDone = true;
    } else {
        SystemError::GetLastError();
    }
    return created;
}

// Returns only whether the attempt started; its outcome arrives through CompletePendingCall. The
// record must match the current online mode.
bool UnZanthe::JoinSessionAsync(const FNetSessionInfo& record) {
    BridgeGlobals& g = Bridge();
    g.hostSetUpDone = false;
    ReplicaProtocol* protocol = BridgeProtocol();
    if (!protocol || record.Online != g.online || g.state.IsBusy()) return false;
    CallContext* call = NewPendingCall(PendingJoin);
    StationURL url(u"rudp:/");
    url.SetParamValue(u"address", record.Address);
    url.SetPort(static_cast<uint16>(record.Port));
    g.state.Set(NetBridgeState::Joining, false);
    // This is the text the host's DecideJoin compares with its password.
    protocol->GetSessionContext().GetLocalIdentification().token = String(g.joinPassword.c_str());
    StationURLList urls;
    urls.push_back(url);
    const bool started = Session::JoinSession(*protocol, call, urls);
    if (started) {
        // The reset also drops the chosen session's code, so it has to come before the new record
        // is stored.
        if (g.engine && g.engine->IsMenuLevel()) ResetSessionInfo();
        g.sessionRecord = record;
        g.sessionRecordSet = true;
    } else {
        SystemError::GetLastError();
    }
    return started;
}

// Null clears the password. The text is kept in the globals as well, so it can be set before a
// protocol exists; JoinSessionAsync copies it into the identification again.
int32 UnZanthe::SetJoinPassword(const char16_t* text) {
    Bridge().joinPassword = text ? text : u"";
    if (ReplicaProtocol* protocol = BridgeProtocol())
        protocol->GetSessionContext().GetLocalIdentification().token = String(Bridge().joinPassword.c_str());
    return 1;
}

int32 UnZanthe::IsOnline() { return Bridge().online; }

void UnZanthe::SetOnlineMode(int32 online) { Bridge().online = online; }

bool UnZanthe::IsSessionLost() {
    BridgeGlobals& g = Bridge();
    std::lock_guard<std::mutex> hold(g.sessionLostLock);
    // The mark counts only once sessionLostLockMade is set, though SetSessionLost stores it
    // regardless.
    return g.sessionLostLockMade && g.sessionLost != 0;
}

void UnZanthe::SetSessionLost(bool lost) {
    BridgeGlobals& g = Bridge();
    std::lock_guard<std::mutex> hold(g.sessionLostLock);
    g.sessionLost = lost ? 1 : 0;
}

bool UnZanthe::GetSessionInfo(FNetSessionInfo& record) {
    BridgeGlobals& g = Bridge();
    ReplicaProtocol* protocol = BridgeProtocol();
    if (!protocol) return false;
    DescriptionHold hold;
    ReadSessionDescription(protocol->GetSessionContext().GetCurrentDescription(), record);
    // Only the master gets the password back, from its own copy, as the description is written
    // without one.
    if (IsSessionMaster()) CopyPassword(record.Password, g.sessionPassword.c_str());
    return true;
}

// Works on a copy, so the caller's record keeps its password. A password that isn't empty moves
// into the globals, an empty one leaves the stored one in place, and the published copy is always
// blanked before it is written and committed.
bool UnZanthe::UpdateSessionDescription(const FNetSessionInfo& record) {
    BridgeGlobals& g = Bridge();
    ReplicaProtocol* protocol = BridgeProtocol();
    if (!protocol) return false;
    DescriptionHold hold;
    SessionDescription& description = protocol->GetSessionContext().GetCurrentDescription();
    FNetSessionInfo published = record;
    if (published.Password[0]) g.sessionPassword = published.Password;
    published.Password[0] = 0;
    WriteSessionDescription(published, description);
    description.Commit();
    return true;
}

bool UnZanthe::IsSessionInfoSet() { return Bridge().sessionRecordSet; }
const FNetSessionInfo& UnZanthe::GetSessionInfoRecord() { return Bridge().sessionRecord; }

void UnZanthe::ResetSessionInfo() {
    Bridge().sessionRecord.Reset();
    Bridge().sessionRecordSet = false;
    Bridge().chosenSessionCode = 0;
}

void UnZanthe::SetChosenSession(const FNetSessionInfo& record, int32 code) {
    Bridge().sessionRecord = record;
    Bridge().sessionRecordSet = true;
    Bridge().chosenSessionCode = code;
}

// The code counts only while a record is set, and 0 stands for none.
int32 UnZanthe::GetChosenSessionCode() { return Bridge().sessionRecordSet ? Bridge().chosenSessionCode : 0; }

}  // namespace GameNet
