// The lock-step classes' step data and contents: what a range of steps of
// SyncEvent and PlayerInput costs on the wire, in which order the datasets
// and members go, and what a replica starts from.
#include "Zanthe/GameNetTestSupport.h"
#include "netbridge/Zanthe/PlayerInput.h"
#include "netbridge/Zanthe/SyncEvent.h"

namespace {

using namespace GameNetTest;
using namespace GameNet;

EventInfo Event(uint8 kind, uint8 first) {
    EventInfo e;
    e.ID = kind;
    e.Data[0] = first;
    return e;
}

TEST_F(GameClassesFixture, EventStepsCostTheHeaderAloneOrTheHeaderCountAndFullEvents) {
    auto events = Make<SyncEvent>(SyncEventOffset);
    // A four-byte payload still travels with all 24 data bytes.
    ASSERT_TRUE(events->Post(Event(5, 0xAA), 11));
    ASSERT_TRUE(events->Post(Event(3, 0xBB), 11));
    Message m;
    events->AddDatasets(m, 10, 11);
    const std::vector<uint8> bytes = Payload(m);
    ASSERT_EQ(bytes.size(), 8u + 8u + 1u + 50u);
    EXPECT_EQ(Read32(bytes, 0), 0u);
    EXPECT_EQ(Read32(bytes, 4), 0xDEADBEEFu);
    EXPECT_EQ(Read32(bytes, 8), 1u);
    EXPECT_EQ(bytes[16], 2);
    EXPECT_EQ(bytes[17], 5);
    EXPECT_EQ(bytes[18], 0xAA);
    for (size_t i = 19; i < 42; ++i) EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(bytes[42], 3);

    // The same range received twice leaves one copy; executing hands the
    // events over in posting order.
    auto replica = Make<SyncEvent>(SyncEventOffset, 2);
    for (int copy = 0; copy < 2; ++copy) {
        auto in = Received(m);
        ASSERT_TRUE(replica->ExtractDatasets(*in, 10, 11, 10));
    }
    replica->StepDatasets(10);
    replica->StepDatasets(11);
    EventInfo out;
    ASSERT_TRUE(replica->TakeNext(out));
    EXPECT_EQ(out.ID, 5);
    EXPECT_EQ(out.Data[0], 0xAA);
    ASSERT_TRUE(replica->TakeNext(out));
    EXPECT_EQ(out.ID, 3);
    EXPECT_FALSE(replica->TakeNext(out));
}

TEST_F(GameClassesFixture, AnInputRangeWithNothingInItCostsSixHeadersPerStep) {
    auto input = Make<PlayerInput>(PlayerInputOffset);
    Message m;
    input->AddDatasets(m, 1, 5);
    EXPECT_EQ(Payload(m).size(), 6u * 5u * 8u);
}

TEST_F(GameClassesFixture, InputStepDataGoesDatasetByDatasetInDeclarationOrder) {
    auto input = Make<PlayerInput>(PlayerInputOffset);
    const uint32 s = 4;
    input->m_controllerInput.SetValue(PlayerInput::KeyReleaseState, 0x10, s);
    input->m_dsAxis.SetFloat(PlayerInput::Turn, 0.5f, s);
    uint8 key[NetKeyboardInput::WireSize], mouse[NetMouseInput::WireSize];
    NetKeyboardInput k;
    k.Key = 65;
    k.State = 1;
    ToWire(k, key);
    NetMouseInput mo;
    mo.Key = 228;
    mo.Delta = -2.0f;
    ToWire(mo, mouse);
    input->m_dsKeyInputQueues.Post(PlayerInput::NetKeyEvent, key, s);
    input->m_dsKeyInputQueues.Post(PlayerInput::NetKeyEvent, key, s);
    input->m_dsKeyInputQueues.Post(PlayerInput::NetMouseEvent, mouse, s);
    input->m_soundInput.SetFloat(PlayerInput::NonMasking, 0.25f, s);
    input->m_misc.SetValue(PlayerInput::Streaming, 7, s);
    Message m;
    input->AddDatasets(m, s, s);
    const std::vector<uint8> b = Payload(m);
    size_t at = 0;
    // m_controllerInput: KeyReleaseState alone, bit 1.
    EXPECT_EQ(Read32(b, at), 2u);
    EXPECT_EQ(Read32(b, at + 8), 0x10u);
    at += 12;
    // m_dsAxis: Turn, bit 2.
    EXPECT_EQ(Read32(b, at), 4u);
    at += 12;
    // m_dsKeyInputQueues: mask 3, two key records, then one mouse record.
    EXPECT_EQ(Read32(b, at), 3u);
    EXPECT_EQ(b[at + 8], 2);
    EXPECT_EQ(b[at + 9], 65);
    EXPECT_EQ(b[at + 13], 1);
    EXPECT_EQ(b[at + 14], 228);
    at += 8 + 1 + 4 + 1 + 6;
    // m_soundEvents: nothing.
    EXPECT_EQ(Read32(b, at), 0u);
    at += 8;
    // m_soundInput: nonmasking alone, bit 1.
    EXPECT_EQ(Read32(b, at), 2u);
    at += 12;
    // m_misc last.
    EXPECT_EQ(Read32(b, at), 1u);
    EXPECT_EQ(Read32(b, at + 8), 7u);
    EXPECT_EQ(b.size(), at + 12);

    // Another station reads the same layout and, executing the step, has
    // the same values and events.
    auto replica = Make<PlayerInput>(PlayerInputOffset, 2);
    auto in = Received(m);
    ASSERT_TRUE(replica->ExtractDatasets(*in, s, s, s));
    replica->StepDatasets(s);
    EXPECT_EQ(replica->m_controllerInput.GetCurrent(PlayerInput::KeyReleaseState), 0x10u);
    EXPECT_EQ(replica->m_dsAxis.GetCurrentFloat(PlayerInput::Turn), 0.5f);
    EXPECT_EQ(replica->m_soundInput.GetCurrentFloat(PlayerInput::NonMasking), 0.25f);
    EXPECT_EQ(replica->m_misc.GetCurrent(PlayerInput::Streaming), 7u);
    uint8 taken[NetMouseInput::WireSize];
    ASSERT_TRUE(replica->m_dsKeyInputQueues.TakeNext(PlayerInput::NetMouseEvent, taken));
    NetMouseInput back;
    FromWire(taken, back);
    EXPECT_EQ(back.Key, 228);
    EXPECT_EQ(back.Delta, -2.0f);
}

TEST_F(GameClassesFixture, AHeldAxisTravelsInItsFirstStepOnly) {
    auto input = Make<PlayerInput>(PlayerInputOffset);
    for (uint32 s = 1; s <= 100; ++s) input->m_dsAxis.SetFloat(PlayerInput::Forward, 1.0f, s);
    EXPECT_EQ(input->m_dsAxis.ComputeScatterMask(1), 2u);
    for (uint32 s = 2; s <= 40; ++s) EXPECT_EQ(input->m_dsAxis.ComputeScatterMask(s), 0u) << s;
    for (uint32 s = 1; s <= 100; ++s) {
        input->StepDatasets(s);
        EXPECT_EQ(input->m_dsAxis.GetCurrentFloat(PlayerInput::Forward), 1.0f) << s;
    }
}

TEST_F(GameClassesFixture, AReplicaStartsFromTheCurrentValuesInNameOrder) {
    auto input = Make<PlayerInput>(PlayerInputOffset);
    const float axes[PlayerInput::AxisCount] = {1, 2, 3, 4, 5, 6};  // Strafe, Forward, Turn, LookUp, R, U
    for (uint32 k = 0; k < PlayerInput::AxisCount; ++k) input->m_dsAxis.SetFloat(k, axes[k], 3);
    input->m_misc.SetValue(PlayerInput::Streaming, 9, 3);
    input->StepDatasets(3);
    const ROClass& cls = GameClasses::Descriptor(PlayerInputOffset);
    Message m;
    cls.WriteDataSets(*input, ROHandle(), m);
    const std::vector<uint8> b = Payload(m);
    // Dataset 2 (flag, two values), then dataset 3: Forward, LookUp, R, Strafe, Turn, U.
    size_t at = 1 + 8 + 1;
    const float byName[] = {2, 4, 5, 1, 3, 6};
    for (float v : byName) {
        float got;
        const uint32 bits = Read32(b, at);
        std::memcpy(&got, &bits, 4);
        EXPECT_EQ(got, v);
        at += 4;
    }
    auto replica = Make<PlayerInput>(PlayerInputOffset, 2);
    auto in = Received(m);
    ASSERT_TRUE(cls.ReadDataSets(*replica, *in));
    for (uint32 k = 0; k < PlayerInput::AxisCount; ++k) EXPECT_EQ(replica->m_dsAxis.GetCurrentFloat(k), axes[k]);
    EXPECT_EQ(replica->m_misc.GetCurrent(PlayerInput::Streaming), 9u);
    // A lock-step dataset never goes out in an UPDATE.
    EXPECT_TRUE(cls.FindDataSet(PlayerInput::AxisID)->GetUpdateProtocol()->HasCustomUpdate());
}

}  // namespace
