// The rules of the bridge's events and input that need no second station:
// payload sizes, what each kind's payload tells the station, the noise
// bands and volumes, the button bits and axes of
// the input object, the actors' checksum and the naming of a difference.
#include "netbridge/Bridge/NetPlayerInput.h"
#include "netbridge/Bridge/StateTrace.h"
#include "netbridge/Bridge/SyncEventKinds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace GameNet;

TEST(SyncEventKindsTest, EventsCarryTheirKindsPayloadSizeAndZeroBeyond) {
    // The kind is the index into this table, so it needs one entry for each kind below
    // SyncKindCount, in order: kind 3 has 16 bytes, and kinds 0 and 10 have none. A new kind needs
    // its size added here, or the loop reads past the end.
    const uint32 sizes[] = {0, 24, 24, 16, 24, 4, 2, 12, 4, 8, 0, 2, 4, 8};
    for (uint32 kind = 0; kind < SyncKindCount; ++kind) EXPECT_EQ(SyncEventPayloadSize(kind), sizes[kind]) << kind;
    // 14 is the first number past the table; an unknown kind has size 0 and is not an error.
    EXPECT_EQ(SyncEventPayloadSize(14), 0u);
    uint8 payload[24];
    // Byte i holds i + 1, so no byte is zero. In the pause below, 16 at index 15 is the last byte
    // copied, and 17 to 24 must not show up after it.
    for (uint8 i = 0; i < 24; ++i) payload[i] = static_cast<uint8>(i + 1);
    // A pause copies 16 bytes whatever its caller's record holds.
    const EventInfo pause = MakeSyncEvent(SyncPause, payload);
    EXPECT_EQ(pause.ID, SyncPause);
    EXPECT_EQ(pause.Data[15], 16);
    for (uint32 i = 16; i < 24; ++i) EXPECT_EQ(pause.Data[i], 0) << i;
    // With no payload given the event's data is all zero, even though this kind has a payload size
    // of 4.
    const EventInfo none = MakeSyncEvent(SyncGameValue, nullptr);
    for (uint8 b : none.Data) EXPECT_EQ(b, 0);
}

// The band limits belong to the lower band: 50 is still band 59 and 50.5 is 91, 70 is still 91 and
// 70.5 is 108. The volume does not change its rule at the same points. At 30, 50 and 50.5 it is
// the loudness times 3.333, but at 60 that would give 199.98, which the tolerance of 0.01 tells
// apart from the expected 200.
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

// What a dispatch asked of the station, one line a call.
class RecordingSink : public SyncEventSink {
public:
    void Noise(uint16 slot, float loudness, const NoiseLevel& level, const float (&at)[3]) override {
        Note("noise " + std::to_string(slot) + " " + std::to_string(loudness) + " " + std::to_string(level.band) + " " +
             std::to_string(level.volume) + " " + std::to_string(at[0]) + " " + std::to_string(at[1]) + " " + std::to_string(at[2]));
    }
    // Only the first three characters are noted, with the size beside them, so the text need not
    // be terminated but must have at least three bytes.
    void ConsoleCommand(const uint8* text, uint32 size) override {
        Note("console " + std::string(reinterpret_cast<const char*>(text), 3) + " " + std::to_string(size));
    }
    // The flag and the payload's first byte are noted separately because they come from different
    // words: {2, 0} gives "pause 0 2", so the second word decides whether the game is paused.
    void Pause(bool paused, const uint8* payload) override {
        Note("pause " + std::to_string(paused) + " " + std::to_string(payload[0]));
    }
    void FirstPlayerEvent(uint8 kind, const uint8* payload) override {
        Note("first player " + std::to_string(kind) + " " + std::to_string(payload[0]));
    }
    // The payload is noted by its first byte alone, which is the low byte of the first word. For
    // kind 13 that is the value and not the player ID: {1, 2} gives "player 2 13 1".
    void PlayerEvent(int32 playerId, uint8 kind, const uint8* payload) override {
        Note("player " + std::to_string(playerId) + " " + std::to_string(kind) + " " + std::to_string(payload[0]));
    }
    void CleanUpActors() override { Note("clean-up"); }
    void Note(const std::string& line) { calls.push_back(line); }
    std::vector<std::string> calls;
};

TEST(SyncEventKindsTest, EachKindReachesTheStationWithTheValuesOfItsPayload) {
    // The words are laid into the payload as they sit in memory, low byte first. In the noise case
    // the low half of 0x00070002 is slot 2 and the 7 is ignored. 0x42700000 is the float 60, and
    // the last three words are the floats 10, 20 and -30. In the console case 0x00626f6a is the
    // bytes of "job" and a zero.
    struct Case {
        uint8 kind;
        std::vector<int32> words;
        std::string call;
    } cases[] = {
        // Slot 2 and the poster's own bytes 2 and 3; loudness 60; an ignored value; the place.
        {SyncNoise, {0x00070002, 0x42700000, 99, 0x41200000, 0x41a00000, static_cast<int32>(0xc1f00000)},
         "noise 2 60.000000 91 200.000000 10.000000 20.000000 -30.000000"},
        {SyncConsoleCommand, {0x00626f6a}, "console job 24"},
        {SyncPause, {1, 1}, "pause 1 1"},
        {SyncPause, {2, 0}, "pause 0 2"},
        {SyncGameData, {5}, "first player 4 5"},
        {SyncGameValue, {6}, "first player 5 6"},
        {SyncGameShort, {7}, "first player 6 7"},
        {SyncGameValue8, {8}, "first player 8 8"},
        {SyncGameShort11, {9}, "first player 11 9"},
        // The player ID first for kinds 7 and 9, second for 13.
        {SyncPlayerPair, {2, 1, 1}, "player 2 7 2"},
        {SyncPlayerValue, {1, 7}, "player 1 9 1"},
        {SyncPlayerValue13, {1, 2}, "player 2 13 1"},
        {SyncPlayerValue13, {7, 0}, "player 0 13 7"},
        // A peer's ID below 0 names no player, least of all this station's first.
        {SyncPlayerPair, {-1, 1, 1}, ""},
        {SyncPlayerValue, {static_cast<int32>(0x80000000u), 7}, ""},
        {SyncPlayerValue13, {1, -1}, ""},
        {SyncPlayerValue13, {1, -200}, ""},
        {SyncCleanUpActors, {}, "clean-up"},
        {SyncNone, {1}, ""},
        {SyncPauseBlock, {1}, ""},
        {14, {1}, ""},
        {255, {1}, ""},
    };
    for (const Case& c : cases) {
        EventInfo event;
        event.ID = c.kind;
        // An empty vector may give a null pointer, which memcpy must not get even for zero bytes.
        // The longest case has six words and fills 24 bytes.
        if (!c.words.empty()) std::memcpy(event.Data, c.words.data(), c.words.size() * sizeof(int32));
        // A new sink for each case, so that calls holds only what this one event caused.
        RecordingSink sink;
        DispatchSyncEvent(event, sink);
        // An empty text in the table means that no call may be made, not that an empty line is
        // expected.
        const std::vector<std::string> want = c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call};
        EXPECT_EQ(sink.calls, want) << int(c.kind);
    }
}

// Keys 196, 200 and 215 fit a bit of the key less 196, so 215 gives 19. Keys 150 to 154 follow no
// such even run: 150 is bit 18 but 151 is bit 20. Two keys can share a bit, as 196 and 228 both do
// with bit 0.
TEST(NetPlayerInputTest, KeysMapToTheirButtonBits) {
    struct Case {
        uint32 key;
        uint32 bit;
    } cases[] = {{196, 0}, {200, 4}, {215, 19}, {151, 20}, {152, 21}, {154, 23}, {228, 0}, {150, 18}};
    for (const Case& c : cases) EXPECT_EQ(NetPlayerInput::KeyBit(c.key), 1u << c.bit) << c.key;
}

TEST(NetPlayerInputTest, AnUnboundObjectRecordsNothingAndUnknownAxesReadZero) {
    // The object gets a handle but is never attached to a station or a player, so slot and index
    // keep their -1.
    NetPlayerInput input(Replication::ROHandle(30, 1));
    EXPECT_FALSE(input.KeyEvent(200, true));
    input.SetAxis(NetPlayerInput::AxisTurn, 0.5f);
    // Stepping is included so that a key or axis value held back until the next step would show up
    // in the reads below.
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
    // Only the Crate's third value in step 2 differs, 4 against 3, and step 3 is equal again. The
    // search must therefore pass over a matching step and a matching actor, and must not judge by
    // the last step alone.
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
    // The extra entry is in the second trace, and the result still names its actor.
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

