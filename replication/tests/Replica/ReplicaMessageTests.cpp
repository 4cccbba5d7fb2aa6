// Received RO messages that are short, forged or name what the station does
// not hold: each is dropped and leaves the store as it was.
#include "TwoStationRig.h"

#include "replication/Replica/CallOutcome.h"

#include <gtest/gtest.h>

using namespace Replication;
using namespace ReplicationTest;

namespace {

// Feeds hand-built messages straight into a station's packet entry point and checks the store, the
// counter objects and the dropped count afterwards. The fixture supplies a two-station rig, one
// message that is rebuilt for each object creation, and helpers that write creation messages whose
// declared size may differ from their content. Most tests first send a well-formed message so that
// there is a replica to protect, then send variants with one thing wrong. Processing finishes in
// the scheduler, so each delivery is followed by a dispatch or a run of the rig before anything is
// checked.
struct ReplicaMessages : ::testing::Test {
    // Hands b the message as if a had sent it.
    void FromA(const Message& message) {
        rig.b.ProcessPacket(rig.endPointB, *message.GetBuffer());
        // Effects are looked at only after this dispatch, so a test can check the store as soon as
        // FromA returns.
        rig.rig.core.Scheduler()->Dispatch(-1, true);
    }
    // Appends to the shared message, so the caller has to reset it first; otherwise the new
    // request would follow the old one in the same payload. The declared size is written as given
    // and need not match the content, which lets a test lie about it. The returned reference stays
    // valid only until the next reset and rebuild changes what it holds.
    Message& Duplica(uint32 handle, uint32 master, uint32 size, const std::vector<uint8>& content) {
        m.AddByte(ROPROTOCOL).AddUInt32(0).AddUInt32(ROProtocolMethod::CreateDuplica);
        m.AddUInt32(handle).AddUInt32(master).AddByte(2).AddUInt32(size);
        if (!content.empty()) m.AddBytes(content.data(), static_cast<uint32>(content.size()));
        return m;
    }
    // Nine bytes: a leading 1, then label and value, lowest byte first. Content(5, 9) gives 1, 5,
    // 0, 0, 0, 9, 0, 0, 0. The value is converted to unsigned before shifting, so a negative one
    // is split by its bit pattern.
    static std::vector<uint8> Content(uint32 label, int32 value) {
        std::vector<uint8> c{1};
        for (int i = 0; i < 4; ++i) c.push_back(static_cast<uint8>(label >> (8 * i)));
        for (int i = 0; i < 4; ++i) c.push_back(static_cast<uint8>(static_cast<uint32>(value) >> (8 * i)));
        return c;
    }
    ROHandle Handle(uint32 id) const { return ROHandle(rig.counter.GetClassID(), id); }
    TwoStationRig rig;
    Message m;
};

TEST_F(ReplicaMessages, AReplicaIsMadeOnlyFromAWholeContentSentByItsMaster) {
    struct Case {
        const char* name;
        uint32 id;
        uint32 master;
        uint32 size;
        std::vector<uint8> content;
        bool made;
    };
    const uint32 a = rig.stationA.GetValue();
    const std::vector<uint8> whole = Content(5, 9);
    // Six bytes hold the leading byte, the whole label and one byte of the value. The case
    // declares 6 as well, so the sizes agree and only reading the content can show that it is
    // short.
    const std::vector<uint8> cut(whole.begin(), whole.begin() + 6);
    // The valid case must stay first: the live count of 1 checked after each case is the object it
    // makes. The size 0xFFFFFFF0 lies so near the top of 32 bits that adding 16 to it gives 0, so
    // a 32-bit sum of position and size could look small.
    const Case cases[] = {
        {"whole", 1, a, 9, whole, true},
        {"size past the message", 2, a, 200, whole, false},
        {"huge size", 3, a, 0xFFFFFFF0u, whole, false},
        {"content cut short", 4, a, 6, cut, false},
        {"master is not the sender", 5, rig.stationB.GetValue(), 9, whole, false},
        {"no master", 6, 0, 9, whole, false},
        {"object ID 0", 0, a, 9, whole, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.Reset();
        FromA(Duplica(Handle(c.id).GetValue(), c.master, c.size, c.content));
        EXPECT_EQ(rig.storeB.Contains(Handle(c.id)), c.made);
        // A refused creation must not leave a constructed object behind, even one that never
        // entered the store.
        EXPECT_EQ(CounterObject::Live(), 1);
    }
    // A class this station does not know.
    m.Reset();
    FromA(Duplica(ROHandle(900, 1).GetValue(), a, 9, whole));
    EXPECT_FALSE(rig.storeB.Contains(ROHandle(900, 1)));
    CounterObject* replica = rig.Find(rig.storeB, Handle(1));
    ASSERT_NE(replica, nullptr);
    // The replica from the first case still has its value after all the refusals.
    EXPECT_EQ(replica->value, 9);
}

TEST_F(ReplicaMessages, OnlyTheMasterUpdatesOrDeletesAReplica) {
    m.Reset();
    FromA(Duplica(Handle(1).GetValue(), rig.stationA.GetValue(), 9, Content(5, 9)));
    CounterObject* replica = rig.Find(rig.storeB, Handle(1));
    ASSERT_NE(replica, nullptr);
    // Moves mastership to a third station, so that a, the sender of everything here, is no longer
    // the master.
    replica->SetMasterStation(ROHandle(3, 7), 3);

    Message update;
    // Well formed on purpose: the same bytes are accepted further down, which shows that the first
    // refusal was about the sender.
    update.AddByte(UPDATE).AddUInt32(Handle(1).GetValue()).AddByte(CounterClass::CounterData).AddUInt32(1).AddInt32(77);
    FromA(update);
    EXPECT_EQ(replica->value, 9);
    Message gone;
    gone.AddByte(DELETE).AddUInt32(Handle(1).GetValue());
    FromA(gone);
    EXPECT_TRUE(rig.storeB.Contains(Handle(1)));
    // Nor may a's copy take the replica over, even naming a newer version.
    m.Reset();
    FromA(Duplica(Handle(1).GetValue(), rig.stationA.GetValue(), 9, Content(6, 50)));
    // The creation carried 50, so 9 shows that its content was not read into the existing object.
    EXPECT_EQ(replica->value, 9);
    EXPECT_EQ(replica->GetMasterStation(), ROHandle(3, 7));
    EXPECT_EQ(replica->GetMasterVersion(), 3);

    // Gives a the mastership back; from here on its messages count.
    replica->SetMasterStation(rig.stationA, 4);
    // Short update: the object keeps every member.
    Message shortUpdate;
    // Ends after the first of the two values. The label must still be 5 and not 1, so nothing may
    // be stored before the whole update has been read.
    shortUpdate.AddByte(UPDATE).AddUInt32(Handle(1).GetValue()).AddByte(CounterClass::CounterData).AddUInt32(1);
    FromA(shortUpdate);
    EXPECT_EQ(replica->value, 9);
    EXPECT_EQ(replica->label, 5u);
    FromA(update);
    EXPECT_EQ(replica->value, 77);
    FromA(gone);
    // The object is destroyed with its entry, as the live count of 0 shows, so the replica pointer
    // must not be used from here on.
    EXPECT_FALSE(rig.storeB.Contains(Handle(1)));
    EXPECT_EQ(CounterObject::Live(), 0);
}

TEST_F(ReplicaMessages, ShortForgedAndUnassignedMessagesAreDropped) {
    CounterObject* master = rig.MakeCounter(1, 1);
    ASSERT_NE(master, nullptr);
    // b is asked to run a method on a's object as if b held it: b must not.
    struct Case {
        const char* name;
        std::vector<uint8> bytes;
    };
    // Makes a call message that either stops after the source station or goes on with the object,
    // the method and an argument. The source is a parameter so that one case can be short with the
    // true sender and another whole with a wrong one.
    auto call = [&](uint32 source, bool whole) {
        Message c;
        c.AddByte(RMC_CALL).AddUInt16(9).AddUInt32(0).AddUInt32(source);
        if (whole) c.AddUInt32(master->GetHandle().GetValue()).AddUInt16(rig.counter.addID).AddInt32(1);
        // The copy starts with the message's length word, the same form as the byte lists below.
        return std::vector<uint8>(c.GetBuffer()->GetData(), c.GetBuffer()->GetData() + c.GetBuffer()->GetSize());
    };
    // Each list is a four-byte length, lowest byte first, then the payload. {3, 0, 0, 0, UPDATE,
    // 1, 0} declares three bytes: the kind and two of the handle's four. The lengths are true
    // except in the case whose header claims 9 bytes and has one.
    const Case cases[] = {
        {"kind 3", {1, 0, 0, 0, 3}},
        {"kind 200", {1, 0, 0, 0, 200}},
        {"empty payload", {0, 0, 0, 0}},
        {"header longer than the bytes", {9, 0, 0, 0, RMC_CALL}},
        {"call cut short", call(rig.stationB.GetValue(), false)},
        {"call naming another source", call(ROHandle(3, 5).GetValue(), true)},
        {"response cut short", {1, 0, 0, 0, RMC_RESPONSE}},
        {"outcome cut short", {3, 0, 0, 0, CALL_OUTCOME, 1, 0}},
        {"update cut short", {3, 0, 0, 0, UPDATE, 1, 0}},
        {"delete cut short", {2, 0, 0, 0, DELETE, 1}},
        {"request cut short", {3, 0, 0, 0, ROPROTOCOL, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32 before = rig.a.GetDroppedCount();
        Buffer* b = BufferOf(c.bytes);
        rig.a.ProcessPacket(rig.endPointA, *b);
        // The test gives up its reference before the dispatch, so a station that needs the bytes
        // later must hold the buffer itself.
        b->Release();
        rig.rig.core.Scheduler()->Dispatch(-1, true);
        // Exactly one more: a message must be neither passed over silently nor counted twice.
        EXPECT_EQ(rig.a.GetDroppedCount(), before + 1);
        EXPECT_EQ(master->value, 1);
    }
}

TEST_F(ReplicaMessages, AnAnswerCountsOnlyFromTheStationTheCallWentTo) {
    CounterObject* master = rig.MakeCounter(1, 1);
    ASSERT_NE(master, nullptr);
    RMCContext* call = new RMCContext(rig.a, master->GetHandle(), rig.counter.addID);
    call->SetTargetStation(rig.stationB);
    ASSERT_NE(call->InitCall(), nullptr);
    call->GetCallMessage()->AddInt32(1);
    ASSERT_TRUE(call->Call());
    // a itself forges b's answer: it is not the call's station.
    Message forged;
    // Carries the real call ID and a success, so the only thing wrong with it is the station it
    // comes from.
    forged.AddByte(RMC_RESPONSE).AddUInt16(call->GetRMCID()).AddInt32(static_cast<int32>(CallOutcome::Success)).AddInt32(5);
    // With no end point the packet counts as the station's own.
    rig.a.ProcessPacket(nullptr, *forged.GetBuffer());
    rig.rig.core.Scheduler()->Dispatch(-1, true);
    // Still in progress: a matching ID alone must not complete the call.
    EXPECT_EQ(call->GetState(), CallContext::CallInProgress);
    // b's real answer: it holds no such object.
    EXPECT_TRUE(rig.RunUntil([&] { return call->IsComplete(); }, 200));
    // Had the forged answer been taken, the outcome would be Success with the result 5.
    EXPECT_EQ(call->GetOutcomeCode(), CallOutcome::ErrorObjectNotFound);
    call->Release();
}

TEST_F(ReplicaMessages, ARestrictedStoreProcessesOnlyCallTraffic) {
    m.Reset();
    // The replica is made before the store is restricted, because a creation is refused
    // afterwards.
    FromA(Duplica(Handle(1).GetValue(), rig.stationA.GetValue(), 9, Content(5, 9)));
    CounterObject* replica = rig.Find(rig.storeB, Handle(1));
    ASSERT_NE(replica, nullptr);
    rig.storeB.SetRestricted();
    Message update;
    update.AddByte(UPDATE).AddUInt32(Handle(1).GetValue()).AddByte(CounterClass::CounterData).AddUInt32(1).AddInt32(77);
    FromA(update);
    EXPECT_EQ(replica->value, 9);
    m.Reset();
    FromA(Duplica(Handle(2).GetValue(), rig.stationA.GetValue(), 9, Content(5, 9)));
    EXPECT_FALSE(rig.storeB.Contains(Handle(2)));

    // Object 50 does not exist at a, so the expected answer is an error. What matters is that it
    // arrives: b's restricted store still has to accept the response, or the call would not
    // complete with this outcome.
    RMCContext* call = PrepareAdd(rig.b, ROHandle(rig.counter.GetClassID(), 50), rig.counter.addID, 1, nullptr, 0);
    call->SetTargetStation(rig.stationA);
    ASSERT_TRUE(call->Call());
    EXPECT_TRUE(rig.RunUntil([&] { return call->IsComplete(); }, 200));
    EXPECT_EQ(call->GetOutcomeCode(), CallOutcome::ErrorObjectNotFound);
    call->Release();
}

TEST_F(ReplicaMessages, ABundleRunsItsMessagesInOrderUpToTheFirstEmptyOne) {
    m.Reset();
    FromA(Duplica(Handle(1).GetValue(), rig.stationA.GetValue(), 9, Content(5, 9)));
    CounterObject* replica = rig.Find(rig.storeB, Handle(1));
    ASSERT_NE(replica, nullptr);
    // Writes the same number into both values, so the replica's value tells which update ran last.
    // Each message has a payload of 1 + 4 + 1 + 4 + 4 = 14 bytes.
    auto update = [&](int32 value) {
        Message u;
        u.AddByte(UPDATE).AddUInt32(Handle(1).GetValue()).AddByte(CounterClass::CounterData).AddUInt32(value).AddInt32(value);
        return std::vector<uint8>(u.GetBuffer()->GetData(), u.GetBuffer()->GetData() + u.GetBuffer()->GetSize());
    };
    auto bundle = [&](const std::vector<std::vector<uint8>>& parts) {
        Message b;
        b.AddByte(BUNDLE);
        // Each part already is a length and a payload.
        for (const auto& p : parts) b.AddBytes(p.data(), static_cast<uint32>(p.size()));
        return std::vector<uint8>(b.GetBuffer()->GetData(), b.GetBuffer()->GetData() + b.GetBuffer()->GetSize());
    };
    // Takes raw bytes rather than a Message, so that a nested length can be changed before
    // delivery.
    auto deliver = [&](const std::vector<uint8>& bytes) {
        Buffer* b = BufferOf(bytes);
        rig.b.ProcessPacket(rig.endPointB, *b);
        b->Release();
        rig.Run(2);
    };
    deliver(bundle({update(1), update(2), update(3)}));
    // The last update wins, so 3 shows that they ran in the order they were added.
    EXPECT_EQ(replica->value, 3);
    deliver(bundle({update(4), {0, 0, 0, 0}, update(6)}));
    // The zero length ends the bundle: 4 was applied before it, and 6 behind it is never reached.
    EXPECT_EQ(replica->value, 4);
    // A nested length past the bundle's end: the ones before it still run.
    std::vector<uint8> past = update(8);
    // Changes the lowest byte of the nested length from 14 to 200, far past the end of the bundle.
    past[0] = 200;
    deliver(bundle({update(7), past}));
    EXPECT_EQ(replica->value, 7);
}

TEST_F(ReplicaMessages, StationDataReachesTheOtherStationsHandlerWholeOrNotAtAll) {
    std::vector<std::pair<uint32, std::vector<uint8>>> received;
    // The handler copies the bytes out and refers to a local vector, while the rig outlives the
    // test body. It is taken off again near the end, before that vector is gone.
    rig.b.SetStationDataHandler([&](ROHandle source, const uint8* data, uint32 size) {
        received.emplace_back(source.GetValue(), std::vector<uint8>(data, data + size));
    });
    const std::vector<uint8> token{9, 8, 7, 6, 5};
    ASSERT_TRUE(rig.a.SendStationData(rig.stationB, token.data(), static_cast<uint32>(token.size())));
    ASSERT_TRUE(rig.RunUntil([&] { return !received.empty(); }, 200));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].first, rig.stationA.GetValue());
    EXPECT_EQ(received[0].second, token);

    // What a sender refuses to write: too long, or to its own station.
    const std::vector<uint8> tooLong(ReplicaProtocol::MaxStationData + 1, 1);
    EXPECT_FALSE(rig.a.SendStationData(rig.stationB, tooLong.data(), static_cast<uint32>(tooLong.size())));
    EXPECT_FALSE(rig.a.SendStationData(rig.stationA, token.data(), static_cast<uint32>(token.size())));

    // What a receiver refuses: sizes that do not match the bytes, or too large.
    auto message = [](uint32 declared, const std::vector<uint8>& bytes) {
        Message d;
        d.AddByte(STATION_DATA).AddUInt32(declared);
        if (!bytes.empty()) d.AddBytes(bytes.data(), static_cast<uint32>(bytes.size()));
        return std::vector<uint8>(d.GetBuffer()->GetData(), d.GetBuffer()->GetData() + d.GetBuffer()->GetSize());
    };
    struct Case {
        const char* name;
        std::vector<uint8> bytes;
    } cases[] = {
        {"no size", {1, 0, 0, 0, STATION_DATA}},
        {"size cut short", {3, 0, 0, 0, STATION_DATA, 5, 0}},
        {"more declared than came", message(6, token)},
        {"less declared than came", message(4, token)},
        {"above the bound", message(ReplicaProtocol::MaxStationData + 1, tooLong)},
        {"a huge size", message(0xFFFFFFFFu, token)},
    };
    // Emptied here so that the check after the loop covers the refused messages and the station's
    // own one together.
    received.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32 before = rig.b.GetDroppedCount();
        Buffer* b = BufferOf(c.bytes);
        rig.b.ProcessPacket(rig.endPointB, *b);
        b->Release();
        rig.Run(2);
        EXPECT_EQ(rig.b.GetDroppedCount(), before + 1);
    }
    // A station's own bytes through its receiving path are not another's.
    const std::vector<uint8> own = message(static_cast<uint32>(token.size()), token);
    Buffer* b = BufferOf(own);
    rig.b.ProcessPacket(nullptr, *b);
    b->Release();
    rig.Run(2);
    EXPECT_TRUE(received.empty());

    // Without a handler the data is dropped, not kept.
    rig.b.SetStationDataHandler(nullptr);
    // Read before sending, so that the drop cannot happen ahead of the count it is compared with.
    const uint32 before = rig.b.GetDroppedCount();
    ASSERT_TRUE(rig.a.SendStationData(rig.stationB, token.data(), static_cast<uint32>(token.size())));
    EXPECT_TRUE(rig.RunUntil([&] { return rig.b.GetDroppedCount() > before; }, 200));
}

}  // namespace
