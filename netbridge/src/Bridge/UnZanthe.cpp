// The bridge's life cycle: start-up over the layer's facade, the online
// service's UDP network, the per-frame pump, the reset and the teardown.
#include "netbridge/Bridge/UnZanthe.h"

#include "BridgeGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/System/Clock.h"
#include "netbridge/Bridge/LockStepPlay.h"
#include "netbridge/Bridge/NetBridgeHost.h"
#include "netbridge/Bridge/NetPlayerInput.h"
#include "netbridge/Bridge/SessionPlayers.h"
#include "netbridge/Bridge/SyncEventKinds.h"
#include "netbridge/Zanthe/GameClasses.h"
#include "netbridge/Zanthe/PlayerInformation.h"
#include "replication/Core/CallContext.h"
#include "replication/Core/LocalClock.h"
#include "replication/Core/Log.h"
#include "replication/Core/Scheduler.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ProductFacade.h"
#include "replication/Replica/ROCore.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/Session.h"
#include "replication/Replica/SessionContext.h"
#include "replication/Replica/Station.h"
#include "replication/Replica/SyncSim.h"
#include "replication/Replica/SyncSimModule.h"
#include "replication/Replica/WellKnownHandle.h"
#include "replication/Transport/Network.h"
#include "replication/Transport/PacketTransform.h"
#include "replication/Transport/RUDPTransport.h"
#include "replication/Transport/TransportProtocol.h"
#include "replication/Transport/UDPTransport.h"

namespace GameNet {

using namespace Replication;

namespace {

// The layer's logs are silenced: the game has its own.
class DiscardingLogOutput : public LogOutputDevice {
public:
    void Output(const WChar*) override {}
};

}  // namespace

// The globals are built on first use, so they do not depend on the start-up order of other static
// objects.
BridgeGlobals& Bridge() {
    static BridgeGlobals globals;
    return globals;
}

// Takes the store lock first, then the description lock. Other code needing both must keep that
// order, or two threads could block each other.
DescriptionHold::DescriptionHold() : m_store(CallContext::GetStoreLock()) { Bridge().descriptionLock.Enter(); }

// The description lock goes first; the store lock follows when m_store is destroyed.
DescriptionHold::~DescriptionHold() { Bridge().descriptionLock.Leave(); }

// Returns null until a valid facade and a current core exist, so callers use it as the test for a
// running layer.
ReplicaProtocol* BridgeProtocol() {
    BridgeGlobals& g = Bridge();
    if (!g.facade || !g.facade->IsValid()) return nullptr;
    ROCore* core = ROCore::GetCurrent();
    return core ? core->GetProtocol() : nullptr;
}

void PumpLayer(int32 waitMs) {
    if (!Bridge().facade) return;
    Scheduler::KickPerPassJobs();
    // A positive wait is passed on as it is, with false; zero or less becomes -1 with true.
    if (Scheduler* scheduler = Scheduler::GetCurrent()) scheduler->Dispatch(waitMs > 0 ? waitMs : -1, waitMs <= 0);
}

uint8 BridgePlayHost::GetLocalPlayerSlot() const { return UnZanthe::GetLocalPlayerSlot(); }

Time BridgePlayHost::GetLocalTime() {
    LocalClock* clock = LocalClock::GetInstance();
    return clock ? clock->GetTime() : Time::GetSystemTime();
}

double BridgePlayHost::GetSeconds() {
    NetBridgeHost* engine = Bridge().engine;
    // Before an engine is attached, the system clock answers instead.
    return engine ? engine->GetSeconds() : appSeconds();
}

// The lock-step waits here for its partner's step: a pass that only spins
// would take the processor from the partner, on a busy machine the one
// both stations wait for.
void BridgePlayHost::Pump() { PumpLayer(WaitingPassMs); }

void BridgePlayHost::ShowError(const char* text) {
    if (NetBridgeHost* engine = Bridge().engine) engine->ShowError(text);
}

uint32 UnZanthe::VersionFromText(const char* text) {
    char digits[255];
    uint32 n = 0;
    uint32 dots = 0;
    for (; text && *text && n < sizeof(digits) - 1; ++text) {
        if (*text == '.') {
            // The first dot is dropped and the second ends the text, so "1.23.4" is read as "123"
            // and gives 123. A character that is no digit ends the number: "12a" gives 12.
            if (++dots == 2) break;
            continue;
        }
        digits[n++] = *text;
    }
    digits[n] = 0;
    uint32 value = 0;
    for (uint32 i = 0; i < n && digits[i] >= '0' && digits[i] <= '9'; ++i)
        value = value * 10u + static_cast<uint32>(digits[i] - '0');
    return value;
}

// InitNetwork reads this text when it stamps the session description, so it must be set before
// that call.
void UnZanthe::SetBuildVersion(const char* text) { Bridge().buildVersion = text ? text : ""; }

// Brings the layer up in dependency order: facade and classes, then the protocol's users, then
// transports and the session description. Each part is made only if it is missing, so a repeated
// call keeps what already exists.
void UnZanthe::InitNetwork(NetBridgeHost* engine, int32 online) {
    BridgeGlobals& g = Bridge();
    g.online = online;
    if (!g.facade) {
        // The layer runs on the engine's thread: the pump and the step wait
        // dispatch its scheduler, so every station runs its jobs in the
        // same order of the frame.
        ProductFacade::SetUseThreads(false);
        g.facade = new Zanthe;
        // Classes, input factory and listener are registered only for a valid facade, and only
        // when it has just been created.
        if (g.facade->IsValid()) {
            LockStepClasses::Register();
            GameClasses::Register();
            SetPlayerInputFactory(&NetPlayerInput::Make);
            SetGameNetListener(&g.objectHooks);
        }
    }
    // Must come after the facade is made, since BridgeProtocol returns null without one.
    ReplicaProtocol* protocol = BridgeProtocol();
    if (!g.extension && protocol) g.extension = new SyncSimExtension(*protocol);
    if (!g.play && protocol) g.play = std::make_unique<LockStepPlay>(*protocol, g.playHost);
    g.engine = engine;
    if (!g.facade) appRecordErrorf(TEXT("SyncSim Error : Can't Create Network Instance"));
    else if (!g.facade->IsValid()) appRecordErrorf(TEXT("SyncSim Error : Invalid Network Instance"));
    if (!g.extension) appRecordErrorf(TEXT("SyncSim Error : Can't Create SyncSim Instance"));

    TransportProtocol* transports = ProductFacade::GetTransportProtocol();
    if (auto* rudp = transports ? dynamic_cast<RUDPTransport*>(transports->GetTransport(u"rudp")) : nullptr)
        rudp->SetOption(RUDPSilenceOption, &RUDPSilenceMs);
    // The compression object survives a partial shutdown, so after a reset the same one is
    // installed again.
    if (!g.compression) g.compression = new PacketCompression;
    if (transports) transports->SetCompression(g.compression);

    g.publishPending = g.localInfoChanged = false;
    g.playHost.lost = false;
    if (protocol) {
        InstallJoinHook();
        InstallVoiceTokenHandler(*protocol);
        if (!g.players) g.players = std::make_unique<SessionPlayers>(*protocol);
        g.players->CreateLocalObjects();
    }
    g.stateLockEnabled = true;
    // State changes left over from an earlier run are dropped so that Tick does not deliver them
    // in the new one.
    g.state.DropDeferred();
    Log::GetTraceLog().SetOutputDevice(new DiscardingLogOutput);
    Log::GetEventLog().SetOutputDevice(new DiscardingLogOutput);
    {
        std::lock_guard<std::mutex> hold(g.sessionLostLock);
        g.sessionLostLockMade = true;
        g.sessionLost = 0;
    }
    if (protocol) {
        DescriptionHold hold;
        const uint32 v = VersionFromText(g.buildVersion.c_str());
        // The version is stored with its four bytes reversed: 123, or 0x0000007B, becomes
        // 0x7B000000.
        protocol->GetSessionContext().GetCurrentDescription().version =
            (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
    }
    g.endRequested = 0;
}

bool UnZanthe::IsNetworkInitialized() { return BridgeProtocol() != nullptr; }

bool UnZanthe::IsInSession() {
    ReplicaProtocol* protocol = BridgeProtocol();
    if (!protocol) return false;
    const uint8 role = Session::GetLocalRole(protocol->GetStore());
    return role == Session::MasterRole || role == Session::ReplicaRole;
}

bool UnZanthe::IsSessionMaster() {
    ReplicaProtocol* protocol = BridgeProtocol();
    return protocol && Session::GetLocalRole(protocol->GetStore()) == Session::MasterRole;
}

ReplicaProtocol* UnZanthe::GetProtocol() { return BridgeProtocol(); }

void UnZanthe::StartNetwork() {
    BridgeGlobals& g = Bridge();
    if (g.networkStarted || !IsNetworkInitialized()) return;
    Network::Start();
    Network* network = Network::GetCurrent();
    UDPTransport* udp = network ? network->GetTransport() : nullptr;
    // Counts as started only if the UDP port really opened. On failure the matching Stop follows,
    // and a later call can try again.
    g.networkStarted = udp && udp->OpenPort(Network::GetDefaultPort(), nullptr, true, 0);
    // The reference is kept only for a network that opened its port.
    if (!g.networkStarted) Network::Stop();
}

void UnZanthe::StopNetwork() {
    BridgeGlobals& g = Bridge();
    if (!g.networkStarted || !IsNetworkInitialized()) return;
    Network* network = Network::GetCurrent();
    UDPTransport* udp = network ? network->GetTransport() : nullptr;
    // The flag is cleared only together with the Stop call; with no open port both are left alone.
    if (udp && udp->GetPortCount() > 0) {
        g.networkStarted = false;
        Network::Stop();
    }
}

int UnZanthe::GetNetworkSocket() {
    Network* network = IsNetworkInitialized() ? Network::GetCurrent() : nullptr;
    UDPTransport* udp = network ? network->GetTransport() : nullptr;
    // 0 stands for no socket.
    return udp ? udp->GetMainSocketHandle() : 0;
}

namespace {

uint32 CountStations(const ObjectStore& store, bool leavingToo) {
    uint32 n = 0;
    for (const Station* s : Station::All(store))
        if (leavingToo || s->GetState() != StationState::Leaving) ++n;
    return n;
}

// The master role came to this station otherwise than by hosting.
void TakeOverAsMaster(ReplicaProtocol& protocol) {
    BridgeGlobals& g = Bridge();
    FNetSessionInfo record;
    // Returning before hostSetUpDone is set makes Tick try again on the next frame.
    if (!UnZanthe::GetSessionInfo(record)) return;
    UnZanthe::SetReady(false, false);
    UnZanthe::SetHost(true, true);
    if (g.engine) g.engine->SetLocalPlayerSlot(1);
    g.hostSetUpDone = true;
    // Stations that are leaving still count here, so the player count is set back to 1 only when
    // this station is the last one in the store.
    if (CountStations(protocol.GetStore(), true) == 1) {
        record.NumPlayers = 1;
        UnZanthe::UpdateSessionDescription(record);
    }
}

}  // namespace

void UnZanthe::PumpSyncSim() { PumpLayer(); }

// Runs once a frame on the engine's thread. Pumping comes first so that the checks below see the
// session as this frame's messages left it.
void UnZanthe::Tick() {
    BridgeGlobals& g = Bridge();
    PumpLayer();
    ReplicaProtocol* protocol = BridgeProtocol();
    if (g.facade && IsInSession() && g.endRequested.load()) {
        StopSyncSim();
        ResetNetwork(false);
        // ResetNetwork has destroyed the play and the protocol, so the pointer fetched above must
        // not be used any more.
        return;
    }
    // publishPending is not cleared here; repeated calls skip objects that are already in the
    // store.
    if (g.publishPending && IsInSession() && g.players) g.players->PublishLocalObjects();
    // A master that did not host lacks the host set-up, which hostSetUpDone records. A pending end
    // request suppresses the takeover.
    if (protocol && IsSessionMaster() && !g.hostSetUpDone && !g.endRequested.load()) TakeOverAsMaster(*protocol);
    if (!g.engine || !g.engine->HasViewport()) return;
    if (g.stateLockEnabled) g.state.DeliverDeferred();
    if (!g.play) return;
    if (g.play->IsMultiPlayerLockStep()) {
        const double now = g.engine->GetEngineTime();
        // Decay follows engine time rather than frames, so levels fall at about the same rate at
        // different frame rates.
        if (now - g.lastDecay > NoiseDecayPeriod) {
            g.lastDecay = now;
            g.engine->DecayNoiseLevels(&DecayNoiseLevel);
        }
    }
    // The step counter, the executed steps' events, and the waiting flag
    // cleared (kept as it is outside a lock-step game).
    {
        std::lock_guard<std::recursive_mutex> hold(g.syncEventLock);
        // Read before the play's Tick, so the decision to go on rests on the state this frame
        // began with. The lock ends with the block, before the sound events are handled.
        const bool multi = g.play->IsMultiPlayerLockStep() && g.extension && g.play->GetSimulation();
        g.play->Tick();
        if (!multi) return;
    }
    if (g.engine->HasAudio())
        for (uint32 i = 0; NetPlayerInput* input = g.play->FindPlayerInput(i); ++i) {
            // An input without a player index is skipped, and its sound events stay queued.
            if (input->playerIndex < 0) continue;
            SoundInfo sound;
            while (input->TakeNextSoundEvent(sound)) g.engine->FinishSound(sound.SoundId);
        }
}

// With false the session is marked as ending, listeners are cleared and the layer stays down; with
// true listeners are kept and the layer is started again. The result is 1 in both cases.
int32 UnZanthe::ResetNetwork(bool reinitialise) {
    BridgeGlobals& g = Bridge();
    if (!reinitialise) {
        // The session state has to change while the protocol still exists, hence before
        // ShutdownNetwork.
        if (ReplicaProtocol* protocol = BridgeProtocol())
            if (Session* session = Session::GetInstance(protocol->GetStore()))
                session->SetSessionState(*protocol, Session::Ending);
        g.state.ClearListeners();
    }
    g.hostSetUpDone = false;
    NetBridgeHost* engine = g.engine;
    // ShutdownNetwork sets g.online to 0, so the value is saved for the restart.
    const int32 online = g.online;
    ShutdownNetwork(false);
    if (reinitialise) InitNetwork(engine, online);
    return 1;
}

// Takes the layer down in the reverse direction of InitNetwork. A full shutdown also clears the
// listeners and frees the compression object, which a reset keeps.
void UnZanthe::ShutdownNetwork(bool full) {
    BridgeGlobals& g = Bridge();
    if (full && IsNetworkInitialized()) g.state.ClearListeners();
    // The station's objects go while the layer still carries their deletion.
    if (g.players) g.players->DeleteLocalObjects();
    g.publishPending = g.localInfoChanged = false;
    g.online = 0;
    if (g.pending) {
        // A call that never started has nothing to wait for.
        while (g.pending->GetState() == CallContext::CallInProgress) PumpLayer(WaitingPassMs);
        // Released only after the call has left its in-progress state, as the layer works on it
        // until then.
        g.pending->Release();
        g.pending = nullptr;
        g.pendingKind = PendingNone;
    }
    {
        std::lock_guard<std::mutex> hold(g.listsLock);
        g.discovery.clear();
        g.found.clear();
    }
    g.state.Set(NetBridgeState::Idle, false);
    g.stateLockEnabled = false;
    // The play gives up its synchronised objects while the extension still exists; the extension
    // is deleted just below.
    if (g.play) g.play->ReleaseSyncObjects();
    RemoveRandomAndClockHooks();
    delete g.extension;
    g.extension = nullptr;
    // The play and the players were built on a reference to the protocol, so both must go before
    // the facade is deleted.
    g.play.reset();
    g.players.reset();
    if (g.facade) {
        // The hooks are detached first so that teardown does not report to them.
        SetGameNetListener(nullptr);
        if (g.facade->IsValid()) {
            CallContext* call = new CallContext;
            // Teardown finishes asynchronously and needs the scheduler, so the loop keeps pumping
            // until the call completes. If it does not start, there is no wait.
            if (g.facade->Teardown(call))
                while (!call->IsComplete()) PumpLayer(WaitingPassMs);
            call->Release();
            // Unregistered in the opposite order to their registration in InitNetwork.
            GameClasses::Unregister();
            LockStepClasses::Unregister();
        }
        // The next start makes the session's well-known objects afresh.
        WellKnownHandle::ResetAll();
        delete g.facade;
        g.facade = nullptr;
        SetPlayerInputFactory(nullptr);
    }
    if (full) {
        if (TransportProtocol* transports = ProductFacade::GetTransportProtocol())
            if (transports->GetCompression() == g.compression) transports->SetCompression(nullptr);
        // The transports were told to let go of this object just above; deleting it earlier would
        // leave them a dangling pointer.
        delete g.compression;
        g.compression = nullptr;
    }
    g.hostSetUpDone = false;
    g.sessionPassword.clear();
    g.endRequested = 0;
    // The UDP network is not stopped here. While one is still current the flag stays set, and
    // StartNetwork then does not start it a second time.
    g.networkStarted = g.networkStarted && Network::GetCurrent();
    g.playHost.lost = false;
}

void UnZanthe::AddListener(FNetSessionListener* listener) {
    // A listener added before the layer is up is ignored, so call this after InitNetwork.
    if (IsNetworkInitialized()) Bridge().state.AddListener(listener);
}

void UnZanthe::RemoveListener(FNetSessionListener* listener) {
    if (IsNetworkInitialized()) Bridge().state.RemoveListener(listener);
}

NetBridgeState UnZanthe::GetBridgeState() { return Bridge().state.Get(); }

}  // namespace GameNet
