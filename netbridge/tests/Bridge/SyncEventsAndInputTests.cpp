// The rules of the bridge's events and input that need no second station:
// payload sizes, the noise bands and volumes, the button bits and axes of
// the input object, the actors' checksum and the naming of a difference.
#include "netbridge/Bridge/NetPlayerInput.h"
#include "netbridge/Bridge/StateTrace.h"
#include "netbridge/Bridge/SyncEventKinds.h"

#include <gtest/gtest.h>

namespace {

using namespace GameNet;

TEST(SyncEventKindsTest, EventsCarryTheirKindsPayloadSizeAndZeroBeyond) {
    const uint32 sizes[] = {0, 24, 24, 16, 24, 4, 2, 12, 4, 8, 0, 2, 4, 8};
    for (uint32 kind = 0; kind < SyncKindCount; ++kind) EXPECT_EQ(SyncEventPayloadSize(kind), sizes[kind]) << kind;
    EXPECT_EQ(SyncEventPayloadSize(14), 0u);
    uint8 payload[24];
    for (uint8 i = 0; i < 24; ++i) payload[i] = static_cast<uint8>(i + 1);
    // A pause copies 16 bytes whatever its caller's record holds.
    const EventInfo pause = MakeSyncEvent(SyncPause, payload);
    EXPECT_EQ(pause.ID, SyncPause);
    EXPECT_EQ(pause.Data[15], 16);
    for (uint32 i = 16; i < 24; ++i) EXPECT_EQ(pause.Data[i], 0) << i;
    const EventInfo none = MakeSyncEvent(SyncGameValue, nullptr);
    for (uint8 b : none.Data) EXPECT_EQ(b, 0);
}

TEST(SyncEventKindsTest, LoudnessPicksTheBandAndTheVolume) {
    struct Case {
        float loudness;
        uint8 band;
        float volume;
    } cases[] = {{50.0f, 59, 166.65f}, {50.5f, 91, 168.3165f}, {70.0f, 91, 288.8889f}, {70.5f, 108, 298.0f},
                 {30.0f, 59, 99.99f},  {60.0f, 91, 200.0f}};
    for (const Case& c : cases) {
        const NoiseLevel n = NoiseFromLoudness(c.loudness);
        EXPECT_EQ(n.band, c.band) << c.loudness;
        EXPECT_NEAR(n.volume, c.volume, 0.01f) << c.loudness;
    }
}

TEST(NetPlayerInputTest, KeysMapToTheirButtonBits) {
    struct Case {
        uint32 key;
        uint32 bit;
    } cases[] = {{196, 0}, {200, 4}, {215, 19}, {151, 20}, {152, 21}, {154, 23}, {228, 0}, {150, 18}};
    for (const Case& c : cases) EXPECT_EQ(NetPlayerInput::KeyBit(c.key), 1u << c.bit) << c.key;
}

TEST(NetPlayerInputTest, AnUnboundObjectRecordsNothingAndUnknownAxesReadZero) {
    NetPlayerInput input(Replication::ROHandle(30, 1));
    EXPECT_FALSE(input.KeyEvent(200, true));
    input.SetAxis(NetPlayerInput::AxisTurn, 0.5f);
    input.StepDatasets(0);
    EXPECT_EQ(input.IsKeyDown(200, true), 0.0f);
    EXPECT_EQ(input.GetAxis(NetPlayerInput::AxisTurn), 0.0f);
    EXPECT_EQ(input.GetAxis(228), 0.0f);
    EXPECT_EQ(input.playerSlot, -1);
    EXPECT_EQ(input.playerIndex, -1);
}

TEST(StateTraceTest, TheFirstDifferingEntryNamesItsStepActorAndProperty) {
    StateTrace a, b;
    a.SetEnabled(true);
    b.SetEnabled(true);
    const Replication::int32 here[3] = {1, 2, 3}, there[3] = {1, 2, 4};
    for (uint32 step = 1; step <= 3; ++step) {
        a.BeginStep(step);
        b.BeginStep(step);
        a.Add("Pawn", "Location", here);
        b.Add("Pawn", "Location", here);
        a.Add("Crate", "Location", here);
        b.Add("Crate", "Location", step == 2 ? there : here);
    }
    StateDifference d = StateTrace::FirstDifference(a, b);
    ASSERT_TRUE(d.found);
    EXPECT_EQ(d.step, 2u);
    EXPECT_EQ(d.actor, "Crate");
    EXPECT_EQ(d.property, "Location");
    // An entry only one station made is a difference too.
    StateTrace c, e;
    c.SetEnabled(true);
    e.SetEnabled(true);
    c.BeginStep(5);
    e.BeginStep(5);
    c.Add("Pawn", "Location", here);
    e.Add("Pawn", "Location", here);
    e.Add("Door", "Location", here);
    d = StateTrace::FirstDifference(c, e);
    ASSERT_TRUE(d.found);
    EXPECT_EQ(d.actor, "Door");
    EXPECT_FALSE(StateTrace::FirstDifference(c, c).found);
    // Only the last steps are kept.
    for (uint32 step = 10; step < 10 + StateTrace::KeptSteps + 5; ++step) c.BeginStep(step);
    EXPECT_FALSE(StateTrace::FirstDifference(c, e).found);
}

}  // namespace

