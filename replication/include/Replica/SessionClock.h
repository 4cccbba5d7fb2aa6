// The session's common time: milliseconds since the station that created
// the session made it. The clock is a well-known replicated object; its
// master's session time is the reference, and every station holding a
// replica keeps estimating the offset between its local clock and that
// time from time-stamped requests and answers, quickly at first, then at
// the pulse period. A joining station counts as joined only once its
// clock is synchronised.
#pragma once

#include "replication/Core/RunningAverage.h"
#include "replication/Core/SystemComponent.h"
#include "replication/Core/Time.h"
#include "replication/Replica/ROClass.h"
#include "replication/Replica/ReplicatedObject.h"

namespace Replication {

class Job;
class ObjectStore;
class ProtocolLink;
class ReplicaProtocol;
class WellKnownHandle;

class SessionClock : public ReplicatedObject {
public:
    // Requests a replica keeps track of, to match the answers to.
    static constexpr uint32 OutstandingRequests = 16;
    static constexpr uint32 FastPulseMs = 20;

    explicit SessionClock(ROHandle handle);
    ~SessionClock() override;

    // The clock's class and well-known handle, registered after the layer's
    // core classes (every station in the same order); again after a teardown.
    static void RegisterClass();
    static void UnregisterClass();
    static uint32 GetClassID();
    static WellKnownHandle& GetWellKnown();
    static SessionClock* GetInstance(const ObjectStore& store);
    // The store's clock's session time; 0 without a clock.
    static Time GetCurrentSessionTime(const ObjectStore& store);
    static bool IsSynchronised(const ObjectStore& store);
    // Makes the store's clock the source of the layer's stamp time and of
    // the log lines' clock field (null: no source). The clock publishes its
    // offset as it changes, so readers on any thread take no lock.
    static void InstallTimeSource(const ObjectStore* store);
    static const ObjectStore* GetTimeSourceStore();
    // The installed source's session time; 0 while it has none.
    static uint64 GetPublishedSessionTime();
    // Whether a station may count as joined: with the clock's class in use,
    // once its clock is here and synchronised.
    static bool IsReadyToJoin(const ObjectStore& store);

    // The settings of every clock of the process. Each refuses what it
    // cannot take (0xE0000012) and keeps its value.
    static bool SetSynchronisedAfterCount(uint32 count);
    // -1 or any positive number of milliseconds.
    static bool SetPulsePeriod(int32 ms);
    static bool SetFastPulseCount(uint32 count);
    static uint32 GetSynchronisedAfterCount();
    static int32 GetPulsePeriod();
    static uint32 GetFastPulseCount();
    // Back to 10, 2000 and 10.
    static void ResetSettings();

    // Never 0: an invalid clock, or one whose sum comes to 0, answers 1.
    Time GetSessionTime() const;
    bool SetSessionTime(Time t);
    void AdjustSample(Time estimate);
    bool ResetToZero();
    bool SendSyncRequest(ReplicaProtocol& protocol);
    void StartPulses(ReplicaProtocol& protocol);
    void StopPulses();
    bool IsPulsing() const { return m_pulse != nullptr; }

    // The remote methods' sides here. The request runs on the master only;
    // the answer only from the master, for a request this replica sent; a
    // time adjustment only from the master.
    void OnSyncRequest(ReplicaProtocol& protocol, ROHandle from, uint64 stamp, Time received);
    void OnSyncResponse(ROHandle from, uint64 stamp, uint64 current, int32 dispatch, Time received);
    void OnAdjustTime(ROHandle from, int64 difference);
    // Master side: every replica moves its time by the difference.
    bool AdjustTime(ReplicaProtocol& protocol, int64 difference);

    bool IsValid() const { return m_valid; }
    bool IsClockSynchronised() const { return m_synchronised; }
    uint32 GetResponseCount() const { return m_responses; }
    int32 GetOffset() const { return m_offset; }
    float GetOffsetAverage() const { return m_average.value; }

    bool SurvivesMasterFault() const override { return true; }
    bool SurvivesMasterLeaving() const override { return true; }
    bool DuplicateOnEveryStation() const override { return true; }
    bool DuplicateToJoiningStations() const override { return true; }
    bool IsSystemObject() const override { return true; }
    // A new master stops asking and counts as synchronised; the old one
    // starts asking.
    void OperationCompleted(Operation& operation) override;
    // A replica that arrived starts asking.
    void Arrived(ReplicaProtocol& protocol);

    // The session-creation callback: the clock, at session time 0.
    static void SessionCreated(ReplicaProtocol& protocol);

private:
    bool TakeOutstanding(uint64 stamp);
    // Under the store lock, after the offset or its validity changed.
    void PublishTime() const;

    RunningAverage m_average;
    int32 m_offset = 0;
    bool m_valid = false;
    uint32 m_responses = 0;
    bool m_synchronised = false;
    bool m_requesting = false;
    Job* m_pulse = nullptr;
    uint64 m_outstanding[OutstandingRequests] = {};
    uint32 m_nextOutstanding = 0;
};

// The clock's part of the "Session" component group: it installs the
// session-creation callback that makes the clock and the session time as
// the time source of log lines and update stamps, and it becomes Ready
// only once a joining station's clock is synchronised, so the join, which
// waits for the group, ends only then. Termination removes the callback.
class SessionClockExtension : public SystemComponent {
public:
    explicit SessionClockExtension(ReplicaProtocol& protocol);
    ~SessionClockExtension() override;
    SessionClockExtension(const SessionClockExtension&) = delete;
    SessionClockExtension& operator=(const SessionClockExtension&) = delete;
    static const WChar ClassName[];

    const WChar* GetClassName() const override { return ClassName; }
    bool IsAKindOf(const WChar* className) const override;
    bool BeginInitialization() override { return ContinueInitialization(); }
    bool ContinueInitialization() override;
    bool BeginTermination() override;

private:
    void RemoveCallback();
    // Cut when the protocol goes: the group may outlive it.
    ProtocolLink* m_link;
    bool m_installed;
};

class SessionClockClass : public ROClass {
public:
    explicit SessionClockClass(const ROClass* base);
    ReplicatedObject* CreateDO(ROHandle handle) const override;
    bool CallMethod(Replication::CallMethod& call) const override;

private:
    uint16 m_adjustID;
    uint16 m_requestID;
    uint16 m_responseID;
};

}  // namespace Replication
