// The lock-step simulation's parts: per-step values, the ordering of
// received step ranges, the latency and window arithmetic, and whole runs
// of two stations of this process over the manual-clock wire, which must
// execute the same values at the same step and catch a station whose state
// differs.
#include "Replica/LockStepInput.h"
#include "Replica/LockStepStations.h"
#include "Replica/TwoStationRig.h"
#include "replication/Core/CallContext.h"
#include "replication/Core/Message.h"
#include "replication/Replica/SimStation.h"
#include "replication/Replica/SyncQueue.h"
#include "replication/Replica/SyncSim.h"
#include "replication/Replica/SyncSimModule.h"
#include "replication/Replica/WellKnownHandle.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Replication;
using namespace ReplicationTest;

// Writes a dataset's steps and reads them back into another, as between stations.
bool Carry(const SyncValueDataSet& from, SyncValueDataSet& to, uint32 first, uint32 last, uint32 applyFrom) {
    Message m;
    from.AddSteps(m, first, last);
    Message in(m.GetBuffer());
    return to.ExtractSteps(in, first, last, applyFrom);
}

TEST(SyncValueTest, ARepeatedValueIsRecordedOnceAndBecomesCurrentAtItsStep) {
    SyncValueDataSet d({SyncValueDataSet::UInt32Value});
    EXPECT_TRUE(d.SetValue(0, 5, 10));
    EXPECT_FALSE(d.SetValue(0, 5, 11));
    EXPECT_EQ(d.ComputeScatterMask(10), 1u);
    EXPECT_EQ(d.ComputeScatterMask(11), 0u);
    d.Step(10);
    d.Step(11);
    EXPECT_EQ(d.GetCurrent(0), 5u);

    // 5, 7, 5 on three steps: all three recorded, each current at its step.
    SyncValueDataSet e({SyncValueDataSet::UInt32Value});
    const uint32 values[] = {5, 7, 5};
    for (uint32 i = 0; i < 3; ++i) EXPECT_TRUE(e.SetValue(0, values[i], 20 + i));
    for (uint32 i = 0; i < 3; ++i) {
        e.Step(20 + i);
        EXPECT_EQ(e.GetCurrent(0), values[i]);
    }
}

TEST(SyncValueTest, StepsFreeTheSlotsTwentyStepsBack) {
    struct Case {
        uint32 set, executed;
        bool stillSet;
    } cases[] = {{5, 25, false}, {5, 24, true}, {0, 19, true}, {19, 19, true}, {1, 21, false}};
    for (const Case& c : cases) {
        SyncValueDataSet d({SyncValueDataSet::UInt32Value});
        d.SetValue(0, 9, c.set);
        d.Step(c.executed);
        EXPECT_EQ(d.IsSlotSet(0, c.set), c.stillSet) << c.set << " after " << c.executed;
    }
}

TEST(SyncValueTest, StepDataCarriesMaskMarkerAndOnlyTheValuesThatChanged) {
    SyncValueDataSet d({SyncValueDataSet::UInt16Value, SyncValueDataSet::UInt32Value, SyncValueDataSet::FloatValue});
    d.SetValue(0, 0x1234, 3);
    d.SetFloat(2, 1.5f, 3);
    Message m;
    d.AddSteps(m, 2, 3);
    // Step 2: mask 0 and the marker alone; step 3: mask 5, marker, 2 + 4 bytes.
    EXPECT_EQ(m.GetPayloadLength(), 8u + 8u + 6u);
    Message in(m.GetBuffer());
    uint32 mask = 1, marker = 0;
    ASSERT_TRUE(in.ExtractUInt32(mask) && in.ExtractUInt32(marker));
    EXPECT_EQ(mask, 0u);
    EXPECT_EQ(marker, SyncValueDataSet::StepMarker);

    SyncValueDataSet other({SyncValueDataSet::UInt16Value, SyncValueDataSet::UInt32Value, SyncValueDataSet::FloatValue});
    ASSERT_TRUE(Carry(d, other, 2, 3, 0));
    other.Step(3);
    EXPECT_EQ(other.GetCurrent(0), 0x1234u);
    EXPECT_EQ(other.GetCurrentFloat(2), 1.5f);
    EXPECT_FALSE(other.IsSlotSet(1, 3));
}

TEST(SyncValueTest, ACopyOfStepsAlreadyAppliedChangesNothing) {
    // The sender: 4 at step 5, 6 at step 6, 4 again at step 8.
    SyncValueDataSet sender({SyncValueDataSet::UInt32Value});
    sender.SetValue(0, 4, 5);
    sender.SetValue(0, 6, 6);
    sender.SetValue(0, 4, 8);
    SyncValueDataSet receiver({SyncValueDataSet::UInt32Value});
    ASSERT_TRUE(Carry(sender, receiver, 5, 8, 5));
    // A late copy of 5..6 (applied already) must not make 6 the last value,
    // nor set the slots again.
    ASSERT_TRUE(Carry(sender, receiver, 5, 6, 9));
    EXPECT_EQ(receiver.GetLast(0), 4u);
    const uint32 expected[] = {4, 6, 6, 4};
    for (uint32 s = 5; s <= 8; ++s) {
        receiver.Step(s);
        EXPECT_EQ(receiver.GetCurrent(0), expected[s - 5]) << s;
    }
    // The same step received twice keeps the first copy.
    SyncValueDataSet twice({SyncValueDataSet::UInt32Value});
    ASSERT_TRUE(Carry(sender, twice, 5, 5, 0));
    ASSERT_TRUE(Carry(sender, twice, 5, 5, 0));
    twice.Step(5);
    EXPECT_EQ(twice.GetCurrent(0), 4u);
}

TEST(SyncValueTest, StepDataThatDoesNotHoldWhatItClaimsIsRefused) {
    SyncValueDataSet d({SyncValueDataSet::UInt32Value});
    struct Case {
        const char* what;
        uint32 words[3];
        uint32 count;
    } cases[] = {
        {"a mask naming a member the dataset lacks", {0x2, SyncValueDataSet::StepMarker, 7}, 3},
        {"a value cut short", {0x1, SyncValueDataSet::StepMarker, 0}, 2},
        {"no marker", {0x0, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        Message m;
        for (uint32 i = 0; i < c.count; ++i) m.AddUInt32(c.words[i]);
        Message in(m.GetBuffer());
        EXPECT_FALSE(d.ExtractSteps(in, 4, 4, 0)) << c.what;
        EXPECT_FALSE(d.IsSlotSet(0, 4)) << c.what;
    }
}

// Two members: one-byte records and four-byte records.
struct SyncQueueTest : ::testing::Test {
    SyncQueueDataSet sender{{1, 4}};
    SyncQueueDataSet receiver{{1, 4}};
    bool Carry(uint32 first, uint32 last, uint32 applyFrom) {
        Message m;
        sender.AddSteps(m, first, last);
        Message in(m.GetBuffer());
        return receiver.ExtractSteps(in, first, last, applyFrom);
    }
    std::vector<uint8> TakeAll(SyncQueueDataSet& d) {
        std::vector<uint8> out;
        for (uint8 r = 0; d.TakeNext(0, &r);) out.push_back(r);
        return out;
    }
};

TEST_F(SyncQueueTest, ExecutedStepsHandRecordsOverInPostingOrder) {
    const uint8 records[] = {1, 2, 3};
    sender.Post(0, &records[0], 4);
    sender.Post(0, &records[1], 4);
    sender.Post(0, &records[2], 5);
    EXPECT_EQ(sender.ComputeScatterMask(4), 1u);
    EXPECT_EQ(sender.ComputeScatterMask(6), 0u);
    ASSERT_TRUE(Carry(4, 6, 0));
    // The same steps again (redundant sending): one copy, not two.
    ASSERT_TRUE(Carry(4, 6, 0));
    EXPECT_EQ(receiver.GetSlotCount(0, 4), 2u);
    for (uint32 s = 4; s <= 6; ++s) receiver.Step(s);
    EXPECT_EQ(TakeAll(receiver), (std::vector<uint8>{1, 2, 3}));
    uint8 none = 0;
    EXPECT_FALSE(receiver.TakeNext(0, &none));
    // Executing step 25 frees step 5's slot; step 24 did not.
    receiver.Step(24);
    EXPECT_EQ(receiver.GetSlotCount(0, 5), 1u);
    receiver.Step(25);
    EXPECT_EQ(receiver.GetSlotCount(0, 5), 0u);
}

TEST_F(SyncQueueTest, ASlotTakesAtMost255RecordsAndEmptyStepsCostTheHeaderAlone) {
    const uint8 r = 7;
    for (uint32 i = 0; i < SyncQueueDataSet::MaxRecordsPerStep; ++i) ASSERT_TRUE(sender.Post(0, &r, 9));
    EXPECT_FALSE(sender.Post(0, &r, 9));
    EXPECT_FALSE(sender.Post(2, &r, 9)) << "no such member";
    Message m;
    sender.AddSteps(m, 10, 10);
    EXPECT_EQ(m.GetPayloadLength(), 8u);
}

TEST_F(SyncQueueTest, StepDataThatDoesNotHoldItsRecordsIsRefused) {
    struct Case {
        const char* what;
        std::vector<uint8> bytes;
    } cases[] = {
        {"more records than bytes", {0x2, 0, 0, 0, 0xEF, 0xBE, 0xAD, 0xDE, 3, 1, 2, 3, 4}},
        {"a member the dataset lacks", {0x4, 0, 0, 0, 0xEF, 0xBE, 0xAD, 0xDE, 0}},
        {"no count", {0x1, 0, 0, 0, 0xEF, 0xBE, 0xAD, 0xDE}},
    };
    for (const Case& c : cases) {
        Message m;
        m.AddBytes(c.bytes.data(), static_cast<uint32>(c.bytes.size()));
        Message in(m.GetBuffer());
        EXPECT_FALSE(receiver.ExtractSteps(in, 3, 3, 0)) << c.what;
        EXPECT_EQ(receiver.GetSlotCount(1, 3), 0u) << c.what;
    }
}

TEST(SyncSimArithmeticTest, LatencyInStepsAndFromTheWorstRoundTrip) {
    struct StepsCase {
        uint32 latency, frequency, steps;
    } steps[] = {{150, 30, 5}, {30, 30, 1}, {0, 30, 1}, {33, 30, 1}, {34, 30, 2}, {200, 60, 13}};
    for (const StepsCase& c : steps) EXPECT_EQ(SyncSim::LatencyInSteps(c.latency, c.frequency), c.steps) << c.latency;
    struct RTTCase {
        uint32 rtt, latency;
    } rtts[] = {{120, 75}, {400, 200}, {0, 50}, {65535, 200}};
    for (const RTTCase& c : rtts) EXPECT_EQ(SyncSim::LatencyFromRTT(c.rtt, 50, 200), c.latency) << c.rtt;
}

TEST(SyncSimArithmeticTest, AResendStartsAtTheNewestRangeThePeerHasNotConfirmed) {
    StepWindow w;
    // Ranges 1..5: {1..6}, {7..7}, {8..8}, {9..9}, {10..12}.
    const StepWindow::Range ranges[] = {{1, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 12}};
    for (uint32 i = 0; i < 5; ++i) w.At(i + 1) = ranges[i];
    w.SetIndex(5);
    struct Case {
        uint32 acknowledged, start;
    } cases[] = {{12, 5}, {10, 5}, {9, 4}, {8, 3}, {7, 2}, {6, 1}, {0, 0}};
    for (const Case& c : cases) EXPECT_EQ(w.FindResendStart(c.acknowledged), c.start) << c.acknowledged;
    // Never further back than the ring holds.
    for (uint32 i = 6; i <= 40; ++i) w.At(i) = StepWindow::Range{i + 7, i + 7};
    w.SetIndex(40);
    EXPECT_EQ(w.FindResendStart(0), 21u);
}

// The order in which a replica applies what it received: only ranges that
// follow what it has, each once, and received-up-to never moves back.
struct ReceivedRangesTest : ::testing::Test {
    ReceivedRangesTest() {
        CoreClasses::Register();
        LockStepClasses::Register();
    }
    ~ReceivedRangesTest() override { LockStepClasses::Unregister(); }
    // Step data naming no object: only the ranges' order matters here.
    static Message* Empty() {
        Message m;
        m.AddByte(0);
        auto* data = new Message(m.GetBuffer());
        return data;
    }
    void Receive(uint32 first, uint32 last) { station.Enqueue(0, first, last, Empty()); }
    ObjectStore store;
    SimStation station{ROHandle(SimStation::GetClassID(), 1)};
};

TEST_F(ReceivedRangesTest, RangesApplyInStepOrderUpToTheFirstGap) {
    Receive(0, 6);
    station.DeliverQueuedSteps(store);
    EXPECT_EQ(station.GetReceivedUpTo(), 6u);
    Receive(10, 10);
    Receive(7, 9);
    station.DeliverQueuedSteps(store);
    EXPECT_EQ(station.GetReceivedUpTo(), 10u);

    Receive(13, 15);
    station.DeliverQueuedSteps(store);
    EXPECT_EQ(station.GetReceivedUpTo(), 10u) << "12 is missing";
    EXPECT_EQ(station.GetQueuedRangeCount(), 1u);
    Receive(11, 12);
    station.DeliverQueuedSteps(store);
    EXPECT_EQ(station.GetReceivedUpTo(), 15u);

    // A late copy of what was applied goes, and moves nothing back.
    Receive(8, 9);
    Receive(0, 3);
    station.DeliverQueuedSteps(store);
    EXPECT_EQ(station.GetReceivedUpTo(), 15u);
    EXPECT_EQ(station.GetQueuedRangeCount(), 0u);
}

TEST_F(ReceivedRangesTest, RangesTooWideOrBackwardsAndAFullQueueAreRefused) {
    EXPECT_FALSE(station.Enqueue(0, 9, 8, Empty()));
    EXPECT_FALSE(station.Enqueue(0, 1, 1 + SimStation::MaxStepSpan, Empty()));
    EXPECT_TRUE(station.Enqueue(0, 1, SimStation::MaxStepSpan, Empty()));
    for (uint32 i = 1; i < SimStation::MaxQueuedRanges; ++i) EXPECT_TRUE(station.Enqueue(0, 100 + i, 100 + i, Empty()));
    EXPECT_FALSE(station.Enqueue(0, 500, 500, Empty()));
    EXPECT_EQ(station.GetQueuedRangeCount(), SimStation::MaxQueuedRanges);
    // What a peer confirmed only grows.
    station.Enqueue(0, 1, 1, Empty());
    EXPECT_EQ(station.GetAcknowledgedStep(), 0u);
}

// A peer far ahead fills the queue beyond a gap; its resends start at the
// gap, so the range that closes it must still get in.
TEST_F(ReceivedRangesTest, AFullQueueStillTakesTheRangeThatFillsTheGap) {
    Receive(0, 6);
    station.DeliverQueuedSteps(store);
    ASSERT_EQ(station.GetReceivedUpTo(), 6u);
    const uint32 ahead = 10, furthest = ahead + SimStation::MaxQueuedRanges - 1;
    for (uint32 step = ahead; step <= furthest; ++step) ASSERT_TRUE(station.Enqueue(0, step, step, Empty()));
    // A late copy of applied steps takes no slot and pushes nothing out.
    EXPECT_TRUE(station.Enqueue(0, 3, 5, Empty()));
    EXPECT_EQ(station.GetQueuedRangeCount(), SimStation::MaxQueuedRanges);

    EXPECT_TRUE(station.Enqueue(0, 7, 9, Empty()));
    EXPECT_EQ(station.GetQueuedRangeCount(), SimStation::MaxQueuedRanges);
    station.DeliverQueuedSteps(store);
    EXPECT_EQ(station.GetReceivedUpTo(), furthest - 1) << "the range furthest ahead made room";
    EXPECT_EQ(station.GetQueuedRangeCount(), 0u);
    EXPECT_TRUE(station.Enqueue(0, furthest, furthest, Empty()));
    station.DeliverQueuedSteps(store);
    EXPECT_EQ(station.GetReceivedUpTo(), furthest);
}

struct LockStepOnTwoStations : ::testing::Test, LockStepStations {
    void SetUp() override { Open(); }
    void TearDown() override { Close(); }
};

TEST_F(LockStepOnTwoStations, BothStationsExecuteEveryInputAtTheSameStep) {
    Prepare();
    EXPECT_EQ(SyncSim::GetStationAt(rig.storeA, 0), rig.stationA);
    EXPECT_EQ(SyncSim::GetStationAt(rig.storeB, 1), rig.stationB);
    EXPECT_EQ(SyncSim::GetStationAt(rig.storeB, 2), ROHandle());
    ASSERT_TRUE(StartBoth());
    // Latency 150 ms at 30 Hz: five steps ahead, so the first input step is 7.
    EXPECT_EQ(simA->GetInputStep(), 7u);

    // Each executed step, every station sees the same two inputs: a's are
    // step * 3, b's step % 4, set for the input step.
    std::vector<std::pair<uint32, uint32>> seen[2];
    SyncSim* sims[2] = {simA, simB};
    ReplicaProtocol* protocols[2] = {&rig.a, &rig.b};
    uint32 lastSet[2] = {0, 0};
    const uint32 target = 200;
    rig.RunUntil([&] {
        for (int side = 0; side < 2; ++side) {
            SyncSim& sim = *sims[side];
            ObjectStore& store = protocols[side]->GetStore();
            if (sim.GetInputStep() != lastSet[side]) {
                lastSet[side] = sim.GetInputStep();
                const uint32 s = sim.GetInputStep();
                Input(store, static_cast<uint32>(side))->values.SetValue(0, side == 0 ? s * 3 : s % 4, s);
            }
            if (sim.GetCurrentStep() < target && sim.Step(*protocols[side], Now()) == StepResult::Stepped) {
                seen[side].emplace_back(Input(store, 0)->Current(), Input(store, 1)->Current());
                sim.AddUserChecksum(*protocols[side], 0, seen[side].back().first ^ (seen[side].back().second << 16));
            }
        }
        return simA->GetCurrentStep() >= target && simB->GetCurrentStep() >= target;
    }, 20000);
    ASSERT_EQ(seen[0].size(), target - 1);
    ASSERT_EQ(seen[1].size(), target - 1);
    EXPECT_EQ(seen[0], seen[1]);
    // Step s (from 2) executes the inputs set for it: a's 3s once inputs start at 7.
    EXPECT_EQ(seen[0][20 - 2].first, 60u);
    EXPECT_EQ(seen[0][21 - 2].second, 1u);
    EXPECT_EQ(simA->GetSimulationTime().GetValue(), 33u * (target - 1));
    EXPECT_EQ(simA->GetRandom(1000000), simB->GetRandom(1000000));
}

TEST_F(LockStepOnTwoStations, AStationWhoseStateDiffersIsCaughtOnBothAFewStepsLater) {
    Prepare();
    ASSERT_TRUE(StartBoth());
    StepResult results[2] = {StepResult::Stepped, StepResult::Stepped};
    uint32 stoppedAt[2] = {0, 0};
    SyncSim* sims[2] = {simA, simB};
    ReplicaProtocol* protocols[2] = {&rig.a, &rig.b};
    const uint32 diverging = 40;
    rig.RunUntil([&] {
        for (int side = 0; side < 2; ++side) {
            SyncSim& sim = *sims[side];
            if (stoppedAt[side]) continue;
            const StepResult r = sim.Step(*protocols[side], Now());
            if (r == StepResult::Stepped) {
                // b's state differs from step 40 on.
                sim.AddUserChecksum(*protocols[side], 0, side == 1 && sim.GetCurrentStep() == diverging ? 1 : 0);
            } else if (r != StepResult::Waiting) {
                results[side] = r;
                stoppedAt[side] = sim.GetCurrentStep();
            }
        }
        return stoppedAt[0] && stoppedAt[1];
    }, 20000);
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(results[side], StepResult::ChecksumMismatch) << side;
        EXPECT_EQ(sims[side]->GetState(), SyncSimState::Failed);
        // Recorded for the input step (5 + 1 ahead) and compared before the step after it.
        EXPECT_GE(stoppedAt[side], diverging);
        EXPECT_LE(stoppedAt[side], diverging + 5 + 3);
        EXPECT_EQ(sims[side]->Step(*protocols[side], Now()), StepResult::Ended);
    }
}

TEST_F(LockStepOnTwoStations, StartWaitsForEveryObjectAndTheRunEndsWhereStopSaid) {
    // Set-up is refused outside Ready; Terminate outside Ended or Failed.
    EXPECT_FALSE(simA->SetRedundancy(2));
    EXPECT_FALSE(simA->Terminate(rig.a));
    Prepare();
    // b's input object has not reached a yet.
    EXPECT_FALSE(simA->Start(rig.a, Now()));
    EXPECT_EQ(simA->GetState(), SyncSimState::Ready);
    ASSERT_TRUE(StartBoth());
    EXPECT_FALSE(simA->Terminate(rig.a));
    EXPECT_FALSE(simA->SetRedundancy(3));

    SyncSim* sims[2] = {simA, simB};
    ReplicaProtocol* protocols[2] = {&rig.a, &rig.b};
    bool ended[2] = {false, false};
    rig.RunUntil([&] {
        for (int side = 0; side < 2; ++side) {
            if (ended[side]) continue;
            if (sims[side]->GetCurrentStep() == 30 && sims[side]->GetState() == SyncSimState::Running) {
                EXPECT_TRUE(sims[side]->Stop());
                EXPECT_EQ(sims[side]->GetEndStep(), sims[side]->GetInputStep() + 1);
            }
            ended[side] = sims[side]->Step(*protocols[side], Now()) == StepResult::Ended;
        }
        return ended[0] && ended[1];
    }, 20000);
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(sims[side]->GetState(), SyncSimState::Ended);
        EXPECT_EQ(sims[side]->GetCurrentStep(), sims[side]->GetEndStep());
    }
    // Each deletes its own objects; a run terminates once the other's are gone too.
    for (int side = 0; side < 2; ++side) EXPECT_TRUE(sims[side]->DeleteSyncObject(*protocols[side], inputs[side]));
    EXPECT_TRUE(rig.RunUntil([&] {
        const bool a = simA->GetState() == SyncSimState::Idle || simA->Terminate(rig.a);
        const bool b = simB->GetState() == SyncSimState::Idle || simB->Terminate(rig.b);
        return a && b;
    }, 2000));
    EXPECT_EQ(simA->GetCurrentStep(), 1u);
    EXPECT_EQ(simA->GetSyncObjectCount(), 0u);
    EXPECT_EQ(SimStation::All(rig.storeA).size(), 0u);
}

}  // namespace
