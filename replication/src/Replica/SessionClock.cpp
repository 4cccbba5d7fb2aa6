/*
 * Gives all stations of a session a common time, kept as a signed offset to each station's local
 * system clock. The master's clock is the reference; on replicas a repeating job asks it for the
 * time, and OnSyncResponse turns each answer into an estimate that AdjustSample feeds into the
 * offset. The clock of the installed store also publishes its offset in one atomic word, from
 * which log lines and stamps read the time without a lock. A change of master stops the job on the
 * new master and starts it on the old one. SessionClockExtension ties this to a protocol by
 * installing the time source and the callback that creates the clock with the session.
 */
#include "replication/Replica/SessionClock.h"

#include "replication/Core/CallContext.h"
#include "replication/Core/Job.h"
#include "replication/Core/LogLineHeader.h"
#include "replication/Core/Message.h"
#include "replication/Core/ProductHooks.h"
#include "replication/Core/Scheduler.h"
#include "replication/Core/SystemError.h"
#include "replication/Core/TextFormat.h"
#include "replication/Replica/CallMethod.h"
#include "replication/Replica/MasterChange.h"
#include "replication/Replica/MethodIDGenerator.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ROCallContext.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/SessionContext.h"
#include "replication/Replica/Station.h"
#include "replication/Replica/WellKnownHandle.h"

#include <atomic>

namespace Replication {

namespace {

constexpr uint32 DefaultSynchronisedAfter = 10;
constexpr int32 DefaultPulsePeriod = 2000;
constexpr uint32 DefaultFastPulses = 10;
// The settings are atomic because they are set and read without the store lock. They are shared by
// all clocks of the process.
std::atomic<uint32> g_synchronisedAfter{DefaultSynchronisedAfter};
std::atomic<int32> g_pulsePeriod{DefaultPulsePeriod};
std::atomic<uint32> g_fastPulses{DefaultFastPulses};

uint16 AdjustTimeID() { return MethodIDGenerator::GenerateID(u"AdjustTime"); }
uint16 SyncRequestID() { return MethodIDGenerator::GenerateID(u"SyncRequest"); }
uint16 SyncResponseID() { return MethodIDGenerator::GenerateID(u"SyncResponse"); }

// The local clock: the system clock, never the layer time, which may be the session time itself.
uint64 LocalNow() { return Time::GetSystemTime().GetValue(); }

// The installed store's clock publishes its offset here, valid bit and
// offset in one word, so log lines and update stamps of any thread read the
// session time without the store lock.
constexpr uint64 PublishedValid = 1ull << 32;
// The store whose clock may publish; null while no time source is installed.
std::atomic<const ObjectStore*> g_timeSourceStore{nullptr};
// The clock that published last. The pointer is only compared, never followed, so a clock can
// recognise and withdraw its own publication.
std::atomic<const SessionClock*> g_publisher{nullptr};
std::atomic<uint64> g_published{0};

// Rebuilds the session time from the published word; 0 means no valid time. The low half is
// widened with its sign: an offset of -500 is stored as 0xFFFFFE0C, becomes -500 again in the
// casts, and the unsigned addition then takes 500 off the local time.
uint64 PublishedSessionTime() {
    const uint64 word = g_published.load(std::memory_order_acquire);
    if (!(word & PublishedValid)) return 0;
    const uint64 s = LocalNow() + static_cast<uint64>(static_cast<int64>(static_cast<int32>(static_cast<uint32>(word))));
    // A real time of 0 is moved to 1, because 0 already means that there is none.
    return s == 0 ? 1 : s;
}
// Log lines carry the low 32 bits, so the value they show wraps.
uint32 PublishedSessionTimeForLog() { return static_cast<uint32>(PublishedSessionTime()); }

struct ClockClassSet {
    explicit ClockClassSet(const ROClass* root) : clock(root) {}
    SessionClockClass clock;
    WellKnownHandle handle;
};

// Built on the first call, when the root class is looked up as the base. The root class therefore
// has to be in the table before anything here is used.
ClockClassSet& ClockClasses() {
    ROClassesTable::GetCount();
    static ClockClassSet set(ROClassesTable::GetClass(CoreClasses::RootROClassID));
    return set;
}

// Asks the master for its time, fast until enough answers came, then at
// the pulse period.
class JobSendPulse : public Job {
public:
    // The job owns one reference to the link and gives it back in its destructor. Holding the link
    // and not the protocol lets the job outlive the protocol.
    explicit JobSendPulse(ProtocolLink* link) : Job(u"SessionClock::JobSendPulse"), m_link(link) {}
    ~JobSendPulse() override { m_link->Release(); }
    // Sets a mark only; the job completes the next time it executes.
    void Cancel() { m_cancelled = true; }
    void Execute() override {
        // Protocol and clock are looked up anew on every run. If either is gone, or the job was
        // cancelled, the job completes instead of waiting for another turn.
        ReplicaProtocol* protocol = m_link->Get();
        SessionClock* clock = protocol && !m_cancelled ? SessionClock::GetInstance(protocol->GetStore()) : nullptr;
        if (!clock) {
            SetState(Complete);
            return;
        }
        clock->SendSyncRequest(*protocol);
        // Answers are counted, not requests, so lost messages prolong the fast phase. With the
        // default settings the first ten answers are gathered at the fast rate, after which the
        // job waits 2000 between requests.
        const int32 period = clock->GetResponseCount() < SessionClock::GetFastPulseCount()
                                 ? static_cast<int32>(SessionClock::FastPulseMs)
                                 : SessionClock::GetPulsePeriod();
        // The scheduler adds a delay as a signed number: -1 is due at once.
        WaitFor(period < 0 ? 0u : static_cast<uint32>(period));
    }

private:
    ProtocolLink* m_link;
    bool m_cancelled = false;
};

}  // namespace

SessionClockClass::SessionClockClass(const ROClass* base)
    : ROClass(u"SessionClock", base), m_adjustID(AdjustTimeID()), m_requestID(SyncRequestID()),
      m_responseID(SyncResponseID()) {}

ReplicatedObject* SessionClockClass::CreateDO(ROHandle handle) const { return new SessionClock(handle); }

// Hands a call to the matching handler. Fields are extracted in the order the senders add them,
// and a short message returns false before the clock is touched. The message's own time is passed
// on so that handlers can account for the delay since it was received.
bool SessionClockClass::CallMethod(Replication::CallMethod& call) const {
    auto* clock = static_cast<SessionClock*>(call.GetTarget());
    if (!clock) return false;
    Message& p = call.GetParameters();
    const uint16 method = call.GetMethodID();
    if (method == m_adjustID) {
        uint64 difference = 0;
        if (!p.ExtractUInt64(difference)) return false;
        // The difference travels as an unsigned number, and the cast restores its sign.
        clock->OnAdjustTime(call.GetOrigin(), static_cast<int64>(difference));
        return true;
    }
    if (method == m_requestID) {
        uint64 stamp = 0;
        if (!p.ExtractUInt64(stamp)) return false;
        clock->OnSyncRequest(call.GetProtocol(), call.GetOrigin(), stamp, p.GetTime());
        return true;
    }
    if (method == m_responseID) {
        uint64 stamp = 0, current = 0;
        int32 dispatch = 0;
        if (!p.ExtractUInt64(stamp) || !p.ExtractUInt64(current) || !p.ExtractInt32(dispatch)) return false;
        clock->OnSyncResponse(call.GetOrigin(), stamp, current, dispatch, p.GetTime());
        return true;
    }
    return false;
}

SessionClock::SessionClock(ROHandle handle) : ReplicatedObject(handle) {}

SessionClock::~SessionClock() {
    StopPulses();
    const SessionClock* self = this;
    // Withdraws the published time only if this clock was the publisher, so destroying another
    // store's clock leaves the word alone.
    if (g_publisher.compare_exchange_strong(self, nullptr)) g_published.store(0, std::memory_order_release);
}

// Publishes the current offset if this is the clock of the installed store. The pointer comparison
// comes first and spares the store lookup after the first publication. Needed after every change
// of offset or validity, or readers without the lock keep the old time.
void SessionClock::PublishTime() const {
    const ObjectStore* store = g_timeSourceStore.load();
    if (!store || (g_publisher.load() != this && GetInstance(*store) != this)) return;
    g_publisher.store(this);
    // The offset is made unsigned at 32 bits before it is widened. Widened with its sign, a
    // negative offset would set all upper bits, the valid bit included, even for a clock with no
    // time.
    g_published.store((m_valid ? PublishedValid : 0) | static_cast<uint32>(m_offset), std::memory_order_release);
}

// Makes the clock of this store the source for stamps and log lines, or removes the source when
// the store is null. The old word is cleared before the readers are switched, so they do not pick
// up an offset from the previous store.
void SessionClock::InstallTimeSource(const ObjectStore* store) {
    g_timeSourceStore.store(store);
    g_publisher.store(nullptr);
    g_published.store(0, std::memory_order_release);
    Time::SetStampSource(store ? &PublishedSessionTime : nullptr);
    LogLineHeader::SetClockCallback(store ? &PublishedSessionTimeForLog : nullptr);
    if (!store) return;
    // A clock that already exists publishes at once; otherwise the time would stay unavailable
    // until its next adjustment.
    if (SessionClock* clock = GetInstance(*store)) {
        ScopedLock guard(CallContext::GetStoreLock());
        clock->PublishTime();
    }
}

const ObjectStore* SessionClock::GetTimeSourceStore() { return g_timeSourceStore.load(); }

uint64 SessionClock::GetPublishedSessionTime() { return PublishedSessionTime(); }

void SessionClock::RegisterClass() {
    ClockClassSet& set = ClockClasses();
    ROClassesTable::RegisterOnce(set.clock);
    // The handle is registered with the class ID, so the class has to come first. The test lets
    // this be called again without a second registration.
    if (!set.handle.IsRegistered()) set.handle.Register(set.clock.GetClassID());
}

void SessionClock::UnregisterClass() {
    ClockClassSet& set = ClockClasses();
    // Undone in the reverse order of RegisterClass, as the handle refers to the class.
    set.handle.Unregister();
    ROClassesTable::Unregister(set.clock);
}

uint32 SessionClock::GetClassID() { return ClockClasses().clock.GetClassID(); }
WellKnownHandle& SessionClock::GetWellKnown() { return ClockClasses().handle; }

// Returns null both when the clock feature is not registered and when the store has no clock yet.
SessionClock* SessionClock::GetInstance(const ObjectStore& store) {
    WellKnownHandle& handle = GetWellKnown();
    if (!handle.IsRegistered()) return nullptr;
    ScopedLock guard(CallContext::GetStoreLock());
    return store.Contains(handle.GetHandle()) ? static_cast<SessionClock*>(store.Find(handle.GetHandle())) : nullptr;
}

// Distinguishes two cases by value: 0 means that there is no clock, while a clock that has no time
// yet gives 1.
Time SessionClock::GetCurrentSessionTime(const ObjectStore& store) {
    const SessionClock* clock = GetInstance(store);
    return clock ? clock->GetSessionTime() : Time(0);
}

bool SessionClock::IsSynchronised(const ObjectStore& store) {
    const SessionClock* clock = GetInstance(store);
    ScopedLock guard(CallContext::GetStoreLock());
    return clock && clock->m_synchronised;
}

// If the clock was never registered there is nothing to wait for, so joining is not held up.
bool SessionClock::IsReadyToJoin(const ObjectStore& store) { return !GetWellKnown().IsRegistered() || IsSynchronised(store); }

bool SessionClock::SetSynchronisedAfterCount(uint32 count) {
    if (count == 0) {
        REPL_SIGNAL(ResultCode::ParameterOutOfRange);
        return false;
    }
    g_synchronisedAfter = count;
    return true;
}

// The only negative value allowed is -1, which JobSendPulse turns into no delay at all. Zero and
// other negative values are refused and the old period stays.
bool SessionClock::SetPulsePeriod(int32 ms) {
    if (ms != -1 && ms <= 0) {
        REPL_SIGNAL(ResultCode::ParameterOutOfRange);
        return false;
    }
    g_pulsePeriod = ms;
    return true;
}

// Zero is refused because AdjustSample divides by this count.
bool SessionClock::SetFastPulseCount(uint32 count) {
    if (count == 0) {
        REPL_SIGNAL(ResultCode::ParameterOutOfRange);
        return false;
    }
    g_fastPulses = count;
    return true;
}

uint32 SessionClock::GetSynchronisedAfterCount() { return g_synchronisedAfter; }
int32 SessionClock::GetPulsePeriod() { return g_pulsePeriod; }
uint32 SessionClock::GetFastPulseCount() { return g_fastPulses; }

void SessionClock::ResetSettings() {
    g_synchronisedAfter = DefaultSynchronisedAfter;
    g_pulsePeriod = DefaultPulsePeriod;
    g_fastPulses = DefaultFastPulses;
}

Time SessionClock::GetSessionTime() const {
    ScopedLock guard(CallContext::GetStoreLock());
    // No sample yet: 1 is returned and not 0, which GetCurrentSessionTime uses for a missing
    // clock.
    if (!m_valid) return Time(1);
    const uint64 s = LocalNow() + static_cast<uint64>(static_cast<int64>(m_offset));
    return Time(s == 0 ? 1 : s);
}

// Jumps straight to the given time, without averaging. For a time of 1000 at a local 1500 the
// offset becomes -500; subtracting as unsigned 32-bit numbers gives the right sign as long as the
// real distance fits 32 signed bits.
bool SessionClock::SetSessionTime(Time t) {
    ScopedLock guard(CallContext::GetStoreLock());
    const int32 sample = static_cast<int32>(static_cast<uint32>(t.GetValue()) - static_cast<uint32>(LocalNow()));
    m_average.accumulated += 1.0f;
    // The average restarts from this sample, so that later estimates are blended with the new
    // offset and not with the one before the jump.
    m_average.value = static_cast<float>(sample);
    m_offset = sample;
    m_valid = true;
    PublishTime();
    return true;
}

// Takes the first estimate as it is and blends later ones into the average. SetSessionTime locks
// again while the lock is held here, so the store lock has to be re-entrant.
void SessionClock::AdjustSample(Time estimate) {
    ScopedLock guard(CallContext::GetStoreLock());
    if (!m_valid) {
        SetSessionTime(estimate);
        return;
    }
    const double x = static_cast<double>(static_cast<float>(estimate.GetValue())) - static_cast<double>(LocalNow());
    // Recomputed for every sample, so a changed fast pulse count takes effect with the next one.
    // The default count of 10 gives 0.1.
    m_average.factor = 1.0f / static_cast<float>(GetFastPulseCount());
    m_average.Add(static_cast<float>(static_cast<int32>(x)));
    m_offset = static_cast<int32>(m_average.value);
    PublishTime();
}

// Starts the session time at 0 and marks the clock synchronised without any answers, since the
// creator of a session is its own reference.
bool SessionClock::ResetToZero() {
    SetSessionTime(Time(0));
    ScopedLock guard(CallContext::GetStoreLock());
    m_synchronised = true;
    return true;
}

// Sends the local time to the master as a stamp. The request is noted under the lock, but the call
// is made outside it, with m_requesting turning away a second request in the meantime.
bool SessionClock::SendSyncRequest(ReplicaProtocol& protocol) {
    uint64 stamp = 0;
    {
        ScopedLock guard(CallContext::GetStoreLock());
        if (m_requesting) return false;
        m_requesting = true;
        stamp = LocalNow();
        // Noted before sending, so that even a very quick answer finds its stamp. The slots are
        // used in a ring: when all are taken the oldest is overwritten, and a late answer to that
        // request is ignored.
        m_outstanding[m_nextOutstanding++ % OutstandingRequests] = stamp;
    }
    RMCContext* call = new RMCContext(protocol, GetHandle(), SyncRequestID());
    call->SetROFlags(ROCallContext::ToMaster | ROCallContext::WithDelivery8 | ROCallContext::WithoutDelivery1 |
                     ROCallContext::OneWay);
    if (Message* parameters = call->InitCall()) parameters->AddUInt64(stamp);
    const bool sent = call->Call();
    call->Release();
    ScopedLock guard(CallContext::GetStoreLock());
    m_requesting = false;
    return sent;
}

// Answers with the session time, the untouched stamp and the time the request spent here since it
// was received. Returning the stamp lets the asker measure the round trip on its own clock alone.
// A station that is no longer master stays silent.
void SessionClock::OnSyncRequest(ReplicaProtocol& protocol, ROHandle from, uint64 stamp, Time received) {
    if (!IsADuplicationMaster(protocol.GetLocalStation())) return;
    const uint64 s = GetSessionTime().GetValue();
    const int32 d = static_cast<int32>(LocalNow() - received.GetValue());
    RMCContext* call = new RMCContext(protocol, GetHandle(), SyncResponseID());
    call->SetROFlags(ROCallContext::WithDelivery8 | ROCallContext::WithoutDelivery1 | ROCallContext::OneWay);
    call->SetTargetStation(from);
    if (Message* parameters = call->InitCall()) parameters->AddUInt64(stamp).AddUInt64(s).AddInt32(d);
    call->Call();
    call->Release();
}

// Finds and uses up a stamp, so a repeated answer to the same request has no effect. A slot of 0
// is free and therefore never matches. The caller holds the store lock.
bool SessionClock::TakeOutstanding(uint64 stamp) {
    for (uint64& sent : m_outstanding) {
        if (sent != 0 && sent == stamp) {
            sent = 0;
            return true;
        }
    }
    return false;
}

// Estimates the master's present time from one answer. Suppose a request was stamped 1000, its
// answer came in at 1100 and is handled at 1110, with a session time of 5000 and a dispatch of 20.
// Then q is 10, r is 110, h is (110 - 10 - 20) / 2 = 40, and the estimate is 5000 + 40 + 10 =
// 5050.
void SessionClock::OnSyncResponse(ROHandle from, uint64 stamp, uint64 current, int32 dispatch, Time received) {
    ScopedLock guard(CallContext::GetStoreLock());
    // Only the master's answer to a request of ours moves the clock.
    if (!(from == GetMasterStation()) || !TakeOutstanding(stamp)) return;
    const uint64 now = LocalNow();
    const int32 q = static_cast<int32>(now - received.GetValue());
    const int32 r = static_cast<int32>(static_cast<uint32>(now) - static_cast<uint32>(stamp));
    // Half of the pure travel time: waiting on either side is taken out, and the way there and
    // back are assumed to take equally long. The difference is formed in 64 bits so that it cannot
    // overflow.
    const int32 h = static_cast<int32>((static_cast<int64>(r) - q - dispatch) / 2);
    const uint64 estimate = current + static_cast<uint64>(static_cast<int64>(h) + q);
    AdjustSample(Time(estimate));
    ++m_responses;
    // Answers do not take the flag back once it is set, even if the required count is raised
    // later.
    if (!m_synchronised && m_responses >= GetSynchronisedAfterCount()) m_synchronised = true;
}

void SessionClock::OnAdjustTime(ROHandle from, int64 difference) {
    if (!(from == GetMasterStation())) return;
    // The unsigned addition wraps, so a negative difference moves the time back: -200 on 5000
    // gives 4800.
    SetSessionTime(Time(GetSessionTime().GetValue() + static_cast<uint64>(difference)));
}

// Sends a shift of the session time to the duplication set; only the master may do so. No clock is
// moved here: that happens in OnAdjustTime on the stations that get the call, so the result tells
// only whether it was sent.
bool SessionClock::AdjustTime(ReplicaProtocol& protocol, int64 difference) {
    if (!IsADuplicationMaster(protocol.GetLocalStation())) return false;
    RMCContext* call = new RMCContext(protocol, GetHandle(), AdjustTimeID());
    call->SetROFlags(ROCallContext::ToDuplicationSet | ROCallContext::OneWay);
    if (Message* parameters = call->InitCall()) parameters->AddUInt64(static_cast<uint64>(difference));
    const bool sent = call->Call();
    call->Release();
    return sent;
}

void SessionClock::StartPulses(ReplicaProtocol& protocol) {
    Scheduler* scheduler = Scheduler::GetCurrent();
    // An existing job means that pulses are running, so a second start changes nothing.
    if (m_pulse || !scheduler) return;
    m_pulse = new JobSendPulse(protocol.GetLink());
    // A reference of the clock's own, which keeps m_pulse usable in StopPulses even after the
    // scheduler has let go of the job.
    m_pulse->AddRef();
    scheduler->QueueJob(m_pulse);
}

void SessionClock::StopPulses() {
    if (!m_pulse) return;
    // Marked before the removal, so that a job which still gets to run finishes without sending
    // another request.
    static_cast<JobSendPulse*>(m_pulse)->Cancel();
    if (Scheduler* scheduler = Scheduler::GetCurrent()) scheduler->RemoveJob(m_pulse);
    m_pulse->Release();
    m_pulse = nullptr;
}

void SessionClock::Arrived(ReplicaProtocol& protocol) {
    // Only a replica asks for the time; the master is what the others ask.
    if (IsADuplica(protocol.GetLocalStation())) StartPulses(protocol);
}

// Swaps the roles after a change of master: the new master stops asking, the old one begins. Other
// replicas need no change, because their requests are addressed to the master, whichever station
// that is.
void SessionClock::OperationCompleted(Operation& operation) {
    MasterMove move;
    if (!ReadMasterMove(operation, move)) return;
    ReplicaProtocol* protocol = move.protocol;
    const ROHandle oldMaster = move.oldMaster, newMaster = move.newMaster;
    const ROHandle local = protocol->GetLocalStation();
    if (newMaster == local) {
        StopPulses();
        // The new reference keeps the time it had.
        ScopedLock guard(CallContext::GetStoreLock());
        m_synchronised = true;
    } else if (oldMaster == local) {
        StartPulses(*protocol);
    }
}

const WChar SessionClockExtension::ClassName[] = u"SessionClockExtension";

// From here on a created session gets a clock, and the protocol's store supplies the time for
// stamps and log lines.
SessionClockExtension::SessionClockExtension(ReplicaProtocol& protocol)
    : SystemComponent(DefaultProductHooks::SessionClockName), m_link(protocol.GetLink()), m_installed(true) {
    protocol.GetSessionContext().AddSessionCreatedCallback(&SessionClock::SessionCreated);
    SessionClock::InstallTimeSource(&protocol.GetStore());
}

SessionClockExtension::~SessionClockExtension() {
    // Has to precede the release, as it reaches the protocol through the link.
    RemoveCallback();
    m_link->Release();
}

// Called both at termination and on destruction; the flag makes the second call do nothing.
void SessionClockExtension::RemoveCallback() {
    if (!m_installed) return;
    m_installed = false;
    if (ReplicaProtocol* protocol = m_link->Get()) {
        protocol->GetSessionContext().RemoveSessionCreatedCallback(&SessionClock::SessionCreated);
        // The time source is removed only if it is still this protocol's store, so one installed
        // later for another store stays in force.
        if (SessionClock::GetTimeSourceStore() == &protocol->GetStore()) SessionClock::InstallTimeSource(nullptr);
    }
}

bool SessionClockExtension::IsAKindOf(const WChar* className) const {
    return CompareText(className, ClassName) == 0 || SystemComponent::IsAKindOf(className);
}

// Holds initialization back until the clock is synchronised. On the creator that is immediate
// through ResetToZero, on a joining station it takes the configured number of answers. Without a
// protocol it stays false.
bool SessionClockExtension::ContinueInitialization() {
    ReplicaProtocol* protocol = m_link->Get();
    return protocol && SessionClock::IsReadyToJoin(protocol->GetStore());
}

bool SessionClockExtension::BeginTermination() {
    RemoveCallback();
    return true;
}

// Called while the session is being created, before the check that all well-known objects exist.
// The clock must be in the store by then if its handle is registered. A handle that is already
// created is left alone, which keeps a running clock from being set back to zero.
void SessionClock::SessionCreated(ReplicaProtocol& protocol) {
    WellKnownHandle& handle = GetWellKnown();
    if (!handle.IsRegistered() || handle.IsCreated()) return;
    auto* clock = static_cast<SessionClock*>(handle.CreateAndPublish(protocol.GetStore()));
    if (clock) clock->ResetToZero();
}

}  // namespace Replication
