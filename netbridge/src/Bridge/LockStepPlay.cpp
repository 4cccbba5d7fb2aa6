/*
 * Drives the lock-step simulation for the bridge. Setup makes the simulation available,
 * CreateSessionSyncObjects adds an input and an event object for a player, and Create starts the
 * run. A step then goes through BeginStep, which prepares it, WaitStep, which pumps the host until
 * the step is taken, and Tick, which hands the step's events to the host. Inputs and events are
 * kept as handles and looked up in the store at each use, so an object that has gone is met as
 * null.
 */
#include "netbridge/Bridge/LockStepPlay.h"

#include "core/Base/SafeArith.h"
#include "netbridge/Bridge/LockStepHost.h"
#include "netbridge/Bridge/NetPlayerInput.h"
#include "netbridge/Bridge/SyncEventKinds.h"
#include "netbridge/Zanthe/StepRecording.h"
#include "netbridge/Zanthe/SyncEvent.h"
#include "replication/Core/CallContext.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/SyncSim.h"

#include <cstring>

namespace GameNet {

using namespace Replication;

LockStepPlay::LockStepPlay(ReplicaProtocol& protocol, LockStepHost& host) : m_protocol(protocol), m_host(host) {}

LockStepPlay::~LockStepPlay() {
    // The inputs belong to the store and can outlive this object, so their pointer back to it is
    // cleared.
    for (ROHandle h : m_inputs)
        if (auto* input = dynamic_cast<NetPlayerInput*>(SyncObject::Find(GetStore(), h))) input->Bind(nullptr);
}

ObjectStore& LockStepPlay::GetStore() const { return m_protocol.GetStore(); }

// The store may hold a simulation that this object has not set up; m_setUp keeps it hidden. The
// other methods take null as no game.
SyncSim* LockStepPlay::GetSimulation() const { return m_setUp ? SyncSim::GetInstance(GetStore()) : nullptr; }

// The condition is tested before the clock, so a timeout of 0 still succeeds when it already
// holds. The wait can overrun by the length of one Pump.
template <typename Done>
bool LockStepPlay::PumpUntil(Done done, uint32 timeoutMs) {
    const double limit = m_host.GetSeconds() + timeoutMs / 1000.0;
    while (!done()) {
        if (m_host.GetSeconds() >= limit) return false;
        m_host.Pump();
    }
    return true;
}

bool LockStepPlay::Setup(uint32 stations, uint32 timeoutMs) {
    SyncSim* sim = SyncSim::GetInstance(GetStore());
    if (!sim) return false;
    // Raised before the outcome is known, so that GetSimulation already answers during the pumping
    // below; the real result replaces it at the end.
    m_setUp = true;
    m_stepCounter = 0;
    // A simulation already set up refuses a second run; that is no error,
    // and a run being set up by an earlier call is waited for.
    if (sim->GetState() == SyncSimState::Idle) {
        CallContext* call = new CallContext;
        if (sim->Create(m_protocol, *call, stations)) PumpUntil([&] { return call->IsComplete(); }, timeoutMs);
        // Released and not deleted, because after a time-out the job is still under way.
        call->Release();
    } else {
        PumpUntil([&] { return sim->GetState() != SyncSimState::Initialising; }, timeoutMs);
    }
    if (sim->GetState() == SyncSimState::Ready) sim->SetRedundancy(2);
    // A run still initialising when the time is up has no players' objects
    // to take and cannot start: the caller refuses the game. Its job goes on,
    // so a later set-up finds the run ready; until then nothing here holds it.
    const SyncSimState state = sim->GetState();
    const bool setUp = state != SyncSimState::Idle && state != SyncSimState::Initialising;
    m_setUp = setUp;
    // Tick applies events only under this flag, so a set-up for one station does not switch them
    // on. Stop clears it.
    if (setUp && stations > 1) m_multiPlayer = true;
    return setUp;
}

ROHandle LockStepPlay::CreateObject(uint32 classID, uint32 index, uint32 timeoutMs) {
    SyncSim* sim = GetSimulation();
    if (!sim) return ROHandle();
    const ROHandle handle = sim->CreateSyncObject(m_protocol, classID, SyncSim::GetStationAt(GetStore(), index));
    if (handle.GetValue() == 0) return handle;
    // The handle is there at once, but the object enters the store only while pumping, hence the
    // wait.
    if (!PumpUntil([&] { return SyncObject::Find(GetStore(), handle) != nullptr; }, timeoutMs)) return ROHandle();
    return handle;
}

NetPlayerInput* LockStepPlay::CreateSessionSyncObjects(uint32 timeoutMs) {
    if (m_inputs.size() >= MaxPlayers) return nullptr;
    // The count so far picks the station: the first call makes the input for station 0, the second
    // for station 1.
    const ROHandle handle = CreateObject(PlayerInput::GetClassID(), static_cast<uint32>(m_inputs.size()), timeoutMs);
    auto* input = dynamic_cast<NetPlayerInput*>(SyncObject::Find(GetStore(), handle));
    if (!input) return nullptr;
    input->Bind(this);
    const uint8 local = m_host.GetLocalPlayerSlot();
    // Slots are 1 and 2. With local slot 1, the input mastered here gets 1 and the other 2; the
    // partner, with local slot 2, gives its own input 2 and the other 1, so both stations agree.
    input->playerSlot = input->IsADuplicationMaster(GetStore().GetLocalStation()) ? local : (local == 1 ? 2 : 1);
    m_inputs.push_back(handle);
    const ROHandle events = CreateObject(SyncEvent::GetClassID(), static_cast<uint32>(m_events.size()), timeoutMs);
    // The event object is optional: without it the input is still returned, and m_events is then
    // shorter than m_inputs.
    if (SyncObject::Find(GetStore(), events)) m_events.push_back(events);
    return input;
}

bool LockStepPlay::Create() {
    SyncSim* sim = GetSimulation();
    if (!sim) return false;
    sim->SetMaxLatency(200);
    sim->SetMinLatency(50);
    sim->SetMaxStepFrequency(35);
    sim->SetStepFrequency(30);
    sim->SetAdaptive(true);
    const bool started = sim->Start(m_protocol, m_host.GetLocalTime());
    if (started) sim->SetSimulationTime(Time(0));
    // A new run starts as not yet running, which leaves WaitStep without a time limit until enough
    // steps have succeeded.
    m_syncRunning = false;
    m_successes = 0;
    return started;
}

float LockStepPlay::FixedDelta() {
    // Without a simulation the stored value is put back, so the rate of an ended game does not
    // carry over.
    if (!GetSimulation()) m_delta = DefaultDelta;
    return m_delta;
}

void LockStepPlay::BeginStep() {
    SyncSim* sim = GetSimulation();
    if (!sim) return;
    // Closes PostSyncEvent until WaitStep, as the step's data is being prepared from here on.
    m_stepBegun = true;
    sim->PrepareStep(m_protocol, m_host.GetLocalTime());
}

LockStepPlay::WaitResult LockStepPlay::Lose() {
    m_host.OnSessionLost();
    return WaitLost;
}

LockStepPlay::WaitResult LockStepPlay::WaitStep() {
    if (m_endRequested) return WaitLost;
    m_stepBegun = false;
    if (!GetSimulation()) return WaitLost;
    const double start = m_host.GetSeconds();
    // Stays set after the wait too, until Tick has applied the events; noise is not posted in that
    // time.
    m_waiting = true;
    for (;;) {
        // Looked up again on each turn, because the Pump at the loop's end can take the simulation
        // away.
        SyncSim* sim = GetSimulation();
        if (!sim) return WaitLost;
        const StepResult r = sim->Step(m_protocol, m_host.GetLocalTime());
        if (r == StepResult::Stepped || r == StepResult::PlaybackEnd) {
            // Counts taken steps only while not yet running; the one that reaches
            // StepsBeforeRunning switches on the time limit below. The end of a playback leaves
            // the loop without being counted.
            if (r == StepResult::Stepped && !m_syncRunning && ++m_successes == StepsBeforeRunning) {
                m_syncRunning = true;
                m_successes = 0;
            }
            break;
        }
        if (r == StepResult::ChecksumMismatch) return Lose();
        if (r == StepResult::Divergence) {
            m_host.ShowError("Playback Divergence Detected!");
            return WaitLost;
        }
        if (r == StepResult::Ended) return WaitEnded;
        if (r == StepResult::Waiting && m_syncRunning) {
            // The counter is raised by Tick, so the first steps after a set-up have a limit of
            // their own.
            const double limit = m_stepCounter <= StepsBeforeRunning ? FirstStepsWaitLimit : WaitLimit;
            if (m_host.GetSeconds() - start >= limit) return Lose();
        }
        m_host.Pump();
    }
    SyncSim* sim = GetSimulation();
    // Worked out anew at each step, since the frequency is adaptive: 25 gives 0.04 seconds, and 0
    // falls back to 30, about 0.033.
    m_delta = 1.0f / static_cast<float>(sim->GetStepFrequency() ? sim->GetStepFrequency() : 30u);
    // The sum is not cleared here, so a difference between the stations carries on into later
    // steps.
    sim->AddUserChecksum(m_protocol, 0, m_accumulator);
    m_trace.BeginStep(sim->GetCurrentStep());
    // The step's data leaves now rather than on the flush timer.
    m_protocol.FlushAllBundles();
    return WaitStepped;
}

bool LockStepPlay::Stop() {
    SyncSim* sim = GetSimulation();
    if (!sim) return false;
    if (sim->GetState() == SyncSimState::Running) {
        // This only asks for the end; the run has to be stepped until it reports Ended.
        sim->Stop();
        while (sim->Step(m_protocol, m_host.GetLocalTime()) != StepResult::Ended) m_host.Pump();
        // Our own objects go before the wait, as the run cannot end while they exist.
        ReleaseSyncObjects();
        // The run ends once the partner's objects are gone too; a partner
        // that never releases them leaves the run to the network's reset.
        PumpUntil([&] { return sim->GetState() == SyncSimState::Idle || sim->Terminate(m_protocol); }, 10000);
    } else if (sim->GetState() != SyncSimState::Failed) {
        ReleaseSyncObjects();
    }
    m_multiPlayer = false;
    // Cleared last, so that GetSimulation still answers while the run winds down.
    m_setUp = false;
    return true;
}

void LockStepPlay::ReleaseSyncObjects() {
    // Taken from the store directly, past m_setUp, so objects are deleted even when that flag is
    // down.
    SyncSim* sim = SyncSim::GetInstance(GetStore());
    for (const std::vector<ROHandle>* list : {&m_events, &m_inputs})
        for (ROHandle h : *list) {
            // Event objects fail this cast, so only inputs are unbound.
            if (auto* input = dynamic_cast<NetPlayerInput*>(SyncObject::Find(GetStore(), h))) input->Bind(nullptr);
            if (sim) sim->DeleteSyncObject(m_protocol, h);
        }
    m_events.clear();
    m_inputs.clear();
}

bool LockStepPlay::PostSyncEvent(uint8 kind, const void* payload) {
    SyncSim* sim = GetSimulation();
    if (!sim || m_stepBegun) return false;
    if (kind == SyncNoise && m_waiting) return false;
    uint8 data[EventInfo::DataSize] = {};
    // Copies as many bytes as the kind defines, so the caller's payload must hold at least that
    // many; the rest stay zero.
    if (payload) std::memcpy(data, payload, SyncEventPayloadSize(kind));
    if (kind == SyncNoise) {
        // A noise always carries the local slot in its first two bytes, whatever the caller put
        // there.
        const uint16 slot = m_host.GetLocalPlayerSlot();
        std::memcpy(data, &slot, 2);
    }
    const EventInfo event = MakeSyncEvent(kind, data);
    bool posted = false;
    for (ROHandle h : m_events) {
        auto* events = static_cast<SyncEvent*>(SyncObject::Find(GetStore(), h));
        // Only objects this station may record into take the event. Post stands left of the || so
        // that it runs even after an earlier success.
        if (events && MayRecord(*events, GetStore(), sim, RecordKind::Event))
            posted = events->Post(event, sim->GetInputStep()) || posted;
    }
    return posted;
}

bool LockStepPlay::PostPauseEvent(bool paused) {
    // Four whole numbers: the local slot, or 0 without a game, then 1 for pause or 0 for resume,
    // then two zeros.
    const int32 payload[4] = {GetSimulation() ? m_host.GetLocalPlayerSlot() : 0, paused ? 1 : 0, 0, 0};
    PostSyncEvent(SyncPause, payload);
    return true;
}

void LockStepPlay::Tick() {
    ++m_stepCounter;
    if (!m_multiPlayer || !GetSimulation()) return;
    for (ROHandle h : m_events) {
        auto* events = static_cast<SyncEvent*>(SyncObject::Find(GetStore(), h));
        EventInfo event;
        while (events && events->TakeNext(event)) {
            // Already taken off the queue, so an unknown kind is dropped and the loop goes on.
            if (event.ID >= SyncKindCount) continue;
            if (event.ID == SyncPauseBlock) {
                // Kept here and not passed to the host. After a block of 1 the pause events that
                // follow are dropped; a block of 0 lets them through again.
                std::memcpy(&m_pauseBlock, event.Data, 4);
                continue;
            }
            if (event.ID == SyncPause && m_pauseBlock != 0) continue;
            m_host.ApplySyncEvent(event);
        }
    }
    m_waiting = false;
}

void LockStepPlay::AddToChecksum(const char* actor, const char* property, const int32 values[3]) {
    // Adds with wrap-around, so an overflow is defined and equal on both stations. Values 10, -3
    // and 64 add 71. The sum does not depend on the order of the actors, whereas the trace keeps
    // each entry.
    m_accumulator = static_cast<uint32>(
        appWrapAdd(static_cast<int32>(m_accumulator), appWrapAdd(appWrapAdd(values[0], values[1]), values[2])));
    m_trace.Add(actor, property ? property : "Location", values);
}

void LockStepPlay::AddActorChecksum(const char* actor, const float location[3], bool primary, const char* property) {
    if (!actor || !location || !primary) return;
    const int32 values[3] = {appTruncToInt(location[0]), appTruncToInt(location[1]), appTruncToInt(location[2])};
    AddToChecksum(actor, property, values);
}

void LockStepPlay::AddActorChecksumInt(const char* actor, const int32 location[3], bool primary, const char* property) {
    if (!actor || !location || !primary) return;
    AddToChecksum(actor, property, location);
}

void LockStepPlay::SetSyncRunning(bool on) {
    // Switching off also restarts the count, so a full StepsBeforeRunning steps must succeed
    // before waits are limited again.
    m_syncRunning = on;
    m_successes = 0;
}

NetPlayerInput* LockStepPlay::FindPlayerInput(uint32 index) const {
    // An index past the list and an input gone from the store both give null.
    return index < m_inputs.size() ? dynamic_cast<NetPlayerInput*>(SyncObject::Find(GetStore(), m_inputs[index])) : nullptr;
}

}  // namespace GameNet
