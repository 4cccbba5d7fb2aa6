// The local player's information, bindings and chat set from the engine and
// the menus, the partner's read back, and the players arriving and leaving.
#include "netbridge/Bridge/UnZanthe.h"

#include "BridgeGlobals.h"
#include "netbridge/Bridge/LockStepPlay.h"
#include "netbridge/Bridge/NetBridgeHost.h"
#include "netbridge/Bridge/SessionPlayers.h"
#include "netbridge/Zanthe/BindingArray.h"
#include "netbridge/Zanthe/ChatMessageQueue.h"
#include "netbridge/Zanthe/PlayerInformation.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/Session.h"
#include "replication/Replica/Station.h"
#include "replication/Replica/SyncSim.h"

#include <algorithm>

namespace GameNet {

using namespace Replication;

namespace {

// Null before the session's players exist, so each caller has to check.
PlayerInformation* LocalPlayer() {
    SessionPlayers* players = Bridge().players.get();
    return players ? players->GetLocalPlayer() : nullptr;
}

// The menus hear of the change; the partners get it when this station
// masters the object (a replica has nothing to send).
bool PublishObject(ReplicatedObject* object) {
    // The changed flag is raised before the object is checked, so the menus hear of it even when
    // nothing can be published. TakeLocalInfoChanged reads and clears it.
    BridgeGlobals& g = Bridge();
    g.localInfoChanged = true;
    return object && g.players && g.players->Publish(*object);
}

// Runs the change on the local player's data in place. Without publish the result is 1 even if
// there is no local player to change; with publish it is 0 in that case, and otherwise tells
// whether the data was published.
template <typename Change>
int32 SetLocal(bool publish, Change change) {
    PlayerInformation* local = LocalPlayer();
    if (local) change(local->m_repData);
    if (!publish) return 1;
    return local ? PublishObject(local) : 0;
}

}  // namespace

int32 UnZanthe::SetPlayerName(const char16_t* text, bool publish) {
    if (!text) return 0;
    return SetLocal(publish, [&](PlayerReplicatedData& d) { d.m_szName = String(text); });
}
int32 UnZanthe::SetHasVoice(bool value, bool publish) {
    return SetLocal(publish, [&](PlayerReplicatedData& d) { d.m_bHasVoice = value; });
}
int32 UnZanthe::SetReady(bool value, bool publish) {
    return SetLocal(publish, [&](PlayerReplicatedData& d) { d.m_bReady = value; });
}
int32 UnZanthe::SetHost(bool value, bool publish) {
    return SetLocal(publish, [&](PlayerReplicatedData& d) { d.m_bHost = value; });
}
int32 UnZanthe::SetPlayerID(uint8 value, bool publish) {
    return SetLocal(publish, [&](PlayerReplicatedData& d) { d.m_byID = value; });
}
// With apply false the stored value stays as it is, yet the data is still published when asked
// for.
int32 UnZanthe::SetInvertLook(bool value, bool apply, bool publish) {
    return SetLocal(publish, [&](PlayerReplicatedData& d) {
        if (apply) d.m_bCtrlInvertLook = value;
    });
}
int32 UnZanthe::SetAimingSensitivity(uint8 value, bool publish) {
    return SetLocal(publish, [&](PlayerReplicatedData& d) { d.m_byCtrlAimingSensitivity = value; });
}
// On a station that isn't the session master this returns 0 and changes nothing, even without
// publish.
int32 UnZanthe::SetLaunchGame(bool value, bool publish) {
    if (!IsSessionMaster()) return 0;
    return SetLocal(publish, [&](PlayerReplicatedData& d) { d.m_bLaunchGame = value; });
}
int32 UnZanthe::SetLoadOut(const int32* entries, uint32 count, bool publish) {
    return SetLocal(publish, [&](PlayerReplicatedData& d) {
        // Extra entries are dropped, and a shorter list leaves the remaining slots as they were. A
        // null list changes no slot, but publishing still follows.
        const uint32 n = std::min(count, PlayerReplicatedData::LoadOutCount);
        for (uint32 i = 0; entries && i < n; ++i) d.m_arrLoadOut[i] = entries[i];
    });
}
int32 UnZanthe::SetViewportRes(int32 width, int32 height, bool publish) {
    return SetLocal(publish, [&](PlayerReplicatedData& d) {
        d.m_iViewportResX = width;
        d.m_iViewportResY = height;
    });
}
int32 UnZanthe::SetShaderPreCaching(int32 value, bool publish) {
    return SetLocal(publish, [&](PlayerReplicatedData& d) { d.m_iShaderPreCaching = value; });
}

// The master's ping is 0. Another station takes the round-trip time to the station whose handle
// matches the session's master, and -1 stands when the protocol, the session or that station isn't
// found. A null local player returns 0 before any of this.
int32 UnZanthe::UpdatePing(bool publish) {
    PlayerInformation* local = LocalPlayer();
    ReplicaProtocol* protocol = BridgeProtocol();
    if (!local) return 0;
    int32 ping = -1;
    if (IsSessionMaster()) ping = 0;
    else if (protocol)
        if (const Session* session = Session::GetInstance(protocol->GetStore()))
            for (const Station* s : Station::All(protocol->GetStore()))
                if (s->GetHandle() == session->GetMasterStation()) {
                    ping = s->GetRoundTripTime();
                    break;
                }
    local->m_repData.m_iPing = ping;
    return publish ? PublishObject(local) : 1;
}

// Without publish there is nothing to do, and that counts as success even with no local player.
bool UnZanthe::PublishLocalPlayerInfo(bool publish) {
    if (!publish) return true;
    PlayerInformation* local = LocalPlayer();
    return local && PublishObject(local);
}

// When this returns 0, info hasn't been touched.
int32 UnZanthe::GetLocalPlayerInfo(FNetPlayerInfo& info) {
    PlayerInformation* local = LocalPlayer();
    if (!local) return 0;
    CopyPlayerInfo(local, info);
    return 1;
}

int32 UnZanthe::GetRemotePlayerInfo(FNetPlayerInfo& info) {
    SessionPlayers* players = Bridge().players.get();
    return IsInSession() && players && players->GetRemotePlayerInfo(info) ? 1 : 0;
}

// Returns 1 even outside a session, where the list is left as the caller passed it, so the result
// doesn't tell whether players were found.
int32 UnZanthe::GetPlayerList(std::vector<FNetPlayerInfo>& list) {
    SessionPlayers* players = Bridge().players.get();
    if (IsInSession() && players) players->GetPlayerList(list);
    return 1;
}

// Outside a session the answer is 1, the local player alone. Inside, the number comes either from
// the session description, which the host keeps up to date as players arrive, or from counting the
// players present.
int32 UnZanthe::GetNumPlayers(bool fromDescription) {
    SessionPlayers* players = Bridge().players.get();
    if (!IsInSession() || !players) return 1;
    if (fromDescription) {
        FNetSessionInfo record;
        GetSessionInfo(record);
        return record.NumPlayers;
    }
    return static_cast<int32>(players->CountPlayers());
}

bool UnZanthe::IsPlayerReady(bool remote) {
    SessionPlayers* players = Bridge().players.get();
    return IsInSession() && players && players->IsPlayerReady(remote);
}

int32 UnZanthe::GetRemoteShaderPreCaching() {
    FNetPlayerInfo info;
    return GetRemotePlayerInfo(info) ? info.ShaderPreCaching : 0;
}

void UnZanthe::SetLocalBinding(uint32 index, const char16_t* text) {
    if (SessionPlayers* players = Bridge().players.get()) players->SetLocalBinding(index, text);
}

// Fails when the local bindings object doesn't exist yet. Going through PublishObject also raises
// the changed flag for the menus.
bool UnZanthe::PublishLocalBindings() {
    SessionPlayers* players = Bridge().players.get();
    return players && players->GetLocalBindings() && PublishObject(players->GetLocalBindings());
}

bool UnZanthe::GetRemoteBindings(std::u16string (&texts)[255]) {
    SessionPlayers* players = Bridge().players.get();
    return players && players->GetRemoteBindings(texts);
}

bool UnZanthe::HasRemoteChatMessage() {
    SessionPlayers* players = Bridge().players.get();
    return IsInSession() && players && players->HasRemoteChatMessage();
}

// Unlike HasRemoteChatMessage, this doesn't ask whether the station is in a session, so queued
// messages can still be taken after it has ended.
std::u16string UnZanthe::PopQueuedChatMessage() {
    SessionPlayers* players = Bridge().players.get();
    return players ? players->PopQueuedChatMessage() : std::u16string();
}

// The player count handed on is the description's, or 1 outside a session.
int32 UnZanthe::SendChatMessage(const char16_t* text) {
    SessionPlayers* players = Bridge().players.get();
    if (!players) return 0;
    return players->SendChatMessage(text, static_cast<uint32>(GetNumPlayers(true))) ? 1 : 0;
}

// Reading clears the flag, so a change is reported to one caller only, and several changes between
// two calls show up as one.
bool UnZanthe::TakeLocalInfoChanged() {
    BridgeGlobals& g = Bridge();
    const bool changed = g.localInfoChanged;
    g.localInfoChanged = false;
    return changed;
}

// Nothing happens for the local player's own object, or while there is no local player to compare
// with. The master alone raises the count in the description, say from 1 to 2. GetSessionInfo
// gives the master its password in the record, and UpdateSessionDescription blanks it again before
// writing. The listeners are told on every station.
void BridgeObjectHooks::OnPlayerInformationAdded(PlayerInformation& object) {
    BridgeGlobals& g = Bridge();
    PlayerInformation* local = LocalPlayer();
    if (!local || &object == local) return;
    if (UnZanthe::IsSessionMaster()) {
        FNetSessionInfo record;
        if (UnZanthe::GetSessionInfo(record)) {
            ++record.NumPlayers;
            UnZanthe::UpdateSessionDescription(record);
        }
    }
    FNetPlayerInfo info;
    CopyPlayerInfo(&object, info);
    g.state.ForEachListener([&](FNetSessionListener& l) { l.OnPlayerJoined(info); });
}

// The engine leaves its sync session and the session is marked lost before the object is compared
// with the local player, so both happen for the local player's object too. The rest applies to a
// partner leaving.
void BridgeObjectHooks::OnPlayerInformationRemoved(PlayerInformation& object) {
    BridgeGlobals& g = Bridge();
    if (g.engine) g.engine->SetSyncSession(false);
    UnZanthe::SetSessionLost(true);
    PlayerInformation* local = LocalPlayer();
    if (!local || &object == local) return;
    FNetSessionInfo record;
    if (UnZanthe::GetSessionInfo(record)) {
        // With the partner gone only the local player is left, so the count is set rather than
        // lowered.
        record.NumPlayers = 1;
        UnZanthe::UpdateSessionDescription(record);
    }
    FNetPlayerInfo info;
    CopyPlayerInfo(&object, info);
    g.state.ForEachListener([&](FNetSessionListener& l) { l.OnPlayerLeft(info); });
    // The simulation is looked up after the listeners have run, so a stop made by one of them is
    // taken into account. Only a running one raises endRequested, which makes SyncSimWaitStep
    // return 0 from then on.
    SyncSim* sim = g.play ? g.play->GetSimulation() : nullptr;
    if (UnZanthe::IsInSession() && sim && sim->GetState() == SyncSimState::Running) g.endRequested = 1;
}

void BridgeObjectHooks::OnBindingArrayUpdated(BindingArray& object) {
    BridgeGlobals& g = Bridge();
    // The local bindings are this station's own change, so only a partner's array is announced.
    if (g.players && &object == g.players->GetLocalBindings()) return;
    g.state.ForEachListener([&](FNetSessionListener& l) { l.OnBindingsChanged(); });
}

void BridgeObjectHooks::OnLocalPlayerKicked() {
    Bridge().state.ForEachListener([&](FNetSessionListener& l) { l.OnKicked(); });
}

}  // namespace GameNet
