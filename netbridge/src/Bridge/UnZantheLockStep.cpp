// Lock-step co-operative play from the engine: the simulation's set-up and
// start, the main loop's three calls per frame, the stop, the actors'
// checksums, the game events and the engine's random numbers and game clock
// drawn from the simulation while it runs.
#include "netbridge/Bridge/UnZanthe.h"

#include "BridgeGlobals.h"
#include "core/Base/Hashes.h"
#include "core/System/Clock.h"
#include "netbridge/Bridge/LockStepPlay.h"
#include "netbridge/Bridge/NetBridgeHost.h"
#include "netbridge/Bridge/NetPlayerInput.h"
#include "netbridge/Bridge/SessionPlayers.h"
#include "netbridge/Bridge/SyncEventKinds.h"
#include "netbridge/Zanthe/PlayerInformation.h"
#include "replication/Core/BundlingPolicy.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/SyncSim.h"

#include <cstdlib>

namespace GameNet {

using namespace Replication;

namespace {

// Null unless both the extension and the play object are set, and the callers then fall back on
// their own defaults. It tests only that a simulation exists, not its state, so one that is set up
// but not yet started already supplies numbers and time.
SyncSim* RunningSimulation() {
    BridgeGlobals& g = Bridge();
    return g.extension && g.play ? g.play->GetSimulation() : nullptr;
}

INT SimulationRand() {
    if (SyncSim* sim = RunningSimulation()) return static_cast<INT>(sim->GetRandom(32767));
    return std::rand();
}

FLOAT SimulationFrand() {
    // The draw is scaled down by its own range, so 16383.5 gives 0.5.
    if (SyncSim* sim = RunningSimulation()) return sim->GetRandomReal(32767.0f) / 32767.0f;
    return static_cast<FLOAT>(std::rand()) / 32767.0f;
}

// SyncSimCreate installs this as the engine's clock and StopSyncSim takes it out. Without a
// simulation the time reads 0.
DWORD SimulationMilliseconds() {
    SyncSim* sim = RunningSimulation();
    return sim ? static_cast<DWORD>(sim->GetSimulationTime().GetValue()) : 0u;
}

// What the bridge reads out of the step wait: the session is lost.
int32 TakeDownLostSession() {
    // The flag is cleared first so that the next wait doesn't take the same session down again.
    // The simulation is stopped while the network is still up, and only then is the network reset.
    // The 0 returned reaches the main loop as "no step".
    BridgeGlobals& g = Bridge();
    g.playHost.lost = false;
    if (g.engine && g.engine->HasViewport()) g.engine->PostSessionLostMessage();
    UnZanthe::StopSyncSim();
    UnZanthe::ResetNetwork(false);
    return 0;
}

}  // namespace

// Undoes both SetupSyncSim's random functions and SyncSimCreate's clock. StopSyncSim itself puts
// back only the clock.
void RemoveRandomAndClockHooks() {
    appRemoveRandomFunctions();
    appRestoreTimeFunction();
}

// A pause event sets the local player's ready and paused flags as opposites and publishes them:
// value 0 gives ready and not paused, any other value the reverse. The engine then gets the event
// whatever its kind, pauses included.
void BridgePlayHost::ApplySyncEvent(const EventInfo& event) {
    BridgeGlobals& g = Bridge();
    if (event.ID == SyncPause && g.players) {
        const int32 paused = PauseEventValue(event);
        if (PlayerInformation* local = g.players->GetLocalPlayer()) {
            local->m_repData.m_bReady = paused == 0;
            local->m_repData.m_bIsPaused = paused != 0;
            g.players->Publish(*local);
        }
    }
    if (g.engine) g.engine->ApplySyncEvent(event);
}

// Needs a protocol, the play object and a simulation already in the protocol's store. The random
// functions go in before Setup, so a number drawn during Setup already passes through them.
bool UnZanthe::SetupSyncSim(uint32 stations, uint32 timeoutMs) {
    BridgeGlobals& g = Bridge();
    ReplicaProtocol* protocol = BridgeProtocol();
    if (!protocol || !g.play || !SyncSim::GetInstance(protocol->GetStore())) return false;
    FRandomFunctions random;
    random.Rand = &SimulationRand;
    random.FRand = &SimulationFrand;
    appSetRandomFunctions(random);
    return g.play->Setup(stations, timeoutMs);
}

// The order matters: the old play is stopped, the simulation set up, the lost mark cleared and the
// players created before the simulation starts. StopSyncSim returns false when there is no
// simulation, so a start needs one to exist beforehand.
bool UnZanthe::StartSyncSession(uint32 stations, uint32 timeoutMs) {
    BridgeGlobals& g = Bridge();
    if (!IsNetworkInitialized()) return false;
    if (!StopSyncSim() || !SetupSyncSim(stations, timeoutMs)) return false;
    SetSessionLost(false);
    if (g.engine) g.engine->CreateSessionPlayers();
    return SyncSimCreate();
}

NetPlayerInput* UnZanthe::CreateSessionSyncObjects() {
    BridgeGlobals& g = Bridge();
    return g.play ? g.play->CreateSessionSyncObjects(SyncObjectTimeoutMs) : nullptr;
}

bool UnZanthe::SyncSimCreate() {
    BridgeGlobals& g = Bridge();
    if (!g.play || !g.play->GetSimulation()) return false;
    // In a lock-step game the wait flushes after every step instead.
    if (BundlingPolicy* policy = BundlingPolicy::GetCurrent()) policy->Stop();
    const bool started = g.play->Create();
    // Installed after Create, so Create itself still runs on the clock that was in place before.
    appSetTimeFunction(&SimulationMilliseconds);
    return started;
}

float UnZanthe::SyncSimFixedDelta() {
    BridgeGlobals& g = Bridge();
    return g.play && g.extension ? g.play->FixedDelta() : LockStepPlay::DefaultDelta;
}

void UnZanthe::SyncSimBeginStep() {
    BridgeGlobals& g = Bridge();
    if (g.extension && g.play) g.play->BeginStep();
}

// Returns 1 when a step was made, 2 when the play ended and 0 when there is nothing to run. Once
// endRequested is set, as when the partner leaves a running game, it returns 0 without waiting,
// until hosting or joining clears the flag. The lost flag is looked at after the wait and
// overrides the wait's own result.
int32 UnZanthe::SyncSimWaitStep() {
    BridgeGlobals& g = Bridge();
    if (g.endRequested.load() || !g.extension || !g.play) return 0;
    const LockStepPlay::WaitResult result = g.play->WaitStep();
    if (g.playHost.lost) return TakeDownLostSession();
    if (result == LockStepPlay::WaitEnded) return 2;
    return result == LockStepPlay::WaitStepped ? 1 : 0;
}

// The clock is restored even when there is no simulation, in which case the result is false. The
// failed state is read before Stop, because it decides afterwards whether the network is shut down
// too.
bool UnZanthe::StopSyncSim() {
    BridgeGlobals& g = Bridge();
    appRestoreTimeFunction();
    SyncSim* sim = g.play ? g.play->GetSimulation() : nullptr;
    if (!sim) return false;
    const bool failed = sim->GetState() == SyncSimState::Failed;
    g.play->Stop();
    if (failed) ShutdownNetwork(true);
    return true;
}

void UnZanthe::ReleaseSyncObjects() {
    if (LockStepPlay* play = Bridge().play.get()) play->ReleaseSyncObjects();
}

void UnZanthe::AddActorChecksum(const char* actor, const float location[3], bool primary, const char* property) {
    if (LockStepPlay* play = Bridge().play.get()) play->AddActorChecksum(actor, location, primary, property);
}

void UnZanthe::AddActorChecksumInt(const char* actor, const int32 location[3], bool primary) {
    if (LockStepPlay* play = Bridge().play.get()) play->AddActorChecksumInt(actor, location, primary);
}

void UnZanthe::ClearSyncReferences() {
    if (LockStepPlay* play = Bridge().play.get()) play->ClearSyncReferences();
}

// HostSession sets slot 1 and CompleteJoin slot 2; 0 means there is no engine or no extension.
uint8 UnZanthe::GetLocalPlayerSlot() {
    BridgeGlobals& g = Bridge();
    return g.extension && g.engine ? g.engine->GetLocalPlayerSlot() : 0;
}

bool UnZanthe::IsMultiPlayerLockStep() {
    LockStepPlay* play = Bridge().play.get();
    return play && play->IsMultiPlayerLockStep();
}

void UnZanthe::SetSyncRunning(bool on) {
    if (LockStepPlay* play = Bridge().play.get()) play->SetSyncRunning(on);
}

LockStepPlay* UnZanthe::GetLockStepPlay() { return Bridge().play.get(); }

bool UnZanthe::PostSyncEvent(uint8 kind, const void* payload) {
    BridgeGlobals& g = Bridge();
    // The mutex is recursive, so a thread already posting an event may post another from inside
    // the call.
    std::lock_guard<std::recursive_mutex> hold(g.syncEventLock);
    if (!g.engine || !g.play) return false;
    if (kind == SyncNoise && g.engine->IsNoiseBlocked()) return false;
    return g.play->PostSyncEvent(kind, payload);
}

// Returns 1 whether or not there was an engine and a play to post to.
int32 UnZanthe::PostPauseEvent(bool paused) {
    BridgeGlobals& g = Bridge();
    std::lock_guard<std::recursive_mutex> hold(g.syncEventLock);
    if (g.engine && g.play) g.play->PostPauseEvent(paused);
    return 1;
}

// True means the notice needs no further handling here: a station whose slot isn't 1 gets true
// without recording anything. False means it wasn't recorded.
bool UnZanthe::RecordSoundFinished(uint32 soundHandle) {
    BridgeGlobals& g = Bridge();
    if (!g.engine || !g.engine->HasAudio()) return false;
    // Only the host records the notices; every station plays them back.
    if (GetLocalPlayerSlot() != 1) return true;
    // Notices are taken only between steps, once the player inputs exist.
    if (!g.play || g.play->GetPlayerInputs().empty() || g.play->IsStepBegun()) return false;
    // Walks the inputs until the lookup gives null and records in the one with player index 0. The
    // position in the list need not equal playerIndex.
    for (uint32 i = 0; NetPlayerInput* input = g.play->FindPlayerInput(i); ++i)
        if (input->playerIndex == 0) {
            input->RecordSoundEvent(soundHandle);
            return true;
        }
    return false;
}

}  // namespace GameNet
