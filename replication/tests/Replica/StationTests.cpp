// Station objects, the station manager's job rules and URL table, the
// connection data check, and what station datasets a replica takes from
// its master — on one station whose peer is an end point that swallows
// what it is sent.
#include "Replica/CounterClass.h"
#include "Replica/StationEndPointDouble.h"
#include "ReplicationTestSupport.h"

#include "replication/Core/Message.h"
#include "replication/Core/SystemError.h"
#include "replication/Replica/AuthenticationInfo.h"
#include "replication/Replica/JobProcessJoinRequest.h"
#include "replication/Core/SystemComponent.h"
#include "replication/Replica/CallOutcome.h"
#include "replication/Replica/JobClearTheStore.h"
#include "replication/Replica/JobListenOnWellKnown.h"
#include "replication/Replica/JobProcessFault.h"
#include "replication/Replica/MasterChange.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ParticipationManager.h"
#include "replication/Replica/PromotionReferee.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/RootRO.h"
#include "replication/Replica/Session.h"
#include "replication/Replica/Station.h"
#include "replication/Replica/StationConnectionManager.h"
#include "replication/Replica/StationJob.h"
#include "replication/Replica/StationManager.h"
#include "replication/Transport/Network.h"
#include "replication/Transport/RootTransport.h"

#include <gtest/gtest.h>

#include <set>

using namespace Replication;
using namespace ReplicationTest;

namespace {

using Replication::Station;

bool Logged(LogCapture& log, const char* text) {
    for (const std::string& line : log.Events())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// Station 1 (local, its own object published) and station 2, whose object
// here is a replica reached over a connected end point.
struct OneStation : ::testing::Test {
    OneStation() : core(Mode::Pumped), protocol(store) {
        RootTransport::SetThreadsInUse(false);
        CoreClasses::Register();
        ROClassesTable::Register(counter);
        store.SetLocalStation(local);
        rudp = new RUDPTransport(1, &root);
        rudp->Start();
        endPoint = new ConnectedEndPoint(rudp);
        self = Station::Create(store, 1);
        self->Publish(store);
        self->SetState(protocol, StationState::Participating);
        peerStation = protocol.GetStationManager().AttachConnectedStation(peer, endPoint);
    }
    ~OneStation() override {
        core.Scheduler()->ClearQueues();
        store.RemoveAndReleaseAll();
        endPoint->Release();
        delete rudp;
        ROClassesTable::Unregister(counter);
        RootTransport::SetThreadsInUse(true);
    }
    // A message from the peer's end point, then the jobs it queued.
    void FromPeer(const Message& message) {
        protocol.ProcessPacket(endPoint, *message.GetBuffer());
        Run();
    }
    void Run() {
        for (int i = 0; i < 8; ++i) core.Scheduler()->Dispatch(-1, true);
    }
    Message* StateUpdate(uint16 state) {
        Message* update = ReplicaProtocol::CreateUpdateMessage(peer, Station::StateDataSet);
        update->AddUInt16(state);
        return update;
    }
    // The messages the peer's end point was given, by RO message kind.
    int SentOfKind(uint8 kind) const {
        int n = 0;
        for (const std::string& m : endPoint->sent) n += m.size() > Message::HeaderSize && static_cast<uint8>(m[Message::HeaderSize]) == kind;
        return n;
    }
    // A well-known object of the core classes, mastered by master at version 3.
    ReplicatedObject* AddWellKnown(ROHandle handle, ROHandle master) {
        ReplicatedObject* object = ROClassesTable::GetClass(handle.GetClassID())->CreateDO(handle);
        object->SetFlags(ReplicatedObject::FromFactory);
        object->AddReference();
        object->SetFlags(ReplicatedObject::MainReference);
        object->SetMasterStation(master, 3);
        store.Add(object);
        return object;
    }
    CounterObject* Counter(uint32 id, ROHandle master, uint8 version) {
        auto* c = static_cast<CounterObject*>(counter.CreateDO(ROHandle(counter.GetClassID(), id)));
        c->SetFlags(ReplicatedObject::FromFactory);
        c->AddReference();
        c->SetFlags(ReplicatedObject::MainReference);
        c->SetMasterStation(master, version);
        store.Add(c);
        return c;
    }

    ManualClock clock{5000};
    CoreFixture core;
    CounterClass counter;
    ObjectStore store;
    ReplicaProtocol protocol;
    SilentRoot root;
    RUDPTransport* rudp = nullptr;
    ConnectedEndPoint* endPoint = nullptr;
    const ROHandle local = Station::MakeHandle(1);
    const ROHandle peer = Station::MakeHandle(2);
    const ROHandle third = Station::MakeHandle(3);
    Station* self = nullptr;
    Station* peerStation = nullptr;
};

TEST(StationStates, NamesAndTheChangesAReplicaTakes) {
    EXPECT_EQ(Narrow(StationState::GetName(StationState::LeavingOnFault)), "LeavingOnFault");
    EXPECT_EQ(Narrow(StationState::GetName(3)), "Participating");
    LogCapture log;
    EXPECT_EQ(Narrow(StationState::GetName(6)), "invalid state");
    EXPECT_TRUE(Logged(log, "Converting invalid state 6 to a string"));

    using namespace StationState;
    struct Case { uint16 from, to; bool taken; } cases[] = {
        {Unknown, LeavingOnFault, true},         {Unknown, CreatingSession, true},
        {JoiningSession, Participating, true},   {JoiningSession, LeavingOnFault, true},
        {JoiningSession, Leaving, false},        {CreatingSession, Participating, true},
        {CreatingSession, Leaving, false},       {Participating, JoiningSession, false},
        {Participating, CreatingSession, false}, {Participating, Leaving, true},
        {Participating, LeavingOnFault, true},   {Leaving, LeavingOnFault, true},
        {Leaving, Participating, false},         {LeavingOnFault, Participating, false},
        {LeavingOnFault, Unknown, false},        {Participating, Participating, true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsAcceptedChange(c.from, c.to), c.taken) << c.from << " -> " << c.to;
}

TEST(StationURLs, FivePlacesFilledInOrderWithoutRepeats) {
    Station station(Station::MakeHandle(4));
    EXPECT_EQ(Narrow(station.GetURL(5)), "");
    const char16_t* urls[] = {u"rudp:/address=1.1.1.1;port=1", u"rudp:/address=1.1.1.2;port=2", u"rudp:/address=1.1.1.3;port=3",
                              u"rudp:/address=1.1.1.4;port=4", u"rudp:/address=1.1.1.5;port=5"};
    for (const char16_t* url : urls) station.AddURL(url);
    station.AddURL(urls[2]);
    station.AddURL(u"rudp:/address=1.1.1.6;port=6");
    for (uint32 i = 0; i < 5; ++i) EXPECT_EQ(Narrow(station.GetURL(i)), Narrow(urls[i]));
    StationURLList list;
    station.GetURLs(list);
    EXPECT_EQ(list.size(), 5u);
    station.SetURL(1, u"");
    station.GetURLs(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(Narrow(list[0].GetURL()), Narrow(urls[0]));
}

TEST_F(OneStation, TheConnectionInfoListsTheNetworksURLsAPublicOneFirst) {
    Network* network = Network::GetCurrent();
    ASSERT_NE(network, nullptr);
    StationURLList before;
    network->GetStationURLs(before);
    for (const StationURL& url : before) network->RemoveStationURL(url);
    StationURL open(u"rudp:/address=10.0.0.7;port=4000;type=2");
    network->AddStationURL(StationURL(u"rudp:/address=192.168.1.2;port=4000"));
    network->AddStationURL(open);
    self->SetURL(0, u"rudp:/address=192.168.1.2;port=4000");
    self->UpdateConnectionInfo();
    // Without a public address first, the list's order; the one present is not repeated.
    EXPECT_EQ(Narrow(self->GetURL(0)), "rudp:/address=192.168.1.2;port=4000");
    EXPECT_EQ(Narrow(self->GetURL(1)), Narrow(open.GetURL()));
    EXPECT_EQ(Narrow(self->GetURL(2)), "");
    network->RemoveStationURL(open);
    network->RemoveStationURL(StationURL(u"rudp:/address=192.168.1.2;port=4000"));
    network->AddStationURL(open);
    Station fresh(Station::MakeHandle(4));
    fresh.SetURL(0, u"rudp:/address=172.16.0.1;port=1");
    fresh.UpdateConnectionInfo();
    EXPECT_EQ(Narrow(fresh.GetURL(0)), Narrow(open.GetURL()));
    network->RemoveStationURL(open);
    for (const StationURL& url : before) network->AddStationURL(url);
}

TEST_F(OneStation, AReplicaTakesOnlyAllowedStatesAndALeavingOnFaultStartsTheFaultProcessing) {
    ASSERT_NE(peerStation, nullptr);
    struct Case { uint16 held, received, kept; bool fault; } cases[] = {
        {StationState::Participating, StationState::JoiningSession, StationState::Participating, false},
        {StationState::CreatingSession, StationState::Leaving, StationState::CreatingSession, false},
        {StationState::Unknown, StationState::JoiningSession, StationState::JoiningSession, false},
        {StationState::JoiningSession, StationState::LeavingOnFault, StationState::LeavingOnFault, true},
    };
    // No referee is here, so the fault processing elects no new master for
    // the faulty station's objects and its object stays.
    self->SetState(protocol, StationState::JoiningSession);
    for (const Case& c : cases) {
        peerStation->SetState(protocol, c.held);
        Message* update = StateUpdate(c.received);
        FromPeer(*update);
        ReplicaProtocol::ReleaseMessage(update);
        // The fault processing's job first runs a while after the fault.
        clock.Advance(JobProcessFault::FirstRunDelayMs);
        Run();
        EXPECT_EQ(peerStation->GetState(), c.kept) << c.held << " <- " << c.received;
        EXPECT_EQ(peerStation->IsFaultProcessingStarted(), c.fault) << c.held << " <- " << c.received;
    }
    // Nothing undoes LeavingOnFault, and the fault processing starts only once.
    Message* update = StateUpdate(StationState::Participating);
    FromPeer(*update);
    ReplicaProtocol::ReleaseMessage(update);
    EXPECT_EQ(peerStation->GetState(), StationState::LeavingOnFault);
    EXPECT_TRUE(peerStation->BeginFaultProcessing(protocol));
}

TEST_F(OneStation, FaultProcessingBeginsOnceAndSendsGoWhereTheyShould) {
    Station* other = Station::Create(store, 9);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->BeginFaultProcessing(protocol));
    EXPECT_TRUE(other->BeginFaultProcessing(protocol));
    EXPECT_TRUE(other->BeginFaultProcessing(protocol));
    other->ReleaseMainReference();

    // The local station: straight back to the protocol, never to the transport.
    Message* update = ReplicaProtocol::CreateUpdateMessage(ROHandle(counter.GetClassID(), 77), 1);
    const std::size_t before = endPoint->sent.size();
    EXPECT_TRUE(self->SendMessage(protocol, *update, ReplicaProtocol::Reliable));
    EXPECT_EQ(endPoint->sent.size(), before);
    EXPECT_TRUE(peerStation->SendMessage(protocol, *update, ReplicaProtocol::Reliable));
    EXPECT_EQ(endPoint->sent.size(), before + 1);
    // An end point that is not connected is no connection: no send, no fault.
    endPoint->MarkFaulty();
    EXPECT_EQ(peerStation->GetConnectionType(), Station::NoConnection);
    EXPECT_FALSE(peerStation->SendMessage(protocol, *update, ReplicaProtocol::Reliable));
    Run();
    EXPECT_FALSE(peerStation->IsFaultProcessingStarted());
    EXPECT_EQ(protocol.GetStationManager().ConnectStation(peer), StationManager::CannotConnect);
    ReplicaProtocol::ReleaseMessage(update);
}

TEST_F(OneStation, TheIdentificationTravelsOnlyWithTheFullContent) {
    self->AddToDuplicationSet(peer);
    self->SetIdentificationToken(u"secret");
    EXPECT_EQ(protocol.UpdateDataSet(*self, Station::Identification), 0u);
    EXPECT_EQ(protocol.UpdateDataSet(*self, Station::StateDataSet), 1u);
    // The full content carries it.
    Message content;
    ROClassesTable::GetClass(Station::GetClassID())->WriteDataSets(*self, peer, content);
    Station copy(local);
    content.SetCursor(Message::HeaderSize);
    ASSERT_TRUE(ROClassesTable::GetClass(Station::GetClassID())->ReadDataSets(copy, content));
    EXPECT_EQ(Narrow(copy.GetIdentificationToken().Text()), "secret");
    EXPECT_EQ(copy.GetState(), StationState::Participating);
    self->RemoveFromDuplicationSet(peer);
}

TEST_F(OneStation, AStationTakenOutOfTheStoreLeavesAndIsDisconnectedUnlessLocal) {
    ASSERT_NE(peerStation, nullptr);
    StationManager& manager = protocol.GetStationManager();
    struct Case { bool awaiting; uint16 held, kept; } cases[] = {
        {true, StationState::Participating, StationState::Leaving},
        {false, StationState::Participating, StationState::Participating},
        {true, StationState::LeavingOnFault, StationState::LeavingOnFault},
    };
    for (const Case& c : cases) {
        peerStation->SetStateQuietly(c.held);
        if (c.awaiting) peerStation->SetFlags(ReplicatedObject::AwaitingState);
        else peerStation->ClearFlags(ReplicatedObject::AwaitingState);
        peerStation->RemovedFromStore(protocol);
        EXPECT_EQ(peerStation->GetState(), c.kept) << c.awaiting << " " << c.held;
        StationJob* job = manager.GetStationJob(peer);
        ASSERT_NE(job, nullptr);
        EXPECT_FALSE(job->IsConnectionJob());
        // One disconnection, however often the station is taken out.
        EXPECT_EQ(manager.DisconnectStation(peer), job);
    }
    peerStation->ClearFlags(ReplicatedObject::AwaitingState);

    // A station mastered here other than the local one goes the same way.
    Station* other = Station::Create(store, 9);
    ASSERT_NE(other, nullptr);
    other->RemovedFromStore(protocol);
    EXPECT_NE(manager.GetStationJob(other->GetHandle()), nullptr);
    other->ReleaseMainReference();

    // The local station is never disconnected from itself.
    const uint16 before = self->GetState();
    self->RemovedFromStore(protocol);
    EXPECT_EQ(manager.GetStationJob(local), nullptr);
    EXPECT_EQ(self->GetState(), before);
}

TEST_F(OneStation, StationJobsQueueOneBehindTheOther) {
    StationManager& manager = protocol.GetStationManager();
    // The local station is always usable; a connected one too.
    EXPECT_EQ(manager.ConnectStation(local), StationManager::Usable);
    EXPECT_EQ(manager.ConnectStation(peer), StationManager::Usable);

    StationJob* disconnect = manager.DisconnectStation(third);
    EXPECT_EQ(manager.DisconnectStation(third), disconnect);
    EXPECT_EQ(manager.GetConnectionState(third), 0u);
    EXPECT_EQ(manager.ConnectStation(third), StationManager::Connecting);
    EXPECT_TRUE(disconnect->IsCancelRequested());
    StationJob* queued = manager.GetStationJob(third);
    ASSERT_NE(queued, disconnect);
    EXPECT_TRUE(queued->IsConnectionJob());
    EXPECT_EQ(manager.GetConnectionState(third), 2u);
    // A connection job queued: a disconnection asked now replaces it.
    StationJob* again = manager.DisconnectStation(third);
    EXPECT_NE(again, disconnect);
    EXPECT_EQ(manager.GetStationJob(third), again);
    Run();
    // The jobs ran one after the other; nothing is left for the station.
    EXPECT_EQ(manager.GetStationJob(third), nullptr);
}

// The disconnection job of the peer, held by the test, and a pump that
// lets its waits pass.
struct Disconnecting : OneStation {
    JobDisconnectStation* Start() {
        auto* job = static_cast<JobDisconnectStation*>(protocol.GetStationManager().DisconnectStation(peer));
        job->AddRef();
        return job;
    }
    void Pump(int rounds = 4) {
        for (int i = 0; i < rounds; ++i) {
            clock.Advance(JobDisconnectStation::RetryMs);
            Run();
        }
    }
    static std::vector<std::string> Trace(const JobDisconnectStation& job) {
        std::vector<std::string> out;
        for (const WChar* step : job.GetStepTrace()) {
            std::string name = Narrow(step);
            name = name.substr(name.find("::") + 2);
            if (out.empty() || out.back() != name) out.push_back(name);
        }
        return out;
    }
};

TEST_F(Disconnecting, AStationWithoutAConnectionLeavesInOrderWithoutSuspending) {
    endPoint->MarkFaulty();
    JobDisconnectStation* job = Start();
    Pump();
    EXPECT_EQ(job->GetState(), Job::Complete);
    EXPECT_EQ(Trace(*job), (std::vector<std::string>{"Init", "DeleteMainReference", "ReleaseSystemReferences", "WaitForLastReference",
                                                    "QueueEOS", "WaitForEOS", "InitiateDisconnection", "CompleteDisconnection"}));
    EXPECT_FALSE(store.Contains(peer));
    job->Release();
    EXPECT_EQ(protocol.GetStationManager().GetStationJob(peer), nullptr);
}

TEST_F(Disconnecting, AnotherHoldersReferenceKeepsTheJobWaitingUntilItGoes) {
    endPoint->MarkFaulty();
    ASSERT_TRUE(peerStation->AddReference());
    JobDisconnectStation* job = Start();
    Pump(6);
    EXPECT_NE(job->GetState(), Job::Complete);
    EXPECT_EQ(Trace(*job).back(), "WaitForLastReference");
    EXPECT_FALSE(store.Contains(peer));
    {
        ScopedLock guard(CallContext::GetStoreLock());
        peerStation->ReleaseReference();
    }
    Pump();
    EXPECT_EQ(job->GetState(), Job::Complete);
    EXPECT_EQ(Trace(*job).back(), "CompleteDisconnection");
    job->Release();
}

TEST_F(Disconnecting, ACancelledJobLetsTheStationsNextJobStartAtOnce) {
    endPoint->MarkFaulty();
    ASSERT_TRUE(peerStation->AddReference());
    StationManager& manager = protocol.GetStationManager();
    JobDisconnectStation* job = Start();
    Pump(2);
    ASSERT_EQ(Trace(*job).back(), "WaitForLastReference");
    EXPECT_EQ(manager.ConnectStation(peer), StationManager::Connecting);
    auto* next = static_cast<JobConnectStation*>(manager.GetStationJob(peer));
    ASSERT_NE(next, static_cast<StationJob*>(job));
    next->AddRef();
    EXPECT_TRUE(next->GetStepTrace().empty());
    Pump(2);
    // Told the manager it was over before its end: the connection job ran
    // while the test still holds the cancelled one.
    const std::vector<std::string> trace = Trace(*job);
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace[trace.size() - 2], "WaitForCancellationComplete");
    EXPECT_EQ(trace.back(), "CompleteCancellation");
    EXPECT_EQ(job->GetState(), Job::Complete);
    EXPECT_FALSE(next->GetStepTrace().empty());
    next->Release();
    {
        ScopedLock guard(CallContext::GetStoreLock());
        peerStation->ReleaseReference();
    }
    job->Release();
}

TEST_F(Disconnecting, OnlyThisStationsOwnMarkerEndsTheWaitAndATerminatingLayerEndsItToo) {
    endPoint->MarkFaulty();
    JobDisconnectStation* job = Start();
    // A marker that came over the network is dropped.
    Message* forged = ReplicaProtocol::CreateMessage(EOS);
    forged->AddUInt32(peer.GetValue());
    const uint32 dropped = protocol.GetDroppedCount();
    forged->SetSourceStation(peer.GetValue());
    forged->SetCursor(Message::HeaderSize);
    EXPECT_TRUE(protocol.ProcessMessage(*forged));
    EXPECT_EQ(protocol.GetDroppedCount(), dropped + 1);
    // A marker cut short is dropped too.
    Message* truncated = ReplicaProtocol::CreateMessage(EOS);
    truncated->SetSourceStation(local.GetValue());
    truncated->SetCursor(Message::HeaderSize);
    EXPECT_TRUE(protocol.ProcessMessage(*truncated));
    EXPECT_EQ(protocol.GetDroppedCount(), dropped + 2);
    ReplicaProtocol::ReleaseMessage(forged);
    ReplicaProtocol::ReleaseMessage(truncated);

    // With the layer terminating every message is dropped, the marker too,
    // and the wait still ends.
    store.SetROsTerminated();
    Pump();
    EXPECT_EQ(job->GetState(), Job::Complete);
    EXPECT_EQ(Trace(*job).back(), "CompleteDisconnection");
    job->Release();
}

// The store cleared when this station leaves, a pass of the job at a time.
struct Clearing : OneStation {
    JobClearTheStore* Start(uint32 timeoutMs = JobClearTheStore::DefaultTimeoutMs) {
        auto* job = new JobClearTheStore(&protocol);
        job->SetTimeout(timeoutMs);
        job->AddRef();
        core.Scheduler()->QueueJob(job);
        return job;
    }
    // Passes of the job until it completes, each a retry later.
    void PumpUntilComplete(JobClearTheStore& job, uint32 stepMs = JobClearTheStore::RetryMs, int passes = 64) {
        for (int i = 0; i < passes && job.GetState() != Job::Complete; ++i) {
            clock.Advance(stepMs);
            Run();
        }
    }
};

TEST_F(Clearing, WithoutASessionEveryGroupGoesAndTheApplicationsMastersAreDeletedEverywhere) {
    CounterObject* master = Counter(600, local, 1);
    master->AddToDuplicationSet(peer);
    Counter(601, peer, 1);
    const int deletesBefore = SentOfKind(DELETE);
    JobClearTheStore* job = Start();
    PumpUntilComplete(*job);
    EXPECT_EQ(job->GetState(), Job::Complete);
    EXPECT_FALSE(job->HasGivenUp());
    EXPECT_EQ(job->GetStep(), JobClearTheStore::LastStep + 1);
    // The master's replica holders learn it is gone; the replica just goes.
    EXPECT_EQ(SentOfKind(DELETE), deletesBefore + 1);
    EXPECT_EQ(store.GetAll().GetCount(), 0u);
    EXPECT_TRUE(store.IsRestricted());
    job->Release();
}

TEST_F(Clearing, AMasterWithACallOutstandingHoldsItsStepUntilTheWatchdogGivesUp) {
    struct Case { uint32 timeoutMs; uint64 stuckMs; bool givesUp; const char* logged; } cases[] = {
        {JobClearTheStore::DefaultTimeoutMs, 34000, false, nullptr},
        {JobClearTheStore::DefaultTimeoutMs, 36000, true, "JobClearTheStore timed out in step 4"},
        {0, 100000, false, nullptr},
        {0, 121000, true, "A UserDO is remaining in the store"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stuckMs);
        LogCapture log;
        CounterObject* object = Counter(700, local, 1);
        object->AddToDuplicationSet(peer);
        ASSERT_TRUE(protocol.EmigrateTo(*object, peer));
        ASSERT_TRUE(protocol.GetCallRegister().IsCallOutstanding(object->GetHandle(), ROHandle()));
        ReplicationTest::Recorder runs;
        auto* stuck = new RecordingJob(&runs, "stuck");
        stuck->SetState(Job::Suspended);
        core.Scheduler()->QueueJob(stuck);
        JobClearTheStore* job = Start(c.timeoutMs);
        // The step begins at the first pass.
        PumpUntilComplete(*job, 1000, static_cast<int>(c.stuckMs / 1000) + 1);
        EXPECT_EQ(job->GetStep(), 4u);
        EXPECT_TRUE(store.Contains(object->GetHandle()));
        EXPECT_EQ(job->HasGivenUp(), c.givesUp);
        EXPECT_EQ(job->GetState() == Job::Complete, c.givesUp);
        if (c.logged) {
            EXPECT_TRUE(Logged(log, c.logged));
        }
        // A time-out names what is left, the object that held the step up among them.
        EXPECT_EQ(Logged(log, "2bc (Counter) mastered by c00001"), c.givesUp && c.timeoutMs != 0);
        // And the layer's queues: a job that never ends is listed too.
        bool stuckListed = false;
        for (const std::string& line : log.Traces()) stuckListed = stuckListed || line.find("RecordingJob: Suspended") != std::string::npos;
        EXPECT_EQ(stuckListed, c.givesUp && c.timeoutMs != 0);
        job->Release();
        core.Scheduler()->ClearQueues();
        protocol.GetCallRegister().UnregisterAll();
        {
            ScopedLock guard(CallContext::GetStoreLock());
            store.Remove(object->GetHandle());
            object->ReleaseMainReference();
        }
    }
}

TEST_F(Clearing, JoinsUnderWayEndBeforeTheStoreGoesAndNewOnesAreNotProcessed) {
    AddWellKnown(Session::GetWellKnownHandle(), local);
    SystemComponent& joins = protocol.GetJoinProcessing();
    ASSERT_TRUE(Session::AcceptsJoins(protocol));
    // A join being processed holds a use of the join processing.
    ASSERT_TRUE(joins.TryUse());
    JobClearTheStore* job = Start();
    PumpUntilComplete(*job, JobClearTheStore::RetryMs, 4);
    EXPECT_EQ(job->GetStep(), 1u);
    EXPECT_FALSE(Session::AcceptsJoins(protocol));
    joins.EndUse();
    PumpUntilComplete(*job, JobClearTheStore::RetryMs, 1);
    EXPECT_GT(job->GetStep(), 1u);
    EXPECT_EQ(joins.GetState(), SystemComponent::Terminated);
    job->Release();
    core.Scheduler()->ClearQueues();

    // A request arriving now fails without an answer; a station that
    // participates again opens the join processing again.
    const size_t sentBefore = endPoint->sent.size();
    auto* request = new JobProcessJoinRequest(protocol, endPoint, AuthenticationInfo::Own(protocol.GetJoinOptions()),
                                              StationIdentification());
    core.Scheduler()->QueueJob(request);
    Run();
    EXPECT_EQ(endPoint->sent.size(), sentBefore);
    self->SetState(protocol, StationState::Participating);
    EXPECT_TRUE(Session::AcceptsJoins(protocol));
}

TEST_F(OneStation, ADepartedStationIsNeverConnectedAgain) {
    StationManager& manager = protocol.GetStationManager();
    manager.AddDepartedStation(third);
    EXPECT_EQ(manager.ConnectStation(third), StationManager::Connecting);
    auto* job = static_cast<JobConnectStation*>(manager.GetStationJob(third));
    ASSERT_NE(job, nullptr);
    job->AddRef();
    Run();
    ASSERT_FALSE(job->GetStepTrace().empty());
    EXPECT_EQ(Narrow(job->GetStepTrace().front()), "JobConnectStation::ConnectionFailed");
    EXPECT_EQ(job->GetState(), Job::Complete);
    job->Release();
}

TEST_F(OneStation, AStationWithoutURLsOrEndPointsFailsThroughEveryTechnique) {
    StationManager& manager = protocol.GetStationManager();
    ASSERT_EQ(manager.ConnectStation(third), StationManager::Connecting);
    auto* job = static_cast<JobConnectStation*>(manager.GetStationJob(third));
    job->AddRef();
    for (int i = 0; i < 20 && job->GetState() != Job::Complete; ++i) {
        clock.Advance(100);
        Run();
    }
    std::vector<std::string> steps;
    for (const WChar* s : job->GetStepTrace()) steps.push_back(Narrow(s));
    auto count = [&](const std::string& name) { return std::count(steps.begin(), steps.end(), "JobConnectStation::" + name); };
    EXPECT_EQ(count("TryConnectViaUndelete"), 1);
    EXPECT_EQ(count("TryConnectViaInitialEndPoint"), 1);
    // Looked for once, then ten times 100 ms apart.
    EXPECT_EQ(count("TryConnectViaIncomingEndPointImpl"), 11);
    EXPECT_EQ(count("RetrieveURLs"), 1);
    EXPECT_EQ(steps.back(), "JobConnectStation::ConnectionFailed");
    job->Release();
}

TEST_F(OneStation, AWelcomesURLTableReplacesTheStationsItNamesAndHostileTablesAreRefused) {
    StationManager& manager = protocol.GetStationManager();
    auto table = [](std::initializer_list<std::pair<uint32, std::vector<const char*>>> stations) {
        Message* m = new Message();
        m->AddUInt16(static_cast<uint16>(stations.size()));
        for (const auto& s : stations) {
            m->AddUInt32(s.first).AddUInt32(static_cast<uint32>(s.second.size()));
            for (const char* url : s.second) m->AddString(String(url));
        }
        m->SetCursor(Message::HeaderSize);
        return m;
    };
    Message* first = table({{peer.GetValue(), {"rudp:/address=1.2.3.4;port=5"}}, {third.GetValue(), {"rudp:/address=9.9.9.9;port=9"}}});
    ASSERT_TRUE(manager.ReadStationURLs(*first));
    Message* second = table({{peer.GetValue(), {"rudp:/address=5.6.7.8;port=6", "rudp:/address=5.6.7.9;port=7"}}});
    ASSERT_TRUE(manager.ReadStationURLs(*second));
    StationURLList urls;
    ASSERT_TRUE(manager.GetStationURLs(peer, urls));
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(Narrow(urls[0].GetURL()), "rudp:/address=5.6.7.8;port=6");
    ASSERT_TRUE(manager.GetStationURLs(third, urls));
    EXPECT_EQ(Narrow(urls[0].GetURL()), "rudp:/address=9.9.9.9;port=9");
    EXPECT_FALSE(manager.GetStationURLs(Station::MakeHandle(8), urls));

    // Counts the bytes cannot hold, and a list cut short: refused, nothing stored.
    const ROHandle fresh = Station::MakeHandle(8);
    std::vector<Message*> hostile;
    hostile.push_back(new Message());
    hostile.back()->AddUInt16(3).AddUInt32(fresh.GetValue()).AddUInt32(0);
    hostile.push_back(new Message());
    hostile.back()->AddUInt16(1).AddUInt32(fresh.GetValue()).AddUInt32(0xFFFFFFFFu);
    hostile.push_back(new Message());
    hostile.back()->AddUInt16(1).AddUInt32(fresh.GetValue()).AddUInt32(2).AddUInt16(40);
    for (Message* m : hostile) {
        m->SetCursor(Message::HeaderSize);
        EXPECT_FALSE(manager.ReadStationURLs(*m));
        EXPECT_FALSE(manager.GetStationURLs(fresh, urls));
        delete m;
    }
    delete first;
    delete second;
}

TEST(StationConnectionData, TheRequestMustNameItsStationAndThisOne) {
    LogCapture log;
    const ROHandle local = Station::MakeHandle(1);
    auto data = [](std::initializer_list<uint32> values) {
        Message m;
        for (uint32 v : values) m.AddUInt32(v);
        Buffer* bytes = m.GetBuffer();
        Buffer* copy = new Buffer(bytes->GetSize());
        copy->WriteAt(bytes->GetData(), bytes->GetSize(), 0);
        return copy;
    };
    struct Case { std::initializer_list<uint32> values; ROHandle local; bool accepted; const char* logged; } cases[] = {
        {{Station::MakeHandle(2).GetValue(), 0}, local, true, nullptr},
        {{Station::MakeHandle(2).GetValue(), local.GetValue()}, local, true, nullptr},
        {{Station::MakeHandle(2).GetValue(), Station::MakeHandle(5).GetValue()}, ROHandle(), true, nullptr},
        {{Station::MakeHandle(2).GetValue(), Station::MakeHandle(5).GetValue()}, local, false, "thinking it was"},
        {{Station::MakeHandle(2).GetValue()}, local, false, "Failed to extract the connection data"},
    };
    for (const Case& c : cases) {
        Buffer* bytes = data(c.values);
        ROHandle requester;
        EXPECT_EQ(StationConnectionManager::CheckConnectionData(bytes, c.local, requester), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(requester, Station::MakeHandle(2));
        }
        if (c.logged) {
            EXPECT_TRUE(Logged(log, c.logged)) << c.logged;
        }
        bytes->Release();
    }
    ROHandle requester;
    EXPECT_FALSE(StationConnectionManager::CheckConnectionData(nullptr, local, requester));
    EXPECT_TRUE(Logged(log, "(no connection buffer)"));
}

TEST_F(OneStation, MasterChangesFollowTheirVersions) {
    struct Case { uint8 held, sent; uint32 flag; uint8 version; bool moved; } cases[] = {
        {7, 5, ChangeMasterStationOperation::FromMigration, 7, false},  // stale: ignored
        {7, 5, 0, 8, true},                                             // stale without the flag: one more
        {250, 0, ChangeMasterStationOperation::FromMigration, 0, true}, // 0 is newer than 250
        {7, 9, ChangeMasterStationOperation::FromMigration, 9, true},
    };
    // The third station is reachable, so a copy waiting for its state asks it.
    auto* thirdEnd = new ConnectedEndPoint(rudp);
    ASSERT_NE(protocol.GetStationManager().AttachConnectedStation(third, thirdEnd), nullptr);
    uint32 id = 100;
    for (const Case& c : cases) {
        CounterObject* object = Counter(++id, peer, c.held);
        EXPECT_TRUE(protocol.ChangeMasterStation(*object, peer, peer, third, c.sent, nullptr, c.flag));
        EXPECT_EQ(object->GetMasterStation(), c.moved ? third : peer) << int(c.held) << " " << int(c.sent);
        EXPECT_EQ(object->GetMasterVersion(), c.version) << int(c.held) << " " << int(c.sent);
        // A third station's copy waits for its state only after a fault's change.
        EXPECT_EQ((object->GetFlags() & ReplicatedObject::AwaitingState) != 0, c.moved && c.flag == 0);
    }
    // A change to the master it already has only takes the version.
    CounterObject* same = Counter(++id, peer, 3);
    EXPECT_TRUE(protocol.ChangeMasterStation(*same, peer, peer, peer, 4, nullptr, ChangeMasterStationOperation::FromMigration));
    EXPECT_EQ(same->GetMasterStation(), peer);
    EXPECT_EQ(same->GetMasterVersion(), 4);
    EXPECT_EQ(thirdEnd->sent.size(), 1u);
    Station::Find(store, third)->DetachEndPoint();
    thirdEnd->Release();
}

TEST_F(OneStation, MigrationRequestsAreAnsweredByTheFutureMasterOnly) {
    auto migrate = [&](ROHandle object, ROHandle newMaster, uint32 listCount) {
        Message* m = ReplicaProtocol::CreateDOProtocolMessage();
        m->AddUInt32(9).AddUInt32(ROProtocolMethod::MigrateObject);
        m->AddUInt16(9).AddUInt32(peer.GetValue()).AddUInt32(object.GetValue()).AddUInt32(newMaster.GetValue()).AddByte(5);
        m->AddUInt32(listCount);
        return m;
    };
    const ROHandle missing(counter.GetClassID(), 555);
    Message* toMe = migrate(missing, local, 0);
    FromPeer(*toMe);
    EXPECT_EQ(SentOfKind(CALL_OUTCOME), 1);
    ASSERT_FALSE(endPoint->sent.empty());
    const std::string& last = endPoint->sent.back();
    uint32 outcome = 0;
    std::memcpy(&outcome, last.data() + Message::HeaderSize + 3, 4);
    EXPECT_EQ(outcome, CallOutcome::ErrorObjectNotFound);
    Message* toOther = migrate(missing, third, 0);
    FromPeer(*toOther);
    EXPECT_EQ(SentOfKind(CALL_OUTCOME), 1);

    // A list longer than the message: dropped, the object stays where it was.
    CounterObject* object = Counter(600, peer, 4);
    const uint32 dropped = protocol.GetDroppedCount();
    Message* hostile = migrate(object->GetHandle(), local, 1000);
    FromPeer(*hostile);
    EXPECT_EQ(protocol.GetDroppedCount(), dropped + 1);
    EXPECT_EQ(object->GetMasterStation(), peer);
    // The request taken: this station masters the object, lists the old
    // master and answers Success.
    Message* real = migrate(object->GetHandle(), local, 0);
    FromPeer(*real);
    EXPECT_EQ(object->GetMasterStation(), local);
    EXPECT_EQ(object->GetMasterVersion(), 5);
    EXPECT_TRUE(object->IsInDuplicationSet(peer));
    EXPECT_TRUE(store.Select(ObjectStore::MasterSet)->Contains(object->GetHandle().GetValue()));
    std::memcpy(&outcome, endPoint->sent.back().data() + Message::HeaderSize + 3, 4);
    EXPECT_EQ(outcome, CallOutcome::Success);
    for (Message* m : {toMe, toOther, hostile, real}) ReplicaProtocol::ReleaseMessage(m);
}

TEST_F(OneStation, CreateAndPromoteMakesTheReplicaTheMasterWithTheNextVersion) {
    Message content;
    CounterObject source(ROHandle(counter.GetClassID(), 700));
    source.label = 4;
    source.value = 44;
    counter.WriteDataSets(source, local, content);
    const uint32 size = content.GetBuffer()->GetSize() - Message::HeaderSize;
    Message* m = ReplicaProtocol::CreateDOProtocolMessage();
    m->AddUInt32(3).AddUInt32(ROProtocolMethod::CreateAndPromoteDuplica).AddUInt16(3);
    m->AddUInt32(source.GetHandle().GetValue()).AddUInt32(peer.GetValue()).AddByte(255).AddUInt32(size);
    m->AddBytes(content.GetBuffer()->GetData() + Message::HeaderSize, size);
    m->AddUInt32(0);
    FromPeer(*m);
    ReplicaProtocol::ReleaseMessage(m);
    ASSERT_TRUE(store.Contains(source.GetHandle()));
    auto* made = static_cast<CounterObject*>(store.Find(source.GetHandle()));
    EXPECT_EQ(made->value, 44);
    EXPECT_EQ(made->GetMasterStation(), local);
    EXPECT_EQ(made->GetMasterVersion(), 0);
    EXPECT_TRUE(made->IsInDuplicationSet(peer));
    EXPECT_EQ(SentOfKind(CALL_OUTCOME), 1);
}

// The fault processing of the peer, on the clock: the job first runs
// 1500 ms after the fault, then polls its elections every 100 ms.
struct FaultOfThePeer : OneStation {
    PromotionReferee* AddReferee(ROHandle master) {
        return static_cast<PromotionReferee*>(AddWellKnown(PromotionReferee::GetWellKnownHandle(), master));
    }
    void RunFor(uint32 ms) {
        for (uint32 t = 0; t < ms; t += 10) {
            clock.Advance(10);
            Run();
        }
    }
};

TEST_F(FaultOfThePeer, TheRefereeHereElectsThisStationForThePeersObjectsAndItsStationObjectLast) {
    PromotionReferee* referee = AddReferee(local);
    CounterObject* object = Counter(800, peer, 6);
    protocol.StartFaultProcessing(peer);
    RunFor(1490);
    EXPECT_EQ(object->GetMasterStation(), peer);
    RunFor(1000);
    // The counter stays and is mastered here; the station object went.
    EXPECT_EQ(object->GetMasterStation(), local);
    EXPECT_EQ(object->GetMasterVersion(), 7);
    EXPECT_FALSE(store.Contains(peer));
    EXPECT_TRUE(protocol.GetStationManager().IsDepartedStation(peer));
    const auto& elections = referee->GetElections();
    const auto entry = elections.find({object->GetHandle().GetValue(), peer.GetValue()});
    ASSERT_NE(entry, elections.end());
    EXPECT_EQ(entry->second.candidate, local.GetValue());
    EXPECT_TRUE(entry->second.confirmed);
    EXPECT_EQ(referee->GetMasterStation(), local);
}

TEST_F(FaultOfThePeer, FaultProcessingIsInUseWhileAnyFaultIsProcessed) {
    AddReferee(local);
    CounterObject* object = Counter(806, peer, 1);
    Station* other = Station::Create(store, 9);
    ASSERT_NE(other, nullptr);
    other->Publish(store);
    const ROHandle otherHandle = other->GetHandle();
    SystemComponent& faults = protocol.GetFaultProcessing();
    EXPECT_EQ(faults.GetState(), SystemComponent::Ready);
    protocol.StartFaultProcessing(peer);
    protocol.StartFaultProcessing(otherHandle);
    EXPECT_EQ(faults.GetState(), SystemComponent::ReadyInUse);
    EXPECT_EQ(faults.GetUseCount(), 2u);
    RunFor(1490);
    EXPECT_EQ(faults.GetUseCount(), 2u);
    RunFor(1500);
    // Both jobs have ended: their uses with them.
    EXPECT_EQ(object->GetMasterStation(), local);
    EXPECT_EQ(faults.GetUseCount(), 0u);
    EXPECT_EQ(faults.GetState(), SystemComponent::Ready);
}

TEST_F(FaultOfThePeer, TheRefereeOfAFaultyMasterIsGivenANewMasterBeforeItsOtherObjects) {
    PromotionReferee* referee = AddReferee(peer);
    CounterObject* object = Counter(801, peer, 2);
    protocol.StartFaultProcessing(peer);
    RunFor(1500);
    // Decided here without a call: the first station left in the store's order.
    EXPECT_EQ(referee->GetMasterStation(), local);
    EXPECT_EQ(referee->GetMasterVersion(), 4);
    EXPECT_EQ(object->GetMasterStation(), peer);
    RunFor(1000);
    EXPECT_EQ(object->GetMasterStation(), local);
    EXPECT_EQ(object->GetMasterVersion(), 3);
}

TEST_F(FaultOfThePeer, WithoutARefereeOrForASecondNoticeNothingIsRemastered) {
    CounterObject* object = Counter(802, peer, 1);
    protocol.StartFaultProcessing(peer);
    RunFor(2000);
    EXPECT_EQ(object->GetMasterStation(), peer);
    EXPECT_TRUE(protocol.GetStationManager().IsDepartedStation(peer));

    AddReferee(local);
    LogCapture log;
    protocol.StartFaultProcessing(peer);
    RunFor(2000);
    EXPECT_TRUE(Logged(log, "under way already"));
    EXPECT_EQ(object->GetMasterStation(), peer);
}

TEST_F(FaultOfThePeer, AnObjectThatDoesNotSurviveItsMastersFaultIsDeletedHere) {
    AddReferee(local);
    CounterObject* kept = Counter(803, peer, 1);
    CounterObject* lost = Counter(804, peer, 1);
    lost->survivesFault = false;
    const ROHandle lostHandle = lost->GetHandle();
    protocol.StartFaultProcessing(peer);
    RunFor(2500);
    EXPECT_FALSE(store.Contains(lostHandle));
    EXPECT_EQ(kept->GetMasterStation(), local);
}

TEST_F(FaultOfThePeer, ACallerStandsForItselfWhateverItsCallNames) {
    PromotionReferee* referee = AddReferee(local);
    const ROHandle object(counter.GetClassID(), 805);
    // The peer names the third station, with the priority that closes the
    // candidacy at once and a window of 0.
    Message* call = ReplicaProtocol::CreateMessage(RMC_CALL);
    call->AddUInt16(5).AddUInt32(0).AddUInt32(peer.GetValue()).AddUInt32(referee->GetHandle().GetValue());
    call->AddUInt16(PromotionReferee::ElectNewMasterID());
    call->AddUInt32(object.GetValue()).AddUInt32(third.GetValue()).AddByte(0);
    call->AddUInt32(third.GetValue()).AddByte(PromotionReferee::ClosingPriority).AddUInt16(0);
    FromPeer(*call);
    ReplicaProtocol::ReleaseMessage(call);
    const auto entry = referee->GetElections().find({object.GetValue(), third.GetValue()});
    ASSERT_NE(entry, referee->GetElections().end());
    EXPECT_EQ(entry->second.candidate, peer.GetValue());
    EXPECT_EQ(entry->second.priority, PromotionReferee::OtherPriority);
    EXPECT_TRUE(entry->second.open);
    // Undecided: the call waits here and nothing is answered yet.
    EXPECT_EQ(SentOfKind(RMC_RESPONSE), 0);
    // Nor can it confirm or decline what it did not win.
    referee->Elect(object, peer, 0, local, PromotionReferee::RefereeMasterPriority, 0, clock.Get());
    Message* decline = ReplicaProtocol::CreateMessage(RMC_CALL);
    decline->AddUInt16(6).AddUInt32(0).AddUInt32(peer.GetValue()).AddUInt32(referee->GetHandle().GetValue());
    decline->AddUInt16(PromotionReferee::DeclinePromotionID()).AddUInt32(object.GetValue()).AddUInt32(peer.GetValue());
    FromPeer(*decline);
    ReplicaProtocol::ReleaseMessage(decline);
    EXPECT_EQ(referee->GetElections().count({object.GetValue(), peer.GetValue()}), 1u);
    EXPECT_EQ(SentOfKind(RMC_RESPONSE), 1);
}

}  // namespace

namespace {

// Stations that are about to join ask this one, on end points that are
// not yet bound to a station, for the session's earlier askers.
struct ParticipantsAsked : OneStation {
    ~ParticipantsAsked() override {
        for (ConnectedEndPoint* asker : askers) asker->Release();
    }
    ConnectedEndPoint* NewAsker() {
        askers.push_back(new ConnectedEndPoint(rudp));
        return askers.back();
    }
    void Ask(ConnectedEndPoint* asker, std::initializer_list<const WChar*> urls) {
        Message* request = ReplicaProtocol::CreateMessage(GET_PARTICIPANTS_REQUEST);
        StationURLList list;
        for (const WChar* url : urls) list.push_back(StationURL(url));
        StationManager::WriteURLList(*request, list);
        protocol.ProcessPacket(asker, *request->GetBuffer());
        Run();
        ReplicaProtocol::ReleaseMessage(request);
    }
    // The last answer the asker was sent: accepted, and the lists' URL texts.
    bool Answer(ConnectedEndPoint* asker, std::vector<std::vector<std::string>>& lists) {
        lists.clear();
        if (asker->sent.empty()) return false;
        const std::string& bytes = asker->sent.back();
        Buffer* copy = new Buffer(static_cast<uint32>(bytes.size()) + 1);
        copy->WriteAt(reinterpret_cast<const uint8*>(bytes.data()), static_cast<uint32>(bytes.size()), 0);
        Message answer(copy);
        copy->Release();
        answer.SetCursor(Message::HeaderSize);
        uint8 kind = 0;
        bool accepted = false;
        EXPECT_TRUE(answer.ExtractByte(kind) && answer.ExtractBool(accepted));
        EXPECT_EQ(kind, GET_PARTICIPANTS_RESPONSE);
        std::vector<StationURLList> read;
        if (accepted) { EXPECT_TRUE(ParticipationManager::ReadParticipantLists(answer, read)); }
        for (const StationURLList& urls : read) {
            lists.emplace_back();
            for (const StationURL& url : urls) lists.back().push_back(Narrow(url.GetURL()));
        }
        return accepted;
    }
    std::vector<ConnectedEndPoint*> askers;
};

TEST_F(ParticipantsAsked, EachAskerLearnsTheEarlierAskersStillConnected) {
    ParticipationManager& registry = protocol.GetParticipationManager();
    std::vector<std::vector<std::string>> lists;
    ConnectedEndPoint* first = NewAsker();
    ConnectedEndPoint* second = NewAsker();
    ConnectedEndPoint* third = NewAsker();

    // Without a session mastered here the answer is false and nobody is recorded.
    Ask(first, {u"rudp:/address=10.0.0.1;port=1"});
    EXPECT_FALSE(Answer(first, lists));
    EXPECT_EQ(registry.GetCount(), 0u);

    AddWellKnown(Session::GetWellKnownHandle(), local);
    Ask(first, {u"rudp:/address=10.0.0.1;port=1", u"rudp:/address=192.168.0.1;port=1"});
    EXPECT_TRUE(Answer(first, lists));
    EXPECT_TRUE(lists.empty());
    // Asking again replaces its entry: an asker never sees itself.
    Ask(first, {u"rudp:/address=10.0.0.1;port=2", u"rudp:/address=192.168.0.1;port=2"});
    EXPECT_TRUE(Answer(first, lists));
    EXPECT_TRUE(lists.empty());

    Ask(second, {u"rudp:/address=10.0.0.2;port=1"});
    ASSERT_TRUE(Answer(second, lists));
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0], (std::vector<std::string>{"rudp:/address=10.0.0.1;port=2", "rudp:/address=192.168.0.1;port=2"}));

    // The first asker's end point faults: a later asker no longer sees it.
    protocol.EndPointFaulted(first, 0);
    Ask(third, {});
    ASSERT_TRUE(Answer(third, lists));
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0], std::vector<std::string>{"rudp:/address=10.0.0.2;port=1"});
    EXPECT_EQ(registry.GetCount(), 2u);

    EXPECT_FALSE(registry.UnregisterParticipant(first));
    EXPECT_EQ(registry.GetCount(), 2u);
    protocol.EndPointDisconnected(second);
    EXPECT_EQ(registry.GetCount(), 1u);
}

TEST_F(ParticipantsAsked, ListsThatDoNotReadWholeAreNeitherRecordedNorTaken) {
    AddWellKnown(Session::GetWellKnownHandle(), local);
    ParticipationManager& registry = protocol.GetParticipationManager();
    struct Case {
        const char* name;
        std::vector<uint8> list;  // after the request's kind
    } cases[] = {
        {"no count", {}},
        {"a count past the bytes", {3, 0, 0, 0, 1, 0}},
        {"more URLs than a station has", {65, 0, 0, 0}},
        {"a URL cut short", {1, 0, 0, 0, 9, 0, 'r', 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectedEndPoint* asker = NewAsker();
        Message* request = ReplicaProtocol::CreateMessage(GET_PARTICIPANTS_REQUEST);
        if (!c.list.empty()) request->AddBytes(c.list.data(), static_cast<uint32>(c.list.size()));
        protocol.ProcessPacket(asker, *request->GetBuffer());
        Run();
        ReplicaProtocol::ReleaseMessage(request);
        EXPECT_EQ(registry.GetCount(), 0u);
        // Read back on the joining side, the same bytes give no lists.
        Message answer;
        answer.AddUInt32(1);
        if (!c.list.empty()) answer.AddBytes(c.list.data(), static_cast<uint32>(c.list.size()));
        answer.SetCursor(Message::HeaderSize);
        std::vector<StationURLList> lists(1);
        EXPECT_FALSE(ParticipationManager::ReadParticipantLists(answer, lists));
        EXPECT_EQ(lists.size(), 1u);
    }
    // At most MaxEntries askers are kept; one more is answered all the same.
    for (uint32 i = 0; i <= ParticipationManager::MaxEntries; ++i) Ask(NewAsker(), {u"rudp:/address=10.0.0.9;port=1"});
    EXPECT_EQ(registry.GetCount(), ParticipationManager::MaxEntries);
    std::vector<std::vector<std::string>> lists;
    EXPECT_TRUE(Answer(askers.back(), lists));
    EXPECT_EQ(lists.size(), ParticipationManager::MaxEntries);
}

}  // namespace

namespace {

// The peer asks this station, the master, to hand its object to station 3.
Message* AddLocationAction(ROHandle object, ROHandle origin, ROHandle location, ROHandle routing) {
    Message* action = ReplicaProtocol::CreateActionMessage(object, RootRO::AddDuplicaLocationID());
    action->AddUInt32(origin.GetValue()).AddUInt32(location.GetValue()).AddBool(false).AddUInt32(routing.GetValue());
    return action;
}

TEST_F(OneStation, AStationAsksForACopyForAnotherOnlyWhenItHoldsOne) {
    auto* thirdEndPoint = new ConnectedEndPoint(rudp);
    Station* thirdStation = protocol.GetStationManager().AttachConnectedStation(third, thirdEndPoint);
    ASSERT_NE(thirdStation, nullptr);
    CounterObject* object = Counter(4, local, 1);
    struct Case {
        const char* name;
        ROHandle location, routing;
        bool holdsCopy, added;
    };
    const Case cases[] = {
        {"for another, without a copy", third, peer, false, false},
        {"for another, naming another router", third, third, true, false},
        {"passed on by a holder", third, peer, true, true},
        {"for itself", peer, ROHandle(), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (!object->GetDuplicationSet().empty()) object->RemoveFromDuplicationSet(ROHandle(object->GetDuplicationSet().front()));
        if (c.holdsCopy) object->AddToDuplicationSet(peer);
        Message* action = AddLocationAction(object->GetHandle(), peer, c.location, c.routing);
        FromPeer(*action);
        ReplicaProtocol::ReleaseMessage(action);
        EXPECT_EQ(object->IsInDuplicationSet(c.location), c.added);
    }
    protocol.RemoveStationObject(*thirdStation);
    thirdEndPoint->Release();
}

}  // namespace

namespace {

// A datagram transport whose ports open as asked, except those it holds refused.
class PortRoot : public SilentRoot {
public:
    bool OpenPort(uint16 port, uint16* out, bool, uint32) override {
        if (refused.count(port)) return false;
        const uint16 given = port ? port : 40000;
        open.insert(given);
        if (out) *out = given;
        return true;
    }
    bool ClosePort(uint16 port) override { return open.erase(port) != 0; }
    std::set<uint16> refused;
    std::set<uint16> open;
};

struct Listening : OneStation {
    Listening() {
        ports.refused.insert(7009);
        portsTransport = new RUDPTransport(1, &ports);
        portsTransport->Start();
        protocol.GetStationManager().SetConnectionManager(protocol.GetStationManager().GetConnectionManager(), portsTransport);
        self->SetMachineUID(77);
        peerStation->SetMachineUID(78);
    }
    ~Listening() override {
        protocol.GetStationManager().SetConnectionManager(protocol.GetStationManager().GetConnectionManager(), nullptr);
        delete portsTransport;
    }
    PortRoot ports;
    RUDPTransport* portsTransport = nullptr;
};

TEST_F(Listening, TheWellKnownPortIsTakenOrAnEphemeralOneAndStopClosesWhatWasOpened) {
    const uint16 wellKnown = Network::GetDefaultPort();
    ASSERT_TRUE(protocol.Start());
    EXPECT_TRUE(protocol.IsListeningOnWellKnownPort());
    EXPECT_EQ(protocol.GetWellKnownPort(), wellKnown);
    EXPECT_TRUE(ports.open.count(wellKnown));
    EXPECT_TRUE(protocol.Start());   // already listening: nothing more opens
    EXPECT_EQ(ports.open.size(), 1u);
    protocol.Stop();
    EXPECT_FALSE(protocol.IsListeningOnWellKnownPort());
    EXPECT_TRUE(ports.open.empty());

    // Another process holds the well-known port: a port of the transport's choice.
    ports.refused.insert(wellKnown);
    ASSERT_TRUE(protocol.Start());
    EXPECT_FALSE(protocol.IsListeningOnWellKnownPort());
    EXPECT_TRUE(protocol.IsListeningOnEphemeralPort());
    EXPECT_EQ(protocol.GetEphemeralPort(), 40000);
    protocol.Stop();
    EXPECT_TRUE(ports.open.empty());
    // Nor any other port: no listening, and the cause is recorded.
    ports.refused.insert(0);
    SystemError::ClearLastError();
    EXPECT_FALSE(protocol.Start());
    EXPECT_EQ(SystemError::GetLastError(), 0xE0030019u);
    EXPECT_TRUE(ports.open.empty());
}

TEST_F(Listening, OneStationOfAMachineTheOneWithTheSmallestIDOwnsTheWellKnownPort) {
    // The only station of its machine.
    EXPECT_TRUE(protocol.ShouldListenOnWellKnownPort());
    // Station 2 on the same machine as station 1 defers to it...
    peerStation->SetMachineUID(77);
    store.SetLocalStation(peer);
    EXPECT_FALSE(protocol.ShouldListenOnWellKnownPort());
    // ...and takes the port over once station 1 has left: the job retries
    // every half second, ten times at most.
    const uint16 wellKnown = Network::GetDefaultPort();
    Station* first = self;
    store.Remove(first->GetHandle());
    protocol.GetStationManager().AddDepartedStation(local);
    Run();
    EXPECT_TRUE(protocol.IsListeningOnWellKnownPort());
    EXPECT_TRUE(ports.open.count(wellKnown));
    EXPECT_FALSE(protocol.ShouldListenOnWellKnownPort());
    protocol.Stop();
    store.Add(first);
    store.SetLocalStation(local);
}

TEST_F(Listening, ASessionThatCannotTakeTheWellKnownPortIsNotCreated) {
    ports.refused.insert(Network::GetDefaultPort());
    EXPECT_FALSE(Session::CreateSession(protocol, u"Blocked", true));
    EXPECT_EQ(Session::GetInstance(store), nullptr);
    EXPECT_FALSE(protocol.IsListeningOnWellKnownPort());
    EXPECT_TRUE(ports.open.empty());
}

TEST_F(Listening, TheTakeOverJobTriesTenTimesThenGivesUp) {
    ports.refused.insert(Network::GetDefaultPort());
    auto* job = new JobListenOnWellKnown(protocol.GetLink());
    job->AddRef();
    core.Scheduler()->QueueJob(job);
    // Each run that could not listen uses a try and waits half a second.
    for (uint32 run = 1; run <= JobListenOnWellKnown::Tries; ++run) {
        Run();
        EXPECT_EQ(job->GetTriesLeft(), JobListenOnWellKnown::Tries - run) << run;
        EXPECT_NE(job->GetState(), Job::Complete);
        clock.Advance(JobListenOnWellKnown::RetryMs - 1);
        Run();
        EXPECT_EQ(job->GetTriesLeft(), JobListenOnWellKnown::Tries - run) << run;
        clock.Advance(1);
    }
    Run();
    EXPECT_EQ(job->GetState(), Job::Complete);
    EXPECT_FALSE(protocol.IsListeningOnWellKnownPort());
    job->Release();
}

}  // namespace
