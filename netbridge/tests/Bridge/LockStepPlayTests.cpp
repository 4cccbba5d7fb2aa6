// Lock-step co-operative play from the bridge's side, on two stations of
// this process over the manual-clock wire: a recorded input played on both
// stations keeps their states equal every step, also over a wire that
// loses a tenth of what it carries; the game events reach both in the same
// step and order; and a state that differs on one station ends the session
// on both, with the traces naming the actor and property that differ.
#include "Bridge/BridgeTestSupport.h"
#include "Bridge/CoopWorld.h"
#include "netbridge/Bridge/LockStepHost.h"
#include "netbridge/Bridge/LockStepPlay.h"
#include "netbridge/Bridge/NetPlayerInput.h"
#include "netbridge/Bridge/SyncEventKinds.h"
#include "netbridge/Zanthe/GameClasses.h"
#include "netbridge/Zanthe/SyncEvent.h"
#include "replication/Core/RandomGenerator.h"
#include "replication/Replica/SyncSim.h"
#include "replication/Replica/SyncSimModule.h"
#include "replication/Replica/WellKnownHandle.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Replication;
using namespace ReplicationTest;
using namespace GameNet;

struct AppliedEvent {
    uint32 step;
    uint8 kind;
    uint8 first;
    bool operator==(const AppliedEvent& o) const { return step == o.step && kind == o.kind && first == o.first; }
};

// Two stations' frames on two threads of which exactly one runs at a time:
// each hands the turn over at fixed points (every pass of its wait, the end
// of every frame), so the order of everything they do is the same on every
// run. A station that has finished keeps the turn from coming back to it.
class Baton {
public:
    void Wait(int me) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_turn == me; });
    }
    void Pass(int me) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_finished[1 - me]) m_turn = 1 - me;
        }
        m_changed.notify_all();
        Wait(me);
    }
    void Finish(int me) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished[me] = true;
            m_turn = 1 - me;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_turn = 0;
    bool m_finished[2] = {false, false};
};

class RigHost : public LockStepHost {
public:
    RigHost(TwoStationRig& rig, ObjectStore& store, uint8 slot) : m_rig(rig), m_store(store), m_slot(slot) {}
    uint8 GetLocalPlayerSlot() const override { return m_slot; }
    Time GetLocalTime() override { return Time(m_rig.rig.clock.Get()); }
    double GetSeconds() override { return m_rig.rig.clock.Get() / 1000.0; }
    // The wire and both schedulers, then the partner's turn: its frames go
    // on while this station waits, as they would in a process of its own.
    void Pump() override {
        m_rig.Run(1);
        if (baton) baton->Pass(side);
    }
    void ApplySyncEvent(const EventInfo& event) override {
        const SyncSim* sim = SyncSim::GetInstance(m_store);
        applied.push_back({sim ? sim->GetCurrentStep() : 0, event.ID, event.Data[4]});
    }
    void OnSessionLost() override { ++lost; }
    void ShowError(const char* text) override { errors.emplace_back(text); }

    std::vector<AppliedEvent> applied;
    std::vector<std::string> errors;
    uint32 lost = 0;
    Baton* baton = nullptr;
    int side = 0;

private:
    TwoStationRig& m_rig;
    ObjectStore& m_store;
    uint8 m_slot;
};

class LockStepPlayOnTwoStations : public ::testing::Test {
protected:
    TwoStationRig rig;
    SyncSim* sims[2] = {nullptr, nullptr};
    std::unique_ptr<RigHost> hosts[2];
    std::unique_ptr<LockStepPlay> plays[2];

    void SetUp() override {
        ASSERT_TRUE(rig.connected);
        LockStepClasses::Register();
        ASSERT_TRUE(GameClasses::Register());
        SetPlayerInputFactory(&NetPlayerInput::Make);
        BridgeTest::AddParticipatingStations(rig);
        sims[0] = static_cast<SyncSim*>(LockStepClasses::SyncSimHandle().CreateAndPublish(rig.storeA));
        ASSERT_NE(sims[0], nullptr);
        rig.a.DuplicateOnEveryStation(*sims[0]);
        ASSERT_TRUE(rig.RunUntil([&] { return SyncSim::GetInstance(rig.storeB) != nullptr; }, 500));
        sims[1] = SyncSim::GetInstance(rig.storeB);
        hosts[0] = std::make_unique<RigHost>(rig, rig.storeA, 1);
        hosts[1] = std::make_unique<RigHost>(rig, rig.storeB, 2);
        plays[0] = std::make_unique<LockStepPlay>(rig.a, *hosts[0]);
        plays[1] = std::make_unique<LockStepPlay>(rig.b, *hosts[1]);
        hosts[1]->side = 1;
    }
    void TearDown() override {
        plays[0].reset();
        plays[1].reset();
        TwoStationRig::Clear(rig.storeA);
        TwoStationRig::Clear(rig.storeB);
        WellKnownHandle::ResetAll();
        CoreClasses::Register();
        SetPlayerInputFactory(nullptr);
        GameClasses::Unregister();
        LockStepClasses::Unregister();
    }

    // What the lobby and the map load do on each station, interleaved as
    // one thread must: each awaits only objects the other has made.
    void StartGame() {
        // The host's run cannot be ready before the client's station is in it.
        ASSERT_FALSE(plays[0]->Setup(2, 0));
        ASSERT_TRUE(plays[1]->Setup(2, 5000));
        ASSERT_TRUE(plays[0]->Setup(2, 5000));
        for (SyncSim* sim : sims) ASSERT_EQ(sim->GetState(), SyncSimState::Ready);
        ASSERT_NE(plays[0]->CreateSessionSyncObjects(), nullptr);
        ASSERT_NE(plays[1]->CreateSessionSyncObjects(), nullptr);
        ASSERT_NE(plays[1]->CreateSessionSyncObjects(), nullptr);
        ASSERT_NE(plays[0]->CreateSessionSyncObjects(), nullptr);
        // Only two players.
        EXPECT_EQ(plays[0]->CreateSessionSyncObjects(), nullptr);
        for (auto& play : plays) {
            EXPECT_EQ(play->GetPlayerInputs().size(), 2u);
            EXPECT_EQ(play->GetSyncEvents().size(), 2u);
            // The host's player is slot 1 on both stations.
            EXPECT_EQ(play->FindPlayerInput(0)->playerSlot, 1);
            EXPECT_EQ(play->FindPlayerInput(1)->playerSlot, 2);
            EXPECT_TRUE(play->IsMultiPlayerLockStep());
        }
        ASSERT_TRUE(plays[0]->Create());
        ASSERT_TRUE(plays[1]->Create());
    }

    struct Run {
        std::vector<uint32> hashes[2];
        std::vector<float> deltas[2];
        LockStepPlay::WaitResult last[2] = {LockStepPlay::WaitStepped, LockStepPlay::WaitStepped};
        uint32 endedAt[2] = {0, 0};
    };

    // Each station's frames on its own thread until it has executed `steps`
    // steps or its session ended: the pump, the pawns' move and checksums,
    // the recorded input of the station's own player, then the step.
    Run Play(uint32 steps, int desyncSide = -1, uint32 desyncStep = 0) {
        Run run;
        Baton baton;
        for (auto& host : hosts) host->baton = &baton;
        auto frames = [&](int side) {
            baton.Wait(side);
            BridgeTest::CoopWorld world;
            RandomGenerator script;
            script.Seed(side == 0 ? 11 : 22);
            LockStepPlay& play = *plays[side];
            for (uint32 frame = 0; frame < steps * 4; ++frame) {
                // The frame time is the simulation's: 1/30 s until a step
                // has completed, then that of the step frequency in force.
                const float delta = play.FixedDelta();
                EXPECT_FLOAT_EQ(delta, frame == 0 ? 1.0f / 30.0f : 1.0f / static_cast<float>(sims[side]->GetStepFrequency()));
                play.Tick();
                world.Advance(play);
                const uint32 step = sims[side]->GetCurrentStep();
                for (uint32 p = 0; p < 2; ++p) {
                    float at[3] = {world.location[p][0], world.location[p][1], world.location[p][2]};
                    if (side == desyncSide && p == 1 && step == desyncStep) at[0] += 1.0f;
                    play.AddActorChecksum(p == 0 ? "Player0" : "Player1", at, true);
                }
                NetPlayerInput* own = play.FindPlayerInput(static_cast<uint32>(side));
                const uint32 r = script.Next(100);
                BridgeTest::RecordScriptedInput(*own, r);
                if (r % 13 == 0) {
                    const int32 payload[2] = {0, static_cast<int32>(r)};
                    play.PostSyncEvent(SyncGameValue8, payload);
                }
                play.BeginStep();
                // Nothing is posted between the step's preparation and its wait.
                EXPECT_FALSE(play.PostSyncEvent(SyncGameValue, nullptr));
                const LockStepPlay::WaitResult w = play.WaitStep();
                run.last[side] = w;
                if (w != LockStepPlay::WaitStepped) {
                    run.endedAt[side] = sims[side]->GetCurrentStep();
                    break;
                }
                run.hashes[side].push_back(play.GetActorChecksum());
                run.deltas[side].push_back(delta);
                if (sims[side]->GetCurrentStep() >= steps) break;
                baton.Pass(side);
            }
            baton.Finish(side);
        };
        std::thread second(frames, 1);
        frames(0);
        second.join();
        for (auto& host : hosts) host->baton = nullptr;
        return run;
    }

    static void ExpectSameUpTo(const Run& run, size_t atLeast) {
        const size_t n = std::min(run.hashes[0].size(), run.hashes[1].size());
        EXPECT_GE(n, atLeast);
        for (size_t i = 0; i < n; ++i) {
            ASSERT_EQ(run.hashes[0][i], run.hashes[1][i]) << "step " << i;
            ASSERT_EQ(run.deltas[0][i], run.deltas[1][i]) << "step " << i;
        }
    }
};

TEST_F(LockStepPlayOnTwoStations, ARecordedInputKeepsBothStationsEqualEveryStep) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    const Run run = Play(600);
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(run.last[side], LockStepPlay::WaitStepped) << side;
        EXPECT_EQ(hosts[side]->lost, 0u);
        EXPECT_TRUE(plays[side]->IsSyncRunning());
    }
    ExpectSameUpTo(run, 590);
    // Both applied the same events at the same steps, object by object.
    EXPECT_FALSE(hosts[0]->applied.empty());
    const size_t n = std::min(hosts[0]->applied.size(), hosts[1]->applied.size());
    EXPECT_GT(n, 10u);
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(hosts[0]->applied[i], hosts[1]->applied[i]) << i;
    // The partner's moves reached this station: the states are not trivially equal.
    EXPECT_NE(run.hashes[0].back(), 0u);
}

TEST_F(LockStepPlayOnTwoStations, ALinkThatLosesATenthOfItsDatagramsChangesNothing) {
    RandomGenerator loss;
    loss.Seed(99);
    uint32 dropped = 0;
    ASSERT_NO_FATAL_FAILURE(StartGame());
    rig.rig.wire.script = [&](Datagram&, std::vector<Datagram>&) {
        if (loss.Next(10) != 0) return true;
        ++dropped;
        return false;
    };
    const Run run = Play(600);
    rig.rig.wire.script = nullptr;
    EXPECT_GT(dropped, 100u);
    for (int side = 0; side < 2; ++side) EXPECT_EQ(hosts[side]->lost, 0u) << side;
    ExpectSameUpTo(run, 590);
}

TEST_F(LockStepPlayOnTwoStations, APlantedDesyncEndsTheSessionOnBothAndTheTracesNameItsActor) {
    for (auto& play : plays) play->GetTrace().SetEnabled(true);
    ASSERT_NO_FATAL_FAILURE(StartGame());
    const uint32 planted = 60;
    const Run run = Play(200, 1, planted);
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(run.last[side], LockStepPlay::WaitLost) << side;
        EXPECT_EQ(hosts[side]->lost, 1u) << side;
        EXPECT_EQ(sims[side]->GetState(), SyncSimState::Failed);
        // Caught within the input latency and a few steps of the planted step.
        EXPECT_GE(run.endedAt[side], planted);
        EXPECT_LE(run.endedAt[side], planted + 8 + 3) << side;
    }
    const StateDifference d = StateTrace::FirstDifference(plays[0]->GetTrace(), plays[1]->GetTrace());
    ASSERT_TRUE(d.found);
    EXPECT_EQ(d.step, planted);
    EXPECT_EQ(d.actor, "Player1");
    EXPECT_EQ(d.property, "Location");
}

}  // namespace

namespace {

TEST_F(LockStepPlayOnTwoStations, BeforeSetUpNothingRunsAndTheFrameTimeIsAThirtieth) {
    LockStepPlay& play = *plays[0];
    EXPECT_EQ(play.FixedDelta(), 1.0f / 30.0f);
    EXPECT_EQ(play.CreateSessionSyncObjects(), nullptr);
    EXPECT_FALSE(play.Stop());
    EXPECT_FALSE(play.PostSyncEvent(SyncGameValue, nullptr));
    EXPECT_EQ(play.WaitStep(), LockStepPlay::WaitLost);
    EXPECT_EQ(hosts[0]->lost, 0u);
}

// The client never sets its run up: the host's run is still initialising when
// its time is up, and a game on it could take no players. Once the client is
// in, the host's next set-up finds the run ready.
TEST_F(LockStepPlayOnTwoStations, ASetUpStillInitialisingWhenItsTimeIsUpFailsAndHoldsNothing) {
    LockStepPlay& play = *plays[0];
    const uint64 before = rig.rig.clock.Get();
    EXPECT_FALSE(play.Setup(2, 1000));
    EXPECT_GE(rig.rig.clock.Get() - before, 1000u) << "the set-up waited its time";
    EXPECT_EQ(sims[0]->GetState(), SyncSimState::Initialising);
    EXPECT_EQ(play.GetSimulation(), nullptr);
    EXPECT_FALSE(play.IsMultiPlayerLockStep());
    EXPECT_EQ(play.CreateSessionSyncObjects(0), nullptr);
    EXPECT_FALSE(play.Create());
    EXPECT_FALSE(play.Stop()) << "no simulation held to stop";
    ASSERT_TRUE(plays[1]->Setup(2, 5000));
    ASSERT_TRUE(play.Setup(2, 5000));
    EXPECT_EQ(sims[0]->GetState(), SyncSimState::Ready);
    EXPECT_EQ(play.GetSimulation(), sims[0]);
    EXPECT_EQ(sims[0]->GetRedundancy(), 2u);
    EXPECT_TRUE(play.IsMultiPlayerLockStep());
}

TEST_F(LockStepPlayOnTwoStations, ActorChecksumsTruncateTowardZeroWrapAndCountPrimaryActorsOnly) {
    LockStepPlay& play = *plays[0];
    const float location[3] = {1.9f, -1.9f, 2.5f};
    play.AddActorChecksum("Pawn", location, true);
    EXPECT_EQ(play.GetActorChecksum(), 2u);
    play.AddActorChecksum("Pawn", location, false);
    play.AddActorChecksum(nullptr, location, true);
    play.AddActorChecksum("Pawn", nullptr, true);
    EXPECT_EQ(play.GetActorChecksum(), 2u);
    const int32 big[3] = {0x7FFFFFFF, 0x7FFFFFFF, 2};
    play.AddActorChecksumInt("Crate", big, true);
    EXPECT_EQ(play.GetActorChecksum(), 2u + 0xFFFFFFFEu + 2u);
    play.ClearSyncReferences();
    EXPECT_EQ(play.GetActorChecksum(), 0u);
}

// An object adds its location and then its velocity: a desync in the velocity
// is named as such, and both add to the checksum as a location does.
TEST_F(LockStepPlayOnTwoStations, TheTraceNamesThePropertyThatDiffers) {
    const float at[3] = {10.5f, 20.f, -30.f};
    const float velocity[2][3] = {{4.9f, 0.f, 0.f}, {3.f, 0.f, 0.f}};
    for (int side = 0; side < 2; ++side) {
        StateTrace& trace = plays[side]->GetTrace();
        trace.SetEnabled(true);
        trace.BeginStep(7);
        plays[side]->AddActorChecksum("Crate", at, true);
        plays[side]->AddActorChecksum("Crate", velocity[side], true, "Velocity");
    }
    EXPECT_EQ(plays[0]->GetActorChecksum(), static_cast<uint32>(10 + 20 - 30 + 4));
    EXPECT_EQ(plays[1]->GetActorChecksum(), static_cast<uint32>(10 + 20 - 30 + 3));
    const StateDifference d = StateTrace::FirstDifference(plays[0]->GetTrace(), plays[1]->GetTrace());
    ASSERT_TRUE(d.found);
    EXPECT_EQ(d.step, 7u);
    EXPECT_EQ(d.actor, "Crate");
    EXPECT_EQ(d.property, "Velocity");
}

TEST_F(LockStepPlayOnTwoStations, StoppingARunningGameReleasesItsObjectsOnBothStations) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    Play(20);
    // The client stops first (its frames go on in the host's wait), then the host.
    Baton baton;
    for (auto& host : hosts) host->baton = &baton;
    std::thread client([&] {
        baton.Wait(1);
        EXPECT_TRUE(plays[1]->Stop());
        baton.Finish(1);
    });
    baton.Wait(0);
    baton.Pass(0);
    EXPECT_TRUE(plays[0]->Stop());
    baton.Finish(0);
    client.join();
    for (auto& host : hosts) host->baton = nullptr;
    for (int side = 0; side < 2; ++side) {
        EXPECT_FALSE(plays[side]->IsMultiPlayerLockStep());
        EXPECT_EQ(plays[side]->GetSimulation(), nullptr);
        EXPECT_TRUE(plays[side]->GetPlayerInputs().empty());
        EXPECT_EQ(sims[side]->GetState(), SyncSimState::Idle) << side;
    }
}

}  // namespace
