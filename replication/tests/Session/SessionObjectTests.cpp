// The session object of two stations over the manual-clock wire: what
// creating a session leaves in the store, the description and state
// reaching a replica, the session's two remote methods and the readers of
// its datasets and answers.
#include "Replica/TwoStationRig.h"

#include "replication/Core/Buffer.h"
#include "replication/Core/SystemComponent.h"
#include "replication/Replica/IDGenerator.h"
#include "replication/Replica/JobClearTheStore.h"
#include "replication/Replica/ROCore.h"
#include "replication/Replica/JobJoinSession.h"
#include "replication/Replica/Session.h"
#include "replication/Replica/SessionDiscovery.h"
#include "replication/Replica/SessionContext.h"
#include "replication/Replica/StationJob.h"
#include "replication/Replica/VersionInfo.h"
#include "replication/Replica/WellKnownHandle.h"
#include "Session/ReceivedMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Replication;
using namespace ReplicationTest;

namespace {

// The transport rig has a station of its own.
using Replication::Station;

// Makes a session on station a of a two-station rig and follows it in the stores of both. Creation
// happens in the fixture's SetUp; Replicate then brings the session object to b, and RunCall
// carries b's remote calls to the master. Nothing arrives at the other station until the rig is
// run, so a check of b follows a Run or RunUntil. Class and well-known-handle registration is not
// tied to a rig, so a test that creates a session has to clear both stores, reset the handles and
// register the core classes again. The last tests need no wire and hand built messages straight to
// the readers.
std::u16string Str(const WChar* text) { return text ? std::u16string(text) : std::u16string(u"<null>"); }

// The callback is a plain function that gets no context of the test, so it counts in a global,
// which SetUp sets back to 0.
int createdCallbacks = 0;
void CountCreation(ReplicaProtocol&) { ++createdCallbacks; }

// Starts with a hosting the session and b connected but without a session object; a test that
// needs one at b calls Replicate first.
struct SessionOnTwoStations : ::testing::Test {
    TwoStationRig rig;
    Session* onA = nullptr;
    void SetUp() override {
        ASSERT_TRUE(rig.connected);
        VersionInfo::SetApplicationName(u"Glasshollow3");
        createdCallbacks = 0;
        // The callback, the attribute and the token have to be in place before CreateSession: the
        // tests expect the creation to be counted once, and "map" to be in the description that
        // reaches b.
        rig.a.GetSessionContext().AddSessionCreatedCallback(&CountCreation);
        rig.a.GetSessionContext().GetCurrentDescription().SetAttribute(u"map", u"docks");
        Station::SetLocalIdentificationToken(rig.a, u"hosting password");
        ASSERT_TRUE(Session::CreateSession(rig.a, u"Night shift", false));
        onA = Session::GetInstance(rig.storeA);
        ASSERT_NE(onA, nullptr);
    }
    void TearDown() override {
        // The stores are emptied while the rig still exists; as a member it is destroyed only
        // after TearDown.
        TwoStationRig::Clear(rig.storeA);
        TwoStationRig::Clear(rig.storeB);
        VersionInfo::SetApplicationName(nullptr);
        // The teardown of the layer: the next session makes its objects anew.
        WellKnownHandle::ResetAll();
        CoreClasses::Register();
    }
    // Adding the location only starts the duplication; the object shows up at b while the rig
    // runs. Returns null if it has not come within the bound, so callers assert on the result.
    Session* Replicate() {
        rig.a.AddDuplicaLocation(*onA, rig.stationB);
        rig.RunUntil([&] { return Session::GetInstance(rig.storeB) != nullptr; }, 300);
        return Session::GetInstance(rig.storeB);
    }
    // A call of b to the session master, run to its end.
    bool RunCall(RMCContext* call) {
        // Uses up the caller's reference whether or not the call was sent, so the call must not be
        // touched afterwards. Whatever the call writes its answer to has to outlive this function.
        call->SetTimeout(2000);
        const bool sent = call->Call();
        if (sent) rig.RunUntil([&] { return call->IsComplete(); }, 1000);
        // The state is read before the release, which may free the call. A call still pending when
        // the wait ends is not a success either.
        const bool ok = sent && call->GetState() == CallContext::CallSuccess;
        call->Release();
        return ok;
    }
};

TEST_F(SessionOnTwoStations, AJoinWaitsForTheGeneratorOfEveryRegisteredClass) {
    EXPECT_TRUE(JobJoinSession::HasEveryGenerator(rig.storeA));
    // No session was made or replicated at b, so its store has no generators, although both
    // stations use the same class table.
    EXPECT_FALSE(JobJoinSession::HasEveryGenerator(rig.storeB));
    // A class registered after the session was made has no generator yet.
    CounterClass late;
    ASSERT_TRUE(ROClassesTable::Register(late));
    EXPECT_FALSE(JobJoinSession::HasEveryGenerator(rig.storeA));
    // A generator is an object in the store of one station, so registering the class is not enough
    // and a has to create one.
    ASSERT_NE(IDGenerator::CreateFor(rig.a, late.GetClassID(), 1), nullptr);
    EXPECT_TRUE(JobJoinSession::HasEveryGenerator(rig.storeA));
    // The class is a local of this test and has to leave the table before it is destroyed.
    ROClassesTable::Unregister(late);
}

TEST_F(SessionOnTwoStations, CreatingASessionLeavesItsObjectsTheLocalStationAndTheGenerators) {
    EXPECT_EQ(onA->GetHandle(), ROHandle(CoreClasses::SessionClassID, 2));
    EXPECT_EQ(Session::GetLocalRole(rig.storeA), Session::MasterRole);
    // A connection alone gives b no role; that takes a session object in its own store.
    EXPECT_EQ(Session::GetLocalRole(rig.storeB), Session::NoRole);
    EXPECT_TRUE(Session::AcceptsJoins(rig.a));
    EXPECT_FALSE(Session::AcceptsJoins(rig.b));
    EXPECT_TRUE(rig.storeA.Contains(ROHandle(CoreClasses::PromotionRefereeClassID, 1)));
    EXPECT_TRUE(WellKnownHandle::AllIn(rig.storeA));
    EXPECT_EQ(createdCallbacks, 1);

    Station* local = Station::Find(rig.storeA, rig.a.GetLocalStation());
    ASSERT_NE(local, nullptr);
    // The station that creates the session gets station id 1.
    EXPECT_EQ(local->GetHandle(), Station::MakeHandle(1));
    EXPECT_EQ(local->GetState(), StationState::Participating);
    // The station object, which every station gets, keeps no password.
    EXPECT_EQ(Str(local->GetIdentificationToken().Text()), u"");
    // The token stays in the context of the station that set it.
    EXPECT_EQ(Str(rig.a.GetSessionContext().GetLocalIdentification().token.Text()), u"hosting password");
    // Generators are there for the rig's own class as well as for a class of the layer.
    EXPECT_NE(IDGenerator::Find(rig.storeA, rig.counter.GetClassID()), nullptr);
    EXPECT_NE(IDGenerator::Find(rig.storeA, Station::GetClassID()), nullptr);

    EXPECT_EQ(Str(onA->GetSessionName().Text()), u"Night shift");
    const SessionDescription& d = rig.a.GetSessionContext().GetCurrentDescription();
    EXPECT_TRUE(rig.a.GetSessionContext().IsAdvertising());
    EXPECT_EQ(Str(d.GetSessionName()), u"Night shift");
    // The description carries the id of the session object, which ties a found description to its
    // session.
    EXPECT_EQ(d.sessionID, onA->GetSessionID());
    EXPECT_EQ(Str(d.GetApplicationName()), u"Glasshollow3");
    EXPECT_EQ(d.GetLayerVersion(), 0x00040001u);
    EXPECT_EQ(d.GetLayerBuild(), 0x04C80012u);

    // A second session on the same station is refused: its objects exist.
    EXPECT_FALSE(Session::CreateSession(rig.a, u"again", false));
    // Nor does a station in a session look for others.
    SessionDiscoveryTable table;
    std::vector<SessionDescription> results;
    CallContext* search = new CallContext;
    EXPECT_FALSE(Session::FindSessions(rig.a, table, *search, results, true, 100));
    // A refused search leaves the call context as it was, so it can be released without being
    // cancelled.
    EXPECT_EQ(search->GetState(), CallContext::Available);
    search->Release();
}

// Needs only a connected rig and no session, since the hook is kept in the session context and run
// directly.
TEST(SessionJoinApproval, TheHooksDecisionStandsAndNoDecisionAcceptsTheJoin) {
    TwoStationRig rig;
    ASSERT_TRUE(rig.connected);
    struct Case { const char* what; JoinSessionOperation::Hook hook; uint32 decision, delay; } cases[] = {
        {"no hook", nullptr, JoinSessionOperation::Accepted, 0},
        {"a hook that decides nothing", [](JoinSessionOperation&, void*) {}, JoinSessionOperation::Accepted, 0},
        {"a hook that denies", [](JoinSessionOperation& op, void*) { op.Deny(); }, JoinSessionOperation::Denied, 0},
        {"a hook that asks again", [](JoinSessionOperation& op, void*) { op.AskAgainAfter(300); },
         JoinSessionOperation::RetryLater, 300},
    };
    // Only its address matters: the context must hand back the very pointer that was set.
    int context = 0;
    for (const Case& c : cases) {
        Session::SetJoinApprovalHook(rig.a, c.hook, &context);
        // A new operation for each case, so that no decision carries over and the accepting cases
        // show what holds when nothing decides.
        JoinSessionOperation join(Station::MakeHandle(7), nullptr, StationIdentification());
        Session::RunJoinApprovalHook(rig.a, join);
        EXPECT_EQ(join.GetDecision(), c.decision) << c.what;
        EXPECT_EQ(join.GetRetryDelay(), c.delay) << c.what;
        EXPECT_EQ(rig.a.GetSessionContext().GetJoinHookContext(), &context) << c.what;
    }
    // The hook context is a local declared after the rig and so destroyed before it; the rig must
    // not keep its address.
    Session::SetJoinApprovalHook(rig.a, nullptr, nullptr);
}

TEST(SessionCreation, TheSessionGroupRunsOnceTheSessionIsMade) {
    TwoStationRig rig;
    ASSERT_TRUE(rig.connected);
    // The groups have to be registered before the session group can be asked for.
    ROCore::RegisterComponentGroups();
    SystemComponentGroup* group = Session::GetSessionComponentGroup();
    ASSERT_NE(group, nullptr);
    auto* member = new SystemComponent(u"probe");
    group->AddComponent(member);
    // Joining the group starts nothing; creating the session is what takes both the group and its
    // member to Ready.
    EXPECT_EQ(group->GetState(), SystemComponent::Uninitialized);
    ASSERT_TRUE(Session::CreateSession(rig.a, u"Night shift", false));
    EXPECT_EQ(group->GetState(), SystemComponent::Ready);
    EXPECT_EQ(member->GetOwnState(), SystemComponent::Ready);
    group->RemoveComponent(member);
    // The test's own reference goes last, after the group has let go of the member.
    member->Release();
    // There is no fixture here, so the test does the cleaning up that TearDown does elsewhere.
    TwoStationRig::Clear(rig.storeA);
    TwoStationRig::Clear(rig.storeB);
    WellKnownHandle::ResetAll();
    CoreClasses::Register();
}

TEST_F(SessionOnTwoStations, AReplicaTakesTheDescriptionAndTheStateOfItsMaster) {
    Session* onB = Replicate();
    ASSERT_NE(onB, nullptr);
    EXPECT_EQ(Session::GetLocalRole(rig.storeB), Session::ReplicaRole);
    // A reference into b's context, not a copy, so the later checks see what replication writes
    // there.
    SessionDescription& seen = rig.b.GetSessionContext().GetCurrentDescription();
    EXPECT_FALSE(rig.b.GetSessionContext().IsAdvertising());
    EXPECT_EQ(Str(seen.GetSessionName()), u"Night shift");
    EXPECT_EQ(seen.sessionID, onA->GetSessionID());
    WChar value[16] = {};
    // This attribute was set on a before the session was created, so it came over with the session
    // object and not through a commit.
    ASSERT_TRUE(seen.GetAttribute(u"map", value, 16));
    EXPECT_EQ(Str(value), u"docks");

    // The master's committed change reaches the replica; the replica's own
    // commit does nothing.
    SessionDescription& own = rig.a.GetSessionContext().GetCurrentDescription();
    own.SetAttribute(u"map", u"harbour");
    EXPECT_TRUE(own.Commit());
    // The lambda reads the attribute anew on each pass, as the change arrives only while the rig
    // runs.
    ASSERT_TRUE(rig.RunUntil([&] { return seen.GetAttribute(u"map", value, 16) && Str(value) == u"harbour"; }, 300));
    seen.SetAttribute(u"map", u"mine");
    EXPECT_FALSE(seen.Commit());

    // Only the master may change the state; at b the call is refused although b has the object.
    EXPECT_FALSE(onB->SetSessionState(rig.b, Session::Ending));
    ASSERT_TRUE(onA->SetSessionState(rig.a, Session::Ending));
    // The last state can be asked of the station itself, without the session object.
    EXPECT_EQ(Session::GetLastSessionState(rig.a), Session::Ending);
    ASSERT_TRUE(rig.RunUntil([&] { return onB->GetSessionState() == Session::Ending; }, 300));
    EXPECT_EQ(Session::GetLastSessionState(rig.b), Session::Ending);
}

TEST_F(SessionOnTwoStations, RetrieveURLsAnswersFiveURLsOfAKnownStationAndNoneOfAnother) {
    ASSERT_NE(Replicate(), nullptr);
    Station* local = Station::Find(rig.storeA, rig.a.GetLocalStation());
    ASSERT_NE(local, nullptr);
    // Empties all the slots first, so that URLs set when the session was made cannot mix with the
    // two set here.
    for (uint32 i = 0; i < Station::URLCount; ++i) local->SetURL(i, nullptr);
    local->SetURL(0, u"rudp:/address=10.0.0.1;port=9103");
    local->SetURL(1, u"rudp:/address=10.0.0.2;port=9103");

    StationURLList urls;
    ASSERT_TRUE(RunCall(Session::PrepareRetrieveURLs(rig.b, rig.a.GetLocalStation(), &urls)));
    // The answer has an entry for each slot, set or not, so the index of a URL in the list is its
    // slot.
    ASSERT_EQ(urls.size(), Station::URLCount);
    EXPECT_EQ(Str(urls[0].GetURL()), u"rudp:/address=10.0.0.1;port=9103");
    EXPECT_EQ(Str(urls[1].GetURL()), u"rudp:/address=10.0.0.2;port=9103");
    for (uint32 i = 2; i < Station::URLCount; ++i) EXPECT_EQ(Str(urls[i].GetURL()), u"") << i;

    // An unknown station: a count of 0, which empties the caller's list.
    ASSERT_TRUE(RunCall(Session::PrepareRetrieveURLs(rig.b, Station::MakeHandle(40), &urls)));
    // The list still held the entries of the call before, so an empty list shows that the answer
    // replaces its content.
    EXPECT_TRUE(urls.empty());
    // No list: the answer is read and dropped.
    EXPECT_TRUE(RunCall(Session::PrepareRetrieveURLs(rig.b, rig.a.GetLocalStation(), nullptr)));
}

TEST_F(SessionOnTwoStations, AConnectionWithoutCachedURLsAsksTheSessionMasterForThem) {
    ASSERT_NE(Replicate(), nullptr);
    StationManager& manager = rig.b.GetStationManager();
    // No station with id 9 was created in either store, so b has no URLs for it and has to ask.
    const ROHandle unknown = Station::MakeHandle(9);
    ASSERT_EQ(manager.ConnectStation(unknown), StationManager::Connecting);
    // The cast relies on the manager keeping a JobConnectStation for a station that is being
    // connected.
    auto* job = static_cast<JobConnectStation*>(manager.GetStationJob(unknown));
    ASSERT_NE(job, nullptr);
    // Keeps the job alive after it completes, so that its state and step trace can still be read.
    job->AddRef();
    ASSERT_TRUE(rig.RunUntil([&] { return job->GetState() == Job::Complete; }, 5000));
    std::vector<std::u16string> steps;
    // The names are copied into strings so that they compare by content, and so that they remain
    // after the job is released.
    for (const WChar* step : job->GetStepTrace()) steps.push_back(step);
    job->Release();
    // The master knows no such station: the answer is an empty list, which
    // the direct connection then has nothing to try with.
    const auto at = std::find(steps.begin(), steps.end(), u"JobConnectStation::RetrieveURLs");
    ASSERT_NE(at, steps.end());
    // Four steps from here on make the index just below valid.
    ASSERT_GE(steps.end() - at, 4);
    EXPECT_EQ(at[1], u"JobConnectStation::WaitForURLs");
    // Searched for from the retrieval step onwards, which checks the order without fixing what
    // lies between the two.
    const auto prepared = std::find(at, steps.end(), u"JobConnectStation::PrepareURLs");
    ASSERT_NE(prepared, steps.end());
    EXPECT_EQ(prepared[1], u"JobConnectStation::DirectConnectViaURLs");
    EXPECT_EQ(steps.back(), u"JobConnectStation::ConnectionFailed");
}

TEST_F(SessionOnTwoStations, SynchronizeTerminationLetsOrdinaryStationsGoFirstAndTheMasterLast) {
    auto addStation = [&](uint32 id) {
        Station* s = Station::Create(rig.storeA, id);
        if (s && !s->Publish(rig.storeA)) s->ReleaseMainReference();
        return s;
    };
    Station* seven = addStation(7);
    ASSERT_NE(seven, nullptr);
    const ROHandle master = rig.a.GetLocalStation();
    // Each grant changes what the session answers next, so the order of these calls matters:
    // station 7 is let go, the master is refused while 7 is in the store, and granted once 7 is
    // deleted.
    EXPECT_TRUE(onA->SynchronizeTermination(rig.a, seven->GetHandle()));
    // The master waits while a station it let go is still here.
    EXPECT_FALSE(onA->SynchronizeTermination(rig.a, master));
    ASSERT_TRUE(seven->Delete(rig.storeA));
    EXPECT_TRUE(onA->SynchronizeTermination(rig.a, master));
    // From then on nobody else goes while the master's station is here.
    EXPECT_FALSE(onA->SynchronizeTermination(rig.a, Station::MakeHandle(8)));

    // Through the wire, from a replica: the replica itself is granted.
    ASSERT_NE(Replicate(), nullptr);
    bool granted = true;
    // The flag started as true, so the refusal has to come from the answer. The call itself
    // succeeds: a refusal is an ordinary result and not a failed call.
    EXPECT_TRUE(RunCall(Session::PrepareSynchronizeTermination(rig.b, rig.stationB, &granted)));
    EXPECT_FALSE(granted);
}

TEST_F(SessionOnTwoStations, ALeavingMasterHandsTheSessionAndTheLayersObjectsToTheStationThatStays) {
    ASSERT_NE(Replicate(), nullptr);
    // b takes part: it gets every object that goes to every station.
    Station::Find(rig.storeA, rig.stationB)->SetStateQuietly(StationState::Participating);
    std::vector<ReplicatedObject*> shared;
    // Key 0 marks the end of the walk. The loop only collects, and locations are added afterwards,
    // so the store is not worked on while it is being walked.
    for (uint32 key = rig.storeA.GetAll().GetFirstKey(); key != 0; key = rig.storeA.GetAll().GetNextKey(key)) {
        ReplicatedObject* object = rig.storeA.GetAll().Find(key);
        // Takes the well-known objects that a masters and b does not have yet; those already
        // duplicated to b, such as the session, are left out.
        if (object->IsADuplicationMaster(rig.stationA) && WellKnownHandle::IsWellKnown(object->GetHandle()) &&
            !object->IsInDuplicationSet(rig.stationB))
            shared.push_back(object);
    }
    // Handles are kept because the object pointers are of no use once a's store has been emptied.
    std::vector<ROHandle> handles;
    for (ReplicatedObject* object : shared) {
        rig.a.AddDuplicaLocation(*object, rig.stationB);
        handles.push_back(object->GetHandle());
    }
    // Without this the loop at the end could pass with nothing to check.
    ASSERT_FALSE(handles.empty());
    // Lets the duplicas reach b before a starts to leave.
    rig.Run(300);
    // Copied now, since onA must not be used after the job has cleared the store.
    const ROHandle session = onA->GetHandle();
    auto* job = new JobClearTheStore(&rig.a);
    // The extra reference lets the test read the job's result after the scheduler is done with it.
    job->AddRef();
    rig.rig.core.Scheduler()->QueueJob(job);
    ASSERT_TRUE(rig.RunUntil([&] { return job->GetState() == Job::Complete; }, 20000));
    // Completion alone would not tell a finished handover from one that was given up.
    EXPECT_FALSE(job->HasGivenUp());
    job->Release();
    EXPECT_EQ(rig.storeA.GetAll().GetCount(), 0u);
    // The session and the layer's well-known objects live on at b, mastered there.
    ASSERT_TRUE(rig.storeB.Contains(session));
    EXPECT_EQ(Session::GetLocalRole(rig.storeB), Session::MasterRole);
    // Being present at b is not enough: b has to be the master of each object, or nobody would be
    // left to own it.
    for (ROHandle handle : handles) {
        ASSERT_TRUE(rig.storeB.Contains(handle));
        EXPECT_EQ(rig.storeB.Find(handle)->GetMasterStation(), rig.stationB);
    }
}

TEST_F(SessionOnTwoStations, AStationAsksToLeaveOnlyForItself) {
    ASSERT_NE(Replicate(), nullptr);
    // b names a station that is not there: it is b that is let go, so the
    // master still waits for b.
    bool granted = false;
    EXPECT_TRUE(RunCall(Session::PrepareSynchronizeTermination(rig.b, Station::MakeHandle(7), &granted)));
    EXPECT_TRUE(granted);
    // Station 7 is not in the store and could hold nobody back. The refusal therefore shows that
    // the request was counted for its sender, b, which is still there.
    EXPECT_FALSE(onA->SynchronizeTermination(rig.a, rig.a.GetLocalStation()));
}

TEST_F(SessionOnTwoStations, TheDatasetReadersTakeWholeDatasetsOnlyAndCutLongTexts) {
    // A session object outside any store is enough here, as the readers only fill its fields.
    Session target(Session::GetWellKnownHandle());
    Message nothing;
    EXPECT_FALSE(target.ReadDataSet(Session::StateDataSet, *ReceivedMessage(nothing).message));

    // A name longer than its room is cut; a count of 0 leaves the text.
    const std::string longName(300, 'n');
    Message info;
    // The length is a 16-bit count that includes the terminator, here 301, and the name follows as
    // single bytes.
    info.AddUInt32(0).AddUInt16(static_cast<uint16>(longName.size() + 1)).AddBytes(longName.c_str(), longName.size() + 1);
    info.AddUInt32(99);
    ASSERT_TRUE(target.ReadDataSet(Session::Info, *ReceivedMessage(info).message));
    EXPECT_EQ(target.GetSessionName().GetLength(), Session::TextCapacity - 1);
    // The id comes after the name, so 99 shows that all 301 bytes were consumed although fewer
    // were kept.
    EXPECT_EQ(target.GetSessionID(), 99u);
    Message keep;
    keep.AddUInt32(0).AddUInt16(0).AddUInt32(100);
    ASSERT_TRUE(target.ReadDataSet(Session::Info, *ReceivedMessage(keep).message));
    EXPECT_EQ(target.GetSessionName().GetLength(), Session::TextCapacity - 1);
    EXPECT_EQ(target.GetSessionID(), 100u);

    // Every cut of a whole dataset 2 is refused and changes nothing.
    Message whole;
    whole.AddUInt32(5);
    whole.AddCString(u"short", Session::TextCapacity);
    whole.AddUInt32(7);
    // Starts with an empty body and ends one byte short of the whole.
    for (uint32 size = Message::HeaderSize; size < whole.GetBuffer()->GetSize(); ++size) {
        ReceivedMessage cut(whole, size);
        EXPECT_FALSE(target.ReadDataSet(Session::Info, *cut.message)) << size;
        // The id is the last field, and the value of the message before has to survive each cut.
        EXPECT_EQ(target.GetSessionID(), 100u);
    }
    EXPECT_FALSE(target.ReadDataSet(9, whole));
}

TEST_F(SessionOnTwoStations, AURLAnswerWhoseCountOutrunsItsBytesIsNoAnswer) {
    const ROClass* cls = ROClassesTable::GetClass(Session::GetClassID());
    ASSERT_NE(cls, nullptr);
    StationURLList urls;
    // One entry from before the call, to show that a refused answer leaves the caller's list
    // alone.
    urls.emplace_back(u"rudp:/address=1.1.1.1");
    RMCContext* call = Session::PrepareRetrieveURLs(rig.b, rig.stationA, &urls);
    Message answer;
    // Announces 1000 URLs but carries one: a length of 1 and a lone terminator. The reader has to
    // refuse it for want of bytes and not trust the count.
    answer.AddUInt32(1000).AddUInt16(1).AddByte(0);
    EXPECT_FALSE(cls->ExtractCallResult(*call, *ReceivedMessage(answer).message));
    EXPECT_EQ(urls.size(), 1u);
    // The call was never sent, only used to read an answer, so the test releases it itself and not
    // through RunCall.
    call->Release();
}

}  // namespace
