/*
 * Runs a simulation in lock step: stations send their input some steps ahead, and a station
 * advances once the input of its peers has arrived. Create leads from Idle to Initialising and
 * queues a job that makes the run Ready; Start sets it Running, repeated Step calls drive it until
 * it ends or fails, and Terminate resets it. Step prepares and sends input, compares checksums,
 * steps the objects' datasets, then adapts frequency and latency. m_currentStep is the step
 * reached, m_inputStep the later one now taking input. A replay log can record that input or
 * supply it.
 */
#include "replication/Replica/SyncSim.h"

#include "replication/Core/CallContext.h"
#include "replication/Core/Job.h"
#include "replication/Core/LocalClock.h"
#include "replication/Core/Message.h"
#include "replication/Core/Scheduler.h"
#include "replication/Replica/DataSet.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/SessionClock.h"
#include "replication/Replica/SimStation.h"
#include "replication/Replica/Station.h"
#include "replication/Replica/SyncSimModule.h"
#include "replication/Replica/SyncSimReplayLog.h"
#include "replication/Replica/WellKnownHandle.h"

#include <algorithm>

namespace Replication {

namespace {

// m_uiRNGSeed then m_uiSimulationID.
class AttributesProtocol : public DataSetUpdateProtocol {
public:
    void WriteMembers(const ReplicatedObject& object, uint8, uint64, Message& message, bool) const override {
        const auto& sim = static_cast<const SyncSim&>(object);
        message.AddUInt32(sim.GetRNGSeed()).AddUInt16(sim.GetSimulationID());
    }
    bool ReadMembers(ReplicatedObject& object, uint8, Message& message, bool) const override {
        uint32 seed = 0;
        uint16 id = 0;
        // Both values are read before either is set, so a short message leaves the seed and ID as
        // they were.
        if (!message.ExtractUInt32(seed) || !message.ExtractUInt16(id)) return false;
        static_cast<SyncSim&>(object).SetAttributes(seed, id);
        return true;
    }
};

// Creates or awaits one simulation station per station, in station order;
// when all are there the simulation is Ready and the call succeeds. A call
// its waiter gave up on ends the job without making the simulation Ready.
class JobInitialize : public Job {
public:
    JobInitialize(ProtocolLink* link, CallContext& call, uint32 stations)
        : Job(u"JobInitialize"), m_link(link), m_call(call), m_stations(stations) {
        m_call.AddRef();
        // The first station is asked for at once. Create has set Initialising before making this
        // job, without which CreateSyncObject would refuse.
        if (ReplicaProtocol* protocol = m_link->Get()) Next(*protocol);
    }
    ~JobInitialize() override {
        m_call.Release();
        m_link->Release();
    }
    void Execute() override {
        ReplicaProtocol* protocol = m_link->Get();
        SyncSim* sim = protocol ? SyncSim::GetInstance(protocol->GetStore()) : nullptr;
        if (!sim || m_call.GetState() != CallContext::CallInProgress) {
            SetState(Complete);
            return;
        }
        // One wake-up can pass several stations. Each object found moves the index on and requests
        // the next handle, so object IDs follow station order; an object mastered elsewhere is
        // waited for until it appears in the store.
        while (m_index < m_stations && SyncObject::Find(protocol->GetStore(), m_current)) {
            if (++m_index < m_stations) Next(*protocol);
        }
        if (m_index < m_stations) {
            WaitFor(PollMs);
            return;
        }
        SetState(Complete);
        // Ready is set before the call succeeds, so a waiter woken by the success can call Start
        // straight away.
        sim->MarkReady();
        m_call.SetStateAndOutcome(CallContext::CallSuccess, Result(true));
    }
    static constexpr uint32 PollMs = 50;

private:
    void Next(ReplicaProtocol& protocol) {
        SyncSim* sim = SyncSim::GetInstance(protocol.GetStore());
        m_current = sim ? sim->CreateSyncObject(protocol, SimStation::GetClassID(),
                                                SyncSim::GetStationAt(protocol.GetStore(), m_index))
                        : ROHandle();
    }
    ProtocolLink* m_link;
    CallContext& m_call;
    uint32 m_stations;
    uint32 m_index = 0;
    // The handle awaited for the station at m_index.
    ROHandle m_current;
};

}  // namespace

SyncSimClass::SyncSimClass(const ROClass* base) : ROClass(u"SyncSim", base) {
    RegisterDataSet(SyncSim::Attributes)->SetUpdateProtocol(new AttributesProtocol);
}

ReplicatedObject* SyncSimClass::CreateDO(ROHandle handle) const { return new SyncSim(handle); }

// Walks back from the newest range until one starts no later than the acknowledged step. With
// ranges starting at 10, 11 and 12 and step 11 acknowledged, 12 is passed over and the range
// starting at 11 is returned. The walk stops at index 0 or after RingSize - 1 moves, since older
// ranges have been overwritten.
uint32 StepWindow::FindResendStart(uint32 acknowledged) const {
    uint32 l = m_index;
    for (uint32 back = 0; back + 1 < RingSize && l > 0 && acknowledged < At(l).first; ++back) --l;
    return l;
}

SyncSim::SyncSim(ROHandle handle)
    : ReplicatedObject(handle), m_seed(static_cast<uint32>(LocalClock::GetInstance()->GetTime().GetValue())),
      m_simulationID(0), m_simulationTime(0), m_lastStepTime(0), m_nextStepTime(0) {
    // Create seeds the generator again with the run's own or the replayed seed.
    m_random.Seed(1);
}

SyncSim::~SyncSim() {
    CloseReplayLog();
    delete m_window;
}

uint32 SyncSim::GetClassID() { return LockStepClasses::SyncSimClassID(); }

ROHandle SyncSim::GetWellKnownHandle() { return LockStepClasses::SyncSimHandle().GetHandle(); }

SyncSim* SyncSim::GetInstance(const ObjectStore& store) {
    const ROHandle handle = GetWellKnownHandle();
    if (handle.GetValue() == 0) return nullptr;
    ScopedLock guard(CallContext::GetStoreLock());
    return store.Contains(handle) ? static_cast<SyncSim*>(store.Find(handle)) : nullptr;
}

// These six setters work in the Ready state alone; in any other they return false and change
// nothing. The comma expression assigns first and then yields true, so setting a value to 0 also
// succeeds.
bool SyncSim::SetMaxLatency(uint32 ms) { return m_state == SyncSimState::Ready && (m_maxLatency = ms, true); }
bool SyncSim::SetMinLatency(uint32 ms) { return m_state == SyncSimState::Ready && (m_minLatency = ms, true); }
bool SyncSim::SetMaxStepFrequency(uint32 hz) { return m_state == SyncSimState::Ready && (m_maxFrequency = hz, true); }
bool SyncSim::SetStepFrequency(uint32 hz) { return m_state == SyncSimState::Ready && (m_frequencyTarget = hz, true); }
bool SyncSim::SetAdaptive(bool on) { return m_state == SyncSimState::Ready && (m_adaptive = on, true); }
bool SyncSim::SetRedundancy(uint32 ranges) { return m_state == SyncSimState::Ready && (m_redundancy = ranges, true); }

// Rounds the latency up to whole steps, with a minimum of one. At 30 Hz a step takes 1000 / 30 =
// 33 ms, so 150 ms is 4 steps and 18 ms over, which gives 5. Above 1000 Hz the duration is 0 and
// each millisecond counts as a step.
uint32 SyncSim::LatencyInSteps(uint32 latencyMs, uint32 frequency) {
    const uint32 duration = 1000 / (frequency ? frequency : 1);
    if (duration == 0) return latencyMs ? latencyMs : 1;
    uint32 k = latencyMs / duration + (latencyMs % duration ? 1 : 0);
    return k ? k : 1;
}

// Takes five eighths of the round trip and clamps it. With bounds 100 and 200, a round trip of 200
// gives 25 + 100 = 125, and 400 gives 250, cut to 200. The maximum is applied last and wins if the
// bounds cross.
uint32 SyncSim::LatencyFromRTT(uint32 rtt, uint32 minimum, uint32 maximum) {
    uint32 latency = rtt / 8 + rtt / 2;
    if (latency < minimum) latency = minimum;
    if (latency > maximum) latency = maximum;
    return latency;
}

void SyncSim::AdvanceInputStep() {
    // At step 1 with a latency of 5 steps the input step is 1 + 5 + 1 = 7. Taking the maximum
    // keeps it from moving back when the latency shrinks, which would reopen steps already sent.
    m_inputStep = std::max(m_inputStep, m_currentStep + LatencyInSteps(m_latency, m_frequency) + 1);
}

void SyncSim::UpdateRateAverage(float sample) { m_rate.Add(sample); }

bool SyncSim::Create(ReplicaProtocol& protocol, CallContext& call, uint32 stations) {
    Scheduler* scheduler = Scheduler::GetCurrent();
    ScopedLock guard(CallContext::GetStoreLock());
    if (m_state != SyncSimState::Idle || !scheduler) return false;
    ++m_simulationID;
    // The new ID is in place before the master's update is requested, so the other stations get it
    // together with the seed.
    if (IsADuplicationMaster(protocol.GetLocalStation())) protocol.UpdateDataSet(*this, Attributes);
    m_state = SyncSimState::Initialising;
    if (!m_window) m_window = new StepWindow;
    if (call.GetState() == CallContext::CallInProgress || !call.Start()) return false;
    if (IsPlayingBack()) {
        // Playback needs the recorded seed, or the random numbers would differ from those of the
        // recorded run.
        m_random.Seed(m_replayLog->GetReplayHeader().m_uiRNGSeed);
    } else {
        if (IsRecording()) m_replayLog->GetReplayHeader().m_uiRNGSeed = m_seed;
        m_random.Seed(m_seed);
    }
    SessionClock::SetPulsePeriod(RunPulsePeriod);
    m_expectedStations = stations;
    scheduler->QueueJob(new JobInitialize(protocol.GetLink(), call, stations));
    return true;
}

bool SyncSim::CreateAndWait(ReplicaProtocol& protocol, uint32 stations, uint32 timeoutMs) {
    CallContext* call = new CallContext;
    bool done = Create(protocol, *call, stations) && call->Wait(timeoutMs) && call->GetState() == CallContext::CallSuccess;
    // The job holds its own reference, so this release does not take the call away from a job
    // still polling after a timeout.
    call->Release();
    return done;
}

// A negative ID counts the sync objects of all runs.
uint32 SyncSim::CountSyncObjects(const ObjectStore& store, int32 simulationID) const {
    uint32 count = 0;
    ScopedLock guard(CallContext::GetStoreLock());
    const ObjectMap& all = store.GetAll();
    for (uint32 key = all.GetFirstKey(); key != 0; key = all.GetNextKey(key)) {
        if (!SyncObject::IsSyncObjectClass(ROHandle(key).GetClassID())) continue;
        if (simulationID < 0 || static_cast<SyncObject*>(all.Find(key))->GetSimulationID() == simulationID) ++count;
    }
    return count;
}

bool SyncSim::Start(ReplicaProtocol& protocol, Time now) {
    if (m_state != SyncSimState::Ready) return false;
    // m_syncObjects counts the handles given out, including objects other stations create, so
    // Start is refused until those have arrived.
    if (CountSyncObjects(protocol.GetStore(), -1) != m_syncObjects) return false;
    // Zero differs from the first step, 1, so the first PrepareStep does its once-per-step work.
    m_lastPrepared = 0;
    m_lastStepTime = now;
    m_frequency = m_frequencyTarget ? m_frequencyTarget : 1;
    m_nextStepTime = Time(now.GetValue() + StepDuration());
    UpdateRateAverage(static_cast<float>(m_frequency));
    m_measuredInterval = StepDuration();
    AdvanceInputStep();
    // The first record is applied before any step is taken; Step then reads one more after each
    // advance.
    if (IsPlayingBack()) ReadStepRecord(protocol.GetStore());
    m_state = SyncSimState::Running;
    return true;
}

void SyncSim::RecordStationInfo(ReplicaProtocol& protocol, SimStation& local) {
    // While playing back, the station info and the checksum come from the log.
    const bool record = local.IsADuplicationMaster(protocol.GetLocalStation()) && m_state != SyncSimState::Ended &&
                        !IsPlayingBack();
    if (m_adaptive && !IsPlayingBack()) {
        uint32 r = m_maxFrequency;
        // The interval becomes a rate: 20 ms gives 50 Hz, while 10 ms gives 100 and is cut to
        // m_maxFrequency, say 60. An interval of 0 uses the maximum and avoids dividing by zero.
        if (m_measuredInterval != 0) r = std::min(1000 / m_measuredInterval, m_maxFrequency);
        UpdateRateAverage(static_cast<float>(r));
        if (record) {
            local.SetStepFrequency(m_inputStep, static_cast<uint32>(m_rate.value));
            local.SetMaxRTT(m_inputStep, SimStation::MeasureMaxRTT(protocol));
        }
        // Zero marks the interval as not yet measured, and Step fills it in again.
        m_measuredInterval = 0;
    }
    const uint64 t = m_simulationTime.GetValue();
    uint32 c = 0;
    // The checksum mixes values that must agree on all stations: clock, step numbers and a random
    // draw. With clock 100, current step 1 and input step 7 it is 100 + 1 + 7 = 108 plus the draw.
    c = (c + static_cast<uint32>(t)) ^ static_cast<uint32>(t >> 32);
    c += m_currentStep;
    // The draw is made whether or not the checksum is recorded, so the generator advances equally
    // when recording and playing back.
    c += GetRandom(1000);
    c += m_inputStep;
    local.SetSimulationChecksum(m_inputStep, c, record);
}

bool SyncSim::PrepareStep(ReplicaProtocol& protocol, Time now) {
    if (m_state != SyncSimState::Running && m_state != SyncSimState::Stopping) return false;
    // Step calls this again and again while it waits for peers; the work in this block is done
    // once for each current step.
    if (m_currentStep != m_lastPrepared) {
        if (SimStation* local = SimStation::FindLocal(protocol.GetStore())) RecordStationInfo(protocol, *local);
        if (IsRecording()) WriteStepRecord(protocol.GetStore());
        // The input step moves on after its values are set and logged, which closes the steps
        // below it for sending. At current step 2 with a latency of 5 steps, values go into step
        // 7, the input step becomes 8 and step 7 is queued.
        AdvanceInputStep();
        m_lastPrepared = m_currentStep;
    }
    return WindowCheck(protocol, now, m_currentStep, m_inputStep - 1);
}

bool SyncSim::WindowCheck(ReplicaProtocol& protocol, Time now, uint32 current, uint32 lastToQueue) {
    if (!m_window) return false;
    bool ready = true;
    const ObjectStore& store = protocol.GetStore();
    const ROHandle local = store.GetLocalStation();
    for (SimStation* s : SimStation::All(store)) {
        if (s->IsADuplicationMaster(local)) continue;
        s->DeliverQueuedSteps(store);
        // Step is about to advance to current + 1, so a peer's input must reach that far.
        if (s->GetReceivedUpTo() < current + 1) ready = false;
    }
    uint32 i = m_window->GetIndex();
    const uint32 p = m_window->At(i).last;
    if (lastToQueue > p) {
        ++i;
        // A new range starts right after the last one, so the ranges join without gaps.
        m_window->At(i) = StepWindow::Range{p + 1, lastToQueue};
        // Earlier ranges are repeated to make up for lost messages. With a redundancy of 1, range
        // 4 goes out together with range 3; near the start the span is cut off at range 0.
        SendRanges(protocol, i < m_redundancy ? 0 : i - m_redundancy, i);
        m_window->SetIndex(i);
    } else if (!ready) {
        // The deadline is set once for the step being waited on, otherwise each call would push it
        // further away.
        if (m_window->deadlineStep != current) {
            m_window->deadline = Time(m_nextStepTime.GetValue() + StepDuration());
            m_window->deadlineStep = current;
        }
        if (now > m_window->deadline) {
            Resend(protocol, m_window->GetIndex());
            // Starting the wait anew spaces repeated resends at least one step duration apart.
            m_window->deadline = Time(now.GetValue() + StepDuration());
        }
    }
    return ready;
}

void SyncSim::SendRanges(ReplicaProtocol& protocol, uint32 a, uint32 b) {
    const ObjectStore& store = protocol.GetStore();
    SimStation* local = SimStation::FindLocal(store);
    if (!local) return;
    // Each peer gets one unbroken span, from the start of range a to the end of range b.
    for (SimStation* s : SimStation::All(store))
        if (s != local) local->SendQueueSteps(protocol, *s, m_window->At(a).first, m_window->At(b).last);
}

void SyncSim::Resend(ReplicaProtocol& protocol, uint32 index) {
    const ObjectStore& store = protocol.GetStore();
    SimStation* local = SimStation::FindLocal(store);
    if (!local) return;
    for (SimStation* s : SimStation::All(store)) {
        if (s == local) continue;
        // A peer older than every range held gets everything from the oldest.
        const uint32 l = m_window->FindResendStart(s->GetAcknowledgedStep());
        local->SendQueueSteps(protocol, *s, m_window->At(l).first, m_window->At(index).last);
    }
}

void SyncSim::Adapt(const ObjectStore& store) {
    // The target chosen after the previous step takes effect now, and the one chosen below waits
    // for the next step.
    m_frequency = m_frequencyTarget ? m_frequencyTarget : 1;
    SimStation* local = SimStation::FindLocal(store);
    uint32 f = local ? local->GetStationInfo().GetCurrent(SimStation::StepFrequency) : 0;
    uint32 r = 0;
    for (SimStation* s : SimStation::All(store)) {
        // The slowest station sets the pace and the longest round trip sets the latency. Rates of
        // 60 and 45 with round trips of 80 and 200 give 45 Hz and 125 ms under bounds of 100 and
        // 200. All stations must hold the same values here to reach the same result.
        f = std::min(f, s->GetStationInfo().GetCurrent(SimStation::StepFrequency));
        r = std::max(r, s->GetStationInfo().GetCurrent(SimStation::MaxRTT));
    }
    m_latency = LatencyFromRTT(r, m_minLatency, m_maxLatency);
    // A lowest rate of 0 means some station has no rate for this step, and the old target stays.
    if (m_adaptive && f > 0) m_frequencyTarget = f;
}

StepResult SyncSim::Step(ReplicaProtocol& protocol, Time now) {
    if (m_state == SyncSimState::Ended || m_state == SyncSimState::Failed) return StepResult::Ended;
    if (m_state != SyncSimState::Running && m_state != SyncSimState::Stopping) return StepResult::Waiting;
    const bool ready = PrepareStep(protocol, now);
    // Measured before the ready test, so in an adaptive run time spent waiting for peers does not
    // count as this station's own slowness.
    if (m_measuredInterval == 0) m_measuredInterval = static_cast<uint32>(now.GetValue() - m_lastStepTime.GetValue());
    if (!ready) return StepResult::Waiting;
    if (m_adaptive && m_nextStepTime > now) return StepResult::TooEarly;
    const ObjectStore& store = protocol.GetStore();
    SimStation* local = SimStation::FindLocal(store);
    if (!local || !local->CompareChecksum(store, SimStation::SimulationChecksum)) {
        // The step is noted before CloseReplayLog, which writes the header of a recording one last
        // time.
        if (m_replayLog) m_replayLog->GetReplayHeader().m_uiDivergingStep = m_currentStep;
        m_state = SyncSimState::Failed;
        CloseReplayLog();
        return StepResult::ChecksumMismatch;
    }
    if (m_divergence) {
        m_state = SyncSimState::Failed;
        return StepResult::Divergence;
    }
    // The step number moves first, so the datasets take up the input meant for the new step.
    ++m_currentStep;
    {
        ScopedLock guard(CallContext::GetStoreLock());
        const ObjectMap& all = store.GetAll();
        for (uint32 key = all.GetFirstKey(); key != 0; key = all.GetNextKey(key))
            if (SyncObject::IsSyncObjectClass(ROHandle(key).GetClassID()))
                static_cast<SyncObject*>(all.Find(key))->StepDatasets(m_currentStep);
    }
    Adapt(store);
    const uint32 d = StepDuration();
    m_lastStepTime = now;
    m_nextStepTime = Time(now.GetValue() + d);
    // The simulation clock advances by the nominal duration, not by measured time, because it
    // feeds the checksum and must be equal on all stations.
    m_simulationTime = Time(m_simulationTime.GetValue() + d);
    if (IsPlayingBack()) {
        ReadStepRecord(store);
        if (m_replayLog->GetReplayHeader().m_uiDivergingStep == m_inputStep) return StepResult::PlaybackEnd;
    }
    // An end step of 0 means no stop was asked for; step numbers begin at 1, so it does not match.
    if (m_currentStep == m_endStep) {
        m_state = SyncSimState::Ended;
        return StepResult::Ended;
    }
    return StepResult::Stepped;
}

bool SyncSim::Stop() {
    if (m_state != SyncSimState::Running) return false;
    CloseReplayLog();
    // Input already under way is still played out. With the input step at 8, the run goes on to
    // step 9 and ends there.
    m_endStep = m_inputStep + 1;
    m_state = SyncSimState::Stopping;
    return true;
}

ROHandle SyncSim::GetStationAt(const ObjectStore& store, uint32 index) {
    std::vector<Station*> stations = Station::All(store);
    return index < stations.size() ? stations[index]->GetHandle() : ROHandle();
}

// IDs come from a counter, so stations making the same calls in the same order arrive at the same
// handles without exchanging them. For a station elsewhere just the handle is returned and
// counted; its master builds the object.
ROHandle SyncSim::CreateSyncObject(ReplicaProtocol& protocol, uint32 classID, ROHandle station) {
    const bool allowed = m_state == SyncSimState::Ready ||
                         (m_state == SyncSimState::Initialising && classID == SimStation::GetClassID());
    // The counter is one byte, so 255 objects is the limit for a run.
    if (!allowed || !SyncObject::IsSyncObjectClass(classID) || m_syncObjects == 0xFF || station.GetValue() == 0) return ROHandle();
    const uint32 id = static_cast<uint32>(m_syncObjects) + 1;
    const ROHandle handle(classID, id);
    ObjectStore& store = protocol.GetStore();
    if (station == store.GetLocalStation()) {
        ReplicatedObject* object = ReplicatedObject::CreateImpl(classID, id, store);
        if (!object) return ROHandle();
        // The ID and master are set before Publish, so the object does not go out without them.
        static_cast<SyncObject*>(object)->SetSimulationID(m_simulationID);
        object->SetMasterStation(store.GetLocalStation(), ReplicatedObject::FirstMasterVersion);
        if (!object->Publish(store)) {
            object->ReleaseMainReference();
            return ROHandle();
        }
        static_cast<SyncObject*>(object)->PerformAssociation();
    }
    // Counted after success, so a failed local creation uses up no ID.
    m_syncObjects = static_cast<uint8>(id);
    return handle;
}

// True means deletion was permitted, even if the object is absent or has another master.
bool SyncSim::DeleteSyncObject(ReplicaProtocol& protocol, ROHandle handle) {
    if (m_state != SyncSimState::Ended && m_state != SyncSimState::Failed) return false;
    SyncObject* object = SyncObject::Find(protocol.GetStore(), handle);
    if (object && object->IsADuplicationMaster(protocol.GetLocalStation())) protocol.DeleteObject(*object);
    return true;
}

float SyncSim::GetRandomReal(float scale) {
    // The low 16 bits give 65536 equal parts: 32768 yields half of scale, and scale itself is not
    // reached.
    return scale * static_cast<float>(m_random.NextWord() % 65536u) / 65536.0f;
}

void SyncSim::AddUserChecksum(ReplicaProtocol& protocol, uint32 index, uint32 value) {
    SimStation* local = SimStation::FindLocal(protocol.GetStore());
    if (!local) return;
    if (m_state == SyncSimState::Ended) return;
    if (IsPlayingBack()) {
        // Playback compares with the logged value instead of storing a new one, and the next Step
        // that gets past its waits reports the divergence.
        if (!local->CheckUserChecksum(m_inputStep, index, value)) SetDivergence();
        return;
    }
    local->AddUserChecksum(m_inputStep, index, value, true);
}

bool SyncSim::CompareUserChecksum(const ObjectStore& store, uint32 index) const {
    SimStation* local = SimStation::FindLocal(store);
    return local && index < SimStation::UserChecksumCount && local->CompareChecksum(store, index);
}

// The simulation ID is left alone: Create raises it, so objects left from this run can be told
// from those of the next.
void SyncSim::ResetRun() {
    m_expectedStations = 0;
    m_syncObjects = 0;
    m_simulationTime = Time(0);
    m_currentStep = 1;
    m_inputStep = 0;
    m_endStep = 0;
    m_state = SyncSimState::Idle;
    m_frequency = 30;
    m_frequencyTarget = 30;
    m_maxFrequency = 60;
    m_minLatency = 100;
    m_maxLatency = 200;
    m_latency = 150;
    m_redundancy = 1;
    m_divergence = false;
    m_adaptive = true;
    // A run that ended with a divergence may still hold its log.
    CloseReplayLog();
}

bool SyncSim::OpenReplayLog(ReplayFileSystem& fileSystem, const WChar* name, bool playback) {
    // The log has to be open before Create, which takes the seed from its header or stores it
    // there.
    if (m_state != SyncSimState::Idle || m_replayLog) return false;
    auto* log = new SyncSimReplayLog(fileSystem);
    m_playback = playback;
    const bool opened = playback ? log->OpenForRead(name) && log->ReadHeader() : log->OpenForWrite(name);
    if (!opened) {
        delete log;
        m_playback = false;
        return false;
    }
    m_replayLog = log;
    return true;
}

bool SyncSim::StartRecording(ReplayFileSystem& fileSystem, const WChar* name) {
    return OpenReplayLog(fileSystem, name, false);
}

bool SyncSim::StartPlayback(ReplayFileSystem& fileSystem, const WChar* name) {
    return OpenReplayLog(fileSystem, name, true);
}

void SyncSim::CloseReplayLog() {
    if (!m_replayLog) return;
    // The mode is asked while the log is still held. The last header write keeps values set since
    // the last record, such as the diverging step.
    if (IsRecording()) m_replayLog->WriteHeader();
    m_replayLog->Close();
    delete m_replayLog;
    m_replayLog = nullptr;
    m_playback = false;
}

void SyncSim::WriteStepRecord(const ObjectStore& store) {
    Message record;
    record.AddUInt32(m_currentStep).AddUInt32(m_inputStep);
    std::vector<const SyncObject*> mastered;
    {
        ScopedLock guard(CallContext::GetStoreLock());
        const ObjectMap& all = store.GetAll();
        for (uint32 key = all.GetFirstKey(); key != 0; key = all.GetNextKey(key)) {
            if (!SyncObject::IsSyncObjectClass(ROHandle(key).GetClassID())) continue;
            const auto* object = static_cast<const SyncObject*>(all.Find(key));
            // The object count is written as one byte, hence the limit of 255.
            if (object->IsADuplicationMaster(store.GetLocalStation()) && mastered.size() < 0xFF) mastered.push_back(object);
        }
        record.AddByte(static_cast<uint8>(mastered.size()));
        // The lock is still held because the list has plain pointers into the store.
        for (const SyncObject* object : mastered) {
            record.AddUInt32(object->GetHandle().GetValue());
            object->AddDatasets(record, m_inputStep, m_inputStep);
        }
    }
    m_replayLog->WriteRecord(SyncSimReplayLog::StepRecord, record);
    SyncSimReplayHeader& header = m_replayLog->GetReplayHeader();
    header.m_uiLastStep = m_currentStep;
    header.m_uiLastInputStep = m_inputStep;
    header.m_uiLastSimClock = static_cast<uint32>(m_simulationTime.GetValue());
    header.m_uiLastSSF = m_frequency;
    // Rewriting the header after each record keeps its last-step values in line with the records,
    // even if the run breaks off.
    m_replayLog->WriteHeader();
}

void SyncSim::ReadStepRecord(const ObjectStore& store) {
    Message record;
    uint32 type = 0;
    if (m_replayLog->ReadRecord(type, record) == 0) return;
    ApplyReplayStep(store, record);
}

// Values go to the input step named in the record, not to m_inputStep. Objects handled before a
// failure keep what they were given.
bool SyncSim::ApplyReplayStep(const ObjectStore& store, Message& record) {
    uint32 current = 0, step = 0;
    uint8 count = 0;
    if (!record.ExtractValues(current, step, count)) return false;
    ScopedLock guard(CallContext::GetStoreLock());
    for (uint32 i = 0; i < count; ++i) {
        uint32 handle = 0;
        if (!record.ExtractUInt32(handle)) return false;
        SyncObject* object = SyncObject::Find(store, ROHandle(handle));
        // Where an object's values end is known only to the object, so the
        // rest of a record after one that cannot be applied is left unread.
        // A log names only objects this station masters.
        if (!object || !object->IsADuplicationMaster(store.GetLocalStation())) return false;
        if (!object->ExtractDatasets(record, step, step, 0)) return false;
    }
    return true;
}


bool SyncSim::Terminate(ReplicaProtocol& protocol) {
    if (m_state != SyncSimState::Ended && m_state != SyncSimState::Failed) return false;
    ObjectStore& store = protocol.GetStore();
    if (SimStation* local = SimStation::FindLocal(store)) DeleteSyncObject(protocol, local->GetHandle());
    delete m_window;
    m_window = nullptr;
    // False here means objects of this run remain, perhaps those of other stations, and the caller
    // can try again later: the window pointer is null by then, and deleting it again does nothing.
    if (CountSyncObjects(store, m_simulationID) != 0) return false;
    ResetRun();
    return true;
}

}  // namespace Replication
