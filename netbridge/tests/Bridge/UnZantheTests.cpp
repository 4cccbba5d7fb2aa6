// The bridge over a started layer in this process: its start-up and what a
// second start-up keeps, the version it publishes, the pump's order, the
// reset and teardown, hosting with the host's say on joins, refused
// searches and joins, and the local player's values.
#include "BridgeHostDouble.h"
#include "ReplicationTestSupport.h"
#include "core/Base/Hashes.h"
#include "engine/Audio/VoiceEndLink.h"
#include "engine/Session/EngineServices.h"
#include "netbridge/Bridge/LockStepPlay.h"
#include "netbridge/Bridge/NetPlayerInput.h"
#include "netbridge/Bridge/SyncEventKinds.h"
#include "netbridge/Bridge/UnZanthe.h"
#include "netbridge/Zanthe/PlayerInformation.h"
#include "netbridge/Zanthe/GameNetListener.h"
#include "netbridge/Zanthe/GameClasses.h"
#include "netbridge/Zanthe/BindingArray.h"
#include "replication/Replica/ROClass.h"
#include "replication/Core/CallContext.h"
#include "replication/Core/CriticalSection.h"
#include "replication/Core/Log.h"
#include "replication/Replica/JoinSessionOperation.h"
#include "replication/Replica/ProductFacade.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/Session.h"
#include "replication/Replica/SessionContext.h"
#include "replication/Transport/Network.h"
#include "replication/Transport/RUDPTransport.h"
#include "replication/Transport/RootTransport.h"
#include "replication/Transport/TransportProtocol.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace GameNet;
using namespace Replication;
using BridgeTest::BridgeHostDouble;

// Records what the bridge tells its listeners. States are kept in order so a test can look at the
// last one, while the other notices are only counted. The bridge is given the page's address, so a
// test removes the page again before it goes out of scope.
struct MenuPage : FNetSessionListener {
    void OnStateChanged(NetBridgeState s) override { states.push_back(s); }
    void OnPlayerJoined(const FNetPlayerInfo&) override { ++joined; }
    void OnPlayerLeft(const FNetPlayerInfo&) override { ++left; }
    void OnBindingsChanged() override { ++bindings; }
    void OnKicked() override { ++kicked; }
    std::vector<NetBridgeState> states;
    int joined = 0, left = 0, bindings = 0, kicked = 0;
};

// Gives null both when the layer has no transport protocol and when its "rudp" entry is missing or
// of another type. Host uses the result unchecked, so it may only be called while the layer is
// started.
RUDPTransport* Reliable() {
    TransportProtocol* transports = ProductFacade::GetTransportProtocol();
    return transports ? dynamic_cast<RUDPTransport*>(transports->GetTransport(u"rudp")) : nullptr;
}

// The bridge and the layer below it are process-wide, so each test gets a started bridge from
// SetUp and must leave no trace of it for the next. A fatal failure in SetUp skips the test body,
// but TearDown still runs.
class UnZantheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The default port is shared by the whole process. It is saved before it is overwritten so
        // that TearDown can put it back, whatever Host has set it to in between.
        m_port = Network::GetDefaultPort();
        Network::SetDefaultPort(0);
        UnZanthe::InitNetwork(&host, 0);
        ASSERT_TRUE(UnZanthe::IsNetworkInitialized());
    }
    void TearDown() override {
        // The full shutdown also runs after tests that have already shut the bridge down
        // themselves, so a second shutdown in a row has to be harmless.
        UnZanthe::ShutdownNetwork(true);
        Network::SetDefaultPort(m_port);
        // These three switches belong to the process, not to the bridge. They go back to threaded
        // operation together, so that a later test does not find the layer half threaded and half
        // single-threaded.
        ProductFacade::SetUseThreads(true);
        CriticalSection::SetSingleThreaded(false);
        RootTransport::SetThreadsInUse(true);
    }
    // The station's own port counts as the well-known one, so hosting opens
    // no port of the machine's.
    bool Host(const char16_t* password = u"", int32 maxPlayers = 2) {
        Network::SetDefaultPort(Reliable()->GetUnderlying()->GetMainPort());
        FNetSessionInfo record;
        const std::u16string name = u"Night shift";
        // The copies write characters only, with no terminator and no length check. The texts must
        // be shorter than the record's arrays, and the rest of each array must already be zero for
        // the text to end where it should.
        std::copy(name.begin(), name.end(), record.Name);
        std::u16string p = password;
        std::copy(p.begin(), p.end(), record.Password);
        record.MaxPlayers = maxPlayers;
        return UnZanthe::HostSession(record);
    }
    // Puts a join request with this token straight to the hook the bridge has installed, so the
    // host's decision can be tested without a second station. It needs a hosted session, because
    // the decision depends on its player limit and password.
    uint32 Decide(const char16_t* token) {
        ReplicaProtocol* protocol = UnZanthe::GetProtocol();
        StationIdentification identification;
        identification.token = String(token);
        JoinSessionOperation operation(ROHandle(), nullptr, identification);
        // The hook is a plain function that gets its state through the context registered beside
        // it, so both must come from the same session context.
        protocol->GetSessionContext().GetJoinHook()(operation, protocol->GetSessionContext().GetJoinHookContext());
        return operation.GetDecision();
    }

    // The bridge keeps working with this object until the shutdown in TearDown. As a fixture
    // member it outlives that call.
    BridgeHostDouble host;

private:
    uint16 m_port = 0;
};

// The digits are joined over the first dot and reading ends at the second: "1.05.157" gives 1, 0,
// 5 and so 105, with 157 left out. In "3.x.9" the x adds nothing and the second dot comes before
// the 9, so the result is 3. Empty and null text both give 0.
TEST(UnZantheVersionTest, DigitsUpToTheSecondDotWithoutTheFirst) {
    const struct {
        const char* text;
        uint32 version;
    } cases[] = {{"1.05.157", 105}, {"1234", 1234}, {"2.1", 21}, {"", 0}, {nullptr, 0}, {"3.x.9", 3}};
    for (const auto& c : cases) EXPECT_EQ(UnZanthe::VersionFromText(c.text), c.version) << (c.text ? c.text : "null");
}

TEST_F(UnZantheTest, StartUpSetsTheTransportVersionAndLogsAndASecondOneKeepsWhatItHas) {
    ASSERT_NE(Reliable(), nullptr);
    EXPECT_EQ(Reliable()->GetOption(UnZanthe::RUDPSilenceOption), UnZanthe::RUDPSilenceMs);
    ReplicaProtocol* protocol = UnZanthe::GetProtocol();
    // 105, most significant byte first.
    EXPECT_EQ(protocol->GetSessionContext().GetCurrentDescription().version, 0x69000000u);
    // The first cast only shows that some device is installed. The second shows that it is not the
    // one that writes to standard output.
    EXPECT_NE(dynamic_cast<const LogOutputDevice*>(Log::GetEventLog().GetOutputDevice()), nullptr);
    EXPECT_EQ(dynamic_cast<StandardOutputDevice*>(Log::GetEventLog().GetOutputDevice()), nullptr);
    PacketTransform* compression = ProductFacade::GetTransportProtocol()->GetCompression();
    ASSERT_NE(compression, nullptr);
    FNetPlayerInfo before;
    ASSERT_EQ(UnZanthe::GetLocalPlayerInfo(before), 1);
    // The name serves as a marker. It lives in the local objects, so it survives a second start-up
    // only if those objects are kept rather than made anew.
    ASSERT_EQ(UnZanthe::SetPlayerName(u"Kestrel", false), 1);

    UnZanthe::InitNetwork(&host, 0);
    FNetPlayerInfo after;
    ASSERT_EQ(UnZanthe::GetLocalPlayerInfo(after), 1);
    EXPECT_EQ(std::u16string(after.Name), u"Kestrel") << "the same local objects";
    // The addresses are compared, so an equal but newly made transform would fail here.
    EXPECT_EQ(ProductFacade::GetTransportProtocol()->GetCompression(), compression);

    // A shutdown that is not full keeps the compression for the next start.
    UnZanthe::ShutdownNetwork(false);
    EXPECT_FALSE(UnZanthe::IsNetworkInitialized());
    // The call answers 0 once the local objects are gone, and the record it was given cannot be
    // relied on then.
    EXPECT_EQ(UnZanthe::GetLocalPlayerInfo(after), 0);
    UnZanthe::InitNetwork(&host, 0);
    ASSERT_TRUE(UnZanthe::IsNetworkInitialized());
    EXPECT_EQ(ProductFacade::GetTransportProtocol()->GetCompression(), compression);
    EXPECT_EQ(UnZanthe::GetLocalPlayerInfo(after), 1);
    EXPECT_EQ(std::u16string(after.Name), u"") << "fresh local objects";
}

TEST_F(UnZantheTest, ThePumpStopsWithoutAViewportAndOutsideLockStepKeepsToItsNotices) {
    MenuPage page;
    UnZanthe::AddListener(&page);
    LockStepPlay* play = UnZanthe::GetLockStepPlay();
    ASSERT_NE(play, nullptr);
    // Without a viewport the pump returns before it counts a step, so the counter shows whether a
    // call to Tick got past that check.
    host.viewport = false;
    UnZanthe::Tick();
    EXPECT_EQ(play->GetStepCounter(), 0u);
    host.viewport = true;
    // The time and the noise level would be enough for a decay in a lock-step game. The count of
    // zero below therefore comes from the missing game and not from a lack of anything to decay.
    host.engineTime = 10.0;
    host.noise = 50.0f;
    UnZanthe::Tick();
    EXPECT_EQ(play->GetStepCounter(), 1u);
    EXPECT_EQ(host.decays, 0) << "no noise decay outside a lock-step game";
    // A search that cannot start is finished, told by the next pump.
    ASSERT_TRUE(Host());
    EXPECT_FALSE(UnZanthe::FindSessions());
    // The bridge's own state changes at once, inside the failed call, while listeners hear of it
    // only from the next Tick. A menu that asks for the state can therefore be ahead of its own
    // notices.
    EXPECT_EQ(UnZanthe::GetBridgeState(), NetBridgeState::SearchFinished);
    EXPECT_TRUE(page.states.empty() || page.states.back() != NetBridgeState::SearchFinished);
    UnZanthe::Tick();
    ASSERT_FALSE(page.states.empty());
    EXPECT_EQ(page.states.back(), NetBridgeState::SearchFinished);
    UnZanthe::RemoveListener(&page);
}

TEST_F(UnZantheTest, HostingMakesTheStationTheMasterAndTheHostDecidesJoinsByPlayersAndPassword) {
    EXPECT_FALSE(UnZanthe::IsInSession());
    // The local player counts as one even before there is a session.
    EXPECT_EQ(UnZanthe::GetNumPlayers(false), 1);
    EXPECT_EQ(UnZanthe::SetLaunchGame(true, false), 0) << "only the session master launches";
    ASSERT_TRUE(Host(u"moth"));
    EXPECT_TRUE(UnZanthe::IsInSession());
    EXPECT_TRUE(UnZanthe::IsSessionMaster());
    // Hosting also tells the engine's side which player slot this station has, and the host's is
    // 1.
    EXPECT_EQ(host.slot, 1);
    FNetPlayerInfo local;
    ASSERT_EQ(UnZanthe::GetLocalPlayerInfo(local), 1);
    EXPECT_EQ(local.Host, 1);
    EXPECT_EQ(local.Ready, 0);
    EXPECT_EQ(UnZanthe::SetLaunchGame(true, false), 1);
    // The station's objects enter the session at the next pump.
    UnZanthe::Tick();
    EXPECT_EQ(UnZanthe::GetNumPlayers(false), 1);
    EXPECT_EQ(UnZanthe::GetNumPlayers(true), 1);

    // The password never enters the description every station and every
    // search sees; the host keeps it.
    WChar published[32] = {};
    UnZanthe::GetProtocol()->GetSessionContext().GetCurrentDescription().GetAttribute(u"SessionPassword", published, 32);
    EXPECT_EQ(std::u16string(published), u"");
    FNetSessionInfo hosted;
    // The bridge fills the password in from the host's own copy, so this record differs on purpose
    // from the published description read above.
    ASSERT_TRUE(UnZanthe::GetSessionInfo(hosted));
    EXPECT_EQ(std::u16string(hosted.Password), u"moth");
    // One of the two places is free, so only the token decides here. It must match in full:
    // another case, a missing token or one extra character is enough for a refusal.
    EXPECT_EQ(Decide(u"moth"), JoinSessionOperation::Accepted);
    EXPECT_EQ(Decide(u"Moth"), JoinSessionOperation::Denied) << "the password's case counts";
    EXPECT_EQ(Decide(u""), JoinSessionOperation::Denied);
    EXPECT_EQ(Decide(u"mothx"), JoinSessionOperation::Denied);
    EXPECT_FALSE(Host()) << "a second session is refused";
}

// The layer's jobs read the description through the bridge's hooks under
// the store lock, and the bridge asks the layer for the session while it
// reads or commits the description: the store lock must come first on every
// road, or two stations' threads can each hold one and wait for the other.
TEST_F(UnZantheTest, TheDescriptionIsReadAndWrittenInsideTheStoreLock) {
    ASSERT_TRUE(Host(u"moth"));
    // The counter covers the whole process and may already hold violations from earlier work, so
    // the test compares it before and after instead of expecting zero.
    const uint32 before = MutexPrimitive::GetOrderViolations();
    FNetSessionInfo record;
    ASSERT_TRUE(UnZanthe::GetSessionInfo(record));
    EXPECT_EQ(std::u16string(record.Password), u"moth");
    record.MaxPlayers = 3;
    ASSERT_TRUE(UnZanthe::UpdateSessionDescription(record));
    {
        // This stands in for one of the layer's jobs, which calls into the bridge with the store
        // lock already held. The bridge takes that lock itself when it reads, so the same thread
        // must be able to enter it twice.
        ScopedLock store(CallContext::GetStoreLock());
        ASSERT_TRUE(UnZanthe::GetSessionInfo(record));
        EXPECT_EQ(record.MaxPlayers, 3);
    }
    // The pump's own road through the locks is included in the count before it is compared.
    UnZanthe::Tick();
    EXPECT_EQ(MutexPrimitive::GetOrderViolations(), before);
}

TEST_F(UnZantheTest, AFullSessionRefusesEveryJoinAndAnOpenOneAdmitsAnyToken) {
    // The host takes the only place, so the session is full at one of one and even a game without
    // a password turns a join away.
    ASSERT_TRUE(Host(u"", 1));
    EXPECT_EQ(Decide(u"anything"), JoinSessionOperation::Denied);
    FNetSessionInfo record;
    ASSERT_TRUE(UnZanthe::GetSessionInfo(record));
    // The record is read first and changed in one field, so the update leaves the rest as it was.
    // The hook looks at the current limit for each request: with one player of two the same token
    // is now accepted, and without a password it is not compared at all.
    record.MaxPlayers = 2;
    ASSERT_TRUE(UnZanthe::UpdateSessionDescription(record));
    EXPECT_EQ(Decide(u"anything"), JoinSessionOperation::Accepted);
    EXPECT_EQ(Decide(u""), JoinSessionOperation::Accepted);
}

TEST_F(UnZantheTest, AJoinOfAnotherModeIsRefusedBeforeAnythingStarts) {
    FNetSessionInfo record;
    // The fixture starts the bridge with mode 0 and this record asks for 1. The state must stay
    // Idle, since a refused join has nothing running that could later bring it back.
    record.Online = 1;
    EXPECT_FALSE(UnZanthe::JoinSessionAsync(record));
    EXPECT_EQ(UnZanthe::GetBridgeState(), NetBridgeState::Idle);
}

TEST_F(UnZantheTest, TheLocalPlayersValuesAndWhatTheObjectHooksTell) {
    // Each entry is its index plus one, so a shifted or shortened copy would show: index 16 must
    // read 17.
    const int32 loadOut[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    EXPECT_EQ(UnZanthe::SetLoadOut(loadOut, 20, false), 1);
    // The result of 1 says the call was accepted, not that the value was stored. The record read
    // below still has the old setting.
    EXPECT_EQ(UnZanthe::SetInvertLook(true, false, false), 1);
    EXPECT_EQ(UnZanthe::SetPlayerName(nullptr, false), 0);
    // Here it is the other way round: the 0 means nothing was sent, yet the ready flag is stored
    // and reads 1 below.
    EXPECT_EQ(UnZanthe::SetReady(true, true), 0) << "nothing to send outside a session";
    // Taking the notice also clears it, so several changes in a row are told once and the second
    // call finds nothing.
    EXPECT_TRUE(UnZanthe::TakeLocalInfoChanged());
    EXPECT_FALSE(UnZanthe::TakeLocalInfoChanged());
    FNetPlayerInfo local;
    ASSERT_EQ(UnZanthe::GetLocalPlayerInfo(local), 1);
    EXPECT_EQ(local.LoadOut[16], 17);
    EXPECT_EQ(local.InvertLook, 0) << "stored only when applied";
    EXPECT_EQ(local.Ready, 1);

    MenuPage page;
    UnZanthe::AddListener(&page);
    ASSERT_NE(GetGameNetListener(), nullptr);
    // Makes a replicated object through its class descriptor, as the layer would, but outside any
    // session. The caller owns it. The offset alone decides the real type, so the casts below are
    // right only as long as they match the offset passed here.
    auto make = [](ClassOffset offset) {
        const ROClass& cls = GameClasses::Descriptor(offset);
        return std::unique_ptr<ReplicatedObject>(cls.CreateDO(ROHandle(cls.GetClassID(), 77)));
    };
    auto partner = make(PlayerInformationOffset);
    auto bindings = make(BindingArrayOffset);
    auto& info = static_cast<PlayerInformation&>(*partner);
    // The object hooks are called directly and reach the page at once, without a pump, unlike the
    // change of state after a search.
    GetGameNetListener()->OnPlayerInformationAdded(info);
    EXPECT_EQ(page.joined, 1);
    GetGameNetListener()->OnBindingArrayUpdated(static_cast<BindingArray&>(*bindings));
    EXPECT_EQ(page.bindings, 1);
    GetGameNetListener()->OnLocalPlayerKicked();
    EXPECT_EQ(page.kicked, 1) << "the menus hear the host's kick";
    // The kick is only a notice. It neither counts the partner as gone nor loses the session; that
    // takes the removal of the partner's player object.
    EXPECT_EQ(page.left, 0);
    EXPECT_FALSE(UnZanthe::IsSessionLost());
    GetGameNetListener()->OnPlayerInformationRemoved(info);
    EXPECT_EQ(page.left, 1);
    EXPECT_TRUE(UnZanthe::IsSessionLost());
    EXPECT_EQ(host.syncSessions, std::vector<bool>{false}) << "the engine's sync session ends";
    FNetSessionInfo record;
    ASSERT_TRUE(UnZanthe::GetSessionInfo(record));
    EXPECT_EQ(record.NumPlayers, 1);
    UnZanthe::RemoveListener(&page);
}

}  // namespace

namespace {

using namespace GameNet;
using namespace Replication;

TEST_F(UnZantheTest, AOnePlayerLockStepGameRunsFromTheEnginesCallsAndDrawsFromTheSimulation) {
    // Both calls are refused before they touch the engine, which is why the double has still not
    // been told of any players.
    EXPECT_FALSE(UnZanthe::SetupSyncSim(1, 1000)) << "no simulation before a session";
    EXPECT_FALSE(UnZanthe::StartSyncSession(1, 1000));
    EXPECT_EQ(host.sessionPlayers, 0);
    ASSERT_TRUE(Host());
    ASSERT_TRUE(UnZanthe::SetupSyncSim(1, 10000));
    EXPECT_FALSE(UnZanthe::IsMultiPlayerLockStep()) << "one station";
    NetPlayerInput* input = UnZanthe::CreateSessionSyncObjects();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->playerSlot, 1) << "mastered here: the local slot";
    ASSERT_TRUE(UnZanthe::SyncSimCreate());
    // One step lasts a thirtieth of a second.
    EXPECT_FLOAT_EQ(UnZanthe::SyncSimFixedDelta(), 0.033333335f);
    const float location[3] = {1.9f, -1.9f, 2.5f};
    // Coordinates are cut towards zero before they are added: 1.9, -1.9 and 2.5 become 1, -1 and
    // 2, which makes 2. Only one of these two calls counts, as both together would give 4.
    UnZanthe::AddActorChecksum("Player1", location, true);
    UnZanthe::AddActorChecksum("Player1", location, false);
    EXPECT_EQ(UnZanthe::GetLockStepPlay()->GetActorChecksum(), 2u);
    // The engine's seam names the value it adds; a location by default.
    StateTrace& trace = UnZanthe::GetLockStepPlay()->GetTrace();
    trace.SetEnabled(true);
    trace.BeginStep(0);
    appEngineServices().Network->AddActorChecksum(TEXT("Crate"), 1.9f, -1.9f, 2.5f, TEXT("Velocity"));
    appEngineServices().Network->AddActorChecksum(TEXT("Crate"), 1.9f, -1.9f, 2.5f);
    EXPECT_EQ(UnZanthe::GetLockStepPlay()->GetActorChecksum(), 6u);
    // The expected trace is built by hand with the same step number and the same order of entries,
    // so a wrong label, value or order shows up as a first difference.
    StateTrace expected;
    expected.SetEnabled(true);
    expected.BeginStep(0);
    const int32 truncated[3] = {1, -1, 2};
    expected.Add("Crate", "Velocity", truncated);
    expected.Add("Crate", "Location", truncated);
    EXPECT_FALSE(StateTrace::FirstDifference(trace, expected).found);
    trace.SetEnabled(false);
    // The engine's random numbers come from the simulation while it runs.
    ASSERT_NE(appGetRandomFunctions(), nullptr);
    std::vector<INT> draws;
    for (int step = 0; step < 3; ++step) {
        // The number is drawn before the step is begun, the way engine code would draw it during a
        // frame. The step then has to be begun and waited for in this order, and 1 means it
        // completed.
        draws.push_back(appRand());
        UnZanthe::Tick();
        UnZanthe::SyncSimBeginStep();
        ASSERT_EQ(UnZanthe::SyncSimWaitStep(), 1) << "step " << step;
    }
    for (INT d : draws) EXPECT_LT(d, 32767);
    EXPECT_TRUE(UnZanthe::StopSyncSim());
    EXPECT_FALSE(UnZanthe::StopSyncSim()) << "nothing left to stop";
    // Stopping the simulation leaves the network up. The engine's own random numbers are checked
    // only after the shutdown that follows.
    EXPECT_TRUE(UnZanthe::IsNetworkInitialized());
    UnZanthe::ShutdownNetwork(false);
    EXPECT_EQ(appGetRandomFunctions(), nullptr) << "the shutdown gives the engine its own numbers back";
}

}  // namespace

namespace {

using namespace GameNet;

// The partner's station never comes: the run is still initialising when the
// set-up's time is up, and the engine is told so instead of starting a game
// that could take no players.
TEST_F(UnZantheTest, TheSetUpFailsWhileThePartnersStationHasNotComeAndHoldsNoGame) {
    ASSERT_TRUE(Host());
    // Two players are asked for with no time to wait, and only this station is present.
    EXPECT_FALSE(UnZanthe::SetupSyncSim(2, 0));
    EXPECT_FALSE(UnZanthe::IsMultiPlayerLockStep());
    ASSERT_NE(UnZanthe::GetLockStepPlay(), nullptr);
    // The lock-step object outlives the failed set-up but holds no simulation, so a caller must
    // check both before using a run.
    EXPECT_EQ(UnZanthe::GetLockStepPlay()->GetSimulation(), nullptr);
    EXPECT_FALSE(UnZanthe::StartSyncSession(2, 0)) << "no set-up lobby simulation to start";
    EXPECT_EQ(host.sessionPlayers, 0);
    EXPECT_FALSE(UnZanthe::SyncSimCreate());
}

TEST_F(UnZantheTest, InALockStepGameThePumpDecaysNoiseAtMostOnceAThirtiethAndThreeOrLessFallsSilent) {
    ASSERT_TRUE(Host());
    // A run already set up refuses a second creation; the game of two
    // players goes on on it.
    ASSERT_TRUE(UnZanthe::SetupSyncSim(1, 10000));
    // With no time to wait, a new run for two players would fail for want of a partner. This
    // succeeds because the existing run is kept and only the number of players changes, which is
    // enough to make the game count as multiplayer without a second station.
    ASSERT_TRUE(UnZanthe::SetupSyncSim(2, 0));
    ASSERT_TRUE(UnZanthe::IsMultiPlayerLockStep());
    host.noise = 50.0f;
    // A decay takes a tenth off: 50 becomes 45, then 40.5. The wait is counted from the last decay
    // and not from the last frame: 1.02 is too soon after 1.0, while 1.04 is 0.04 later and passes
    // the thirtieth, although only 0.02 has gone by since the frame before.
    const struct {
        double time;
        int decays;
        float noise;
    } frames[] = {{1.0, 1, 45.0f}, {1.0, 1, 45.0f}, {1.02, 1, 45.0f}, {1.04, 2, 40.5f}, {1.05, 2, 40.5f}};
    for (const auto& f : frames) {
        host.engineTime = f.time;
        UnZanthe::Tick();
        EXPECT_EQ(host.decays, f.decays) << f.time;
        EXPECT_FLOAT_EQ(host.noise, f.noise) << f.time;
    }
    // The limit itself is included, so 3 falls to 0 at once. Just above it the ordinary tenth
    // still applies, and 3.5 becomes 3.15.
    const struct {
        float level, after;
    } rule[] = {{3.0f, 0.0f}, {2.0f, 0.0f}, {3.5f, 3.15f}, {0.0f, 0.0f}};
    for (const auto& r : rule) EXPECT_FLOAT_EQ(DecayNoiseLevel(r.level), r.after) << r.level;
}

}  // namespace

namespace {

using namespace GameNet;

TEST_F(UnZantheTest, OnlyTheHostRecordsSoundNoticesAndNeverBetweenAStepsPreparationAndItsWait) {
    host.audio = true;
    ASSERT_TRUE(Host());
    ASSERT_TRUE(UnZanthe::SetupSyncSim(1, 10000));
    NetPlayerInput* input = UnZanthe::CreateSessionSyncObjects();
    ASSERT_NE(input, nullptr);
    EXPECT_FALSE(UnZanthe::RecordSoundFinished(77)) << "no local player plays this input yet";
    // An input is created without a local player. Until an index is set, sound notices have no one
    // to belong to and are refused.
    input->playerIndex = 0;
    ASSERT_TRUE(UnZanthe::SyncSimCreate());
    EXPECT_TRUE(UnZanthe::RecordSoundFinished(77));
    // The audio's report of a line's end reaches the same recording.
    const FVoiceEndLink* link = appVoiceEndLink();
    ASSERT_TRUE(link && link->ReportVoiceEnded);
    EXPECT_TRUE(link->ReportVoiceEnded(76));
    // From here until the wait returns, a notice is refused on both roads, the direct call and the
    // audio's link. Recording works again once the step is complete.
    UnZanthe::SyncSimBeginStep();
    EXPECT_FALSE(UnZanthe::RecordSoundFinished(78));
    EXPECT_FALSE(link->ReportVoiceEnded(78));
    ASSERT_EQ(UnZanthe::SyncSimWaitStep(), 1);
    // In slot 2 the answer is still true although only the host records, so true does not by
    // itself mean that a notice was recorded on this station.
    host.slot = 2;
    EXPECT_TRUE(UnZanthe::RecordSoundFinished(79)) << "the client's notices are the host's";
    host.audio = false;
    EXPECT_FALSE(UnZanthe::RecordSoundFinished(80));
    EXPECT_TRUE(UnZanthe::StopSyncSim());
}

}  // namespace

namespace {

using namespace GameNet;

TEST_F(UnZantheTest, TheOnlineServicesNetworkStopsOnlyOnceStartedAndGivesItsSocket) {
    // The layer may already hold the network, so the test measures references against this
    // starting count. No current network is counted as zero.
    const uint32 before = Replication::Network::GetCurrent() ? Replication::Network::GetCurrent()->GetRefCount() : 0;
    UnZanthe::StopNetwork();
    EXPECT_EQ(Replication::Network::GetCurrent() ? Replication::Network::GetCurrent()->GetRefCount() : 0, before)
        << "a stop without a start lets go of nothing";
    UnZanthe::StartNetwork();
    ASSERT_NE(Replication::Network::GetCurrent(), nullptr);
    EXPECT_EQ(Replication::Network::GetCurrent()->GetRefCount(), before + 1);
    EXPECT_GT(UnZanthe::GetNetworkSocket(), 0);
    // Starts are not counted: the second one takes no further reference, so the single stop below
    // is enough to return to the starting count.
    UnZanthe::StartNetwork();
    EXPECT_EQ(Replication::Network::GetCurrent()->GetRefCount(), before + 1) << "started once";
    UnZanthe::StopNetwork();
    EXPECT_EQ(Replication::Network::GetCurrent() ? Replication::Network::GetCurrent()->GetRefCount() : 0, before);
}

}  // namespace
