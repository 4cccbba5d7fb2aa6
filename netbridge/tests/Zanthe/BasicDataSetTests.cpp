// The datasets that travel in UPDATE messages and replica contents: player
// information, chat, bindings and loadouts, byte for byte, and what a
// station does with a peer's message that does not hold what it claims.
#include "Zanthe/GameNetTestSupport.h"
#include "netbridge/Zanthe/BindingArray.h"
#include "netbridge/Zanthe/ChatMessageQueue.h"
#include "netbridge/Zanthe/GameInformation.h"
#include "netbridge/Zanthe/PlayerInformation.h"

#include <string>

namespace {

using namespace GameNetTest;
using namespace GameNet;

// One dataset as an UPDATE carries it.
std::unique_ptr<Message> WriteUpdate(const ReplicatedObject& object, ClassOffset offset) {
    // Asks dataset 1's update protocol directly, so the payload holds the members' bytes and
    // nothing else. The size and offset checks below count on that.
    auto m = std::make_unique<Message>();
    GameClasses::Descriptor(offset).FindDataSet(1)->GetUpdateProtocol()->WriteMembers(object, 1, 0, *m, false);
    return m;
}
// Goes through the class descriptor, with dataset 1 again to match WriteUpdate. False means the
// dataset was refused.
bool ReadUpdate(ReplicatedObject& object, ClassOffset offset, Message& m) {
    return GameClasses::Descriptor(offset).ReadDataSet(object, m, 1);
}
// Keeps a null text apart from an empty one, which would otherwise compare equal.
std::u16string Text(const String& s) { return s.IsNull() ? u"<null>" : std::u16string(s.CStr()); }

// The 95 bytes are 94 of fixed members, from the loadout at 0 to the second viewport number ending
// at 93, plus the wide-screen flag. The three texts stand between them, each a two-byte count of
// zero, so the flag is byte 100 of 101.
TEST_F(GameClassesFixture, AFreshPlayerRecordIs95BytesAndThreeEmptyTextsWithThePingUnmeasured) {
    auto player = Make<PlayerInformation>(PlayerInformationOffset);
    const std::vector<uint8> bytes = Payload(*WriteUpdate(*player, PlayerInformationOffset));
    ASSERT_EQ(bytes.size(), 95u + 3u * 2u);
    // The ping starts at -1, which is all ones on the wire. It is the one member here whose
    // default is checked to be other than zero.
    EXPECT_EQ(Read32(bytes, 78), 0xFFFFFFFFu);
    for (size_t i = 0; i < 78; ++i) EXPECT_EQ(bytes[i], 0) << i;
    // Texts last but for the wide-screen flag.
    for (size_t i = 94; i < 100; ++i) EXPECT_EQ(bytes[i], 0) << i;
}

TEST_F(GameClassesFixture, EveryPlayerMemberSitsAtItsPlaceByNameAndReadsBack) {
    auto player = Make<PlayerInformation>(PlayerInformationOffset);
    PlayerReplicatedData& d = player->m_repData;
    // Each entry gets a different value, entry 0 being -3 and entry 1 being 4, so an entry written
    // at the wrong place shows up.
    for (uint32 i = 0; i < PlayerReplicatedData::LoadOutCount; ++i) d.m_arrLoadOut[i] = static_cast<int32>(i * 7 - 3);
    d.m_bCtrlVibration = true;  // the third flag
    d.m_bReady = true;          // the eighth
    d.m_byCtrlAimingSensitivity = 9;
    d.m_byID = 2;
    d.m_iPing = 45;
    d.m_iShaderPreCaching = 1;
    d.m_iViewportResX = 1280;
    d.m_iViewportResY = 720;
    d.m_szName = "Ann";
    d.m_szAddress = "10.0.0.2";
    d.m_wideScreen = true;
    auto m = WriteUpdate(*player, PlayerInformationOffset);
    const std::vector<uint8> bytes = Payload(*m);
    // Entry 1 is 1 * 7 - 3 = 4, and at four bytes an entry it starts at byte 4.
    EXPECT_EQ(Read32(bytes, 4), 4u);  // loadout entry 1
    // Each flag takes a whole byte. The block starts at 68, after 17 loadout entries of four
    // bytes.
    const uint8 flags[] = {0, 0, 1, 0, 0, 0, 0, 1};
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(bytes[68 + i], flags[i]) << i;
    EXPECT_EQ(bytes[76], 9);
    EXPECT_EQ(bytes[77], 2);
    EXPECT_EQ(Read32(bytes, 78), 45u);
    EXPECT_EQ(Read32(bytes, 82), 1u);
    EXPECT_EQ(Read32(bytes, 86), 1280u);
    EXPECT_EQ(Read32(bytes, 90), 720u);
    // The flag follows the texts, so its offset moves with their lengths and it is looked up from
    // the end. Here the texts take 6, 11 and 2 bytes, which puts it at byte 113.
    EXPECT_EQ(bytes.back(), 1);

    auto copy = Make<PlayerInformation>(PlayerInformationOffset, 2);
    auto in = Received(*m);
    ASSERT_TRUE(ReadUpdate(*copy, PlayerInformationOffset, *in));
    // Writing the copy out again compares all members at once, including those with no check of
    // their own.
    EXPECT_EQ(Payload(*WriteUpdate(*copy, PlayerInformationOffset)), bytes);
    EXPECT_EQ(Text(copy->m_repData.m_szName), u"Ann");
    EXPECT_EQ(Text(copy->m_repData.m_szAddress), u"10.0.0.2");
    // The identity was never set. Its zero count reads back as a null text, not as an empty one.
    EXPECT_EQ(Text(copy->m_repData.m_szIdentity), u"<null>");

    // Any shorter form is refused and leaves the replica as it was.
    for (size_t keep : {size_t(0), size_t(77), size_t(93), bytes.size() - 1}) {
        // The lengths stop at nothing, just before the player's ID at byte 77, inside the second
        // viewport number, and just before the wide-screen flag. The last one shows that even a
        // message complete but for its final byte must not touch the replica.
        Message cut;
        cut.AddBytes(bytes.data(), static_cast<uint32>(keep));
        Message cutIn(cut.GetBuffer());
        auto fresh = Make<PlayerInformation>(PlayerInformationOffset, 3);
        EXPECT_FALSE(ReadUpdate(*fresh, PlayerInformationOffset, cutIn)) << keep;
        // These are the defaults. The longer cuts do contain 45 and 4 for these members, so a
        // reader that stored values as it went would be caught here.
        EXPECT_EQ(fresh->m_repData.m_iPing, -1) << keep;
        EXPECT_EQ(fresh->m_repData.m_arrLoadOut[1], 0) << keep;
    }
}

TEST_F(GameClassesFixture, ChatTravelsNewestFirstAndArrivesOldestFirst) {
    auto queue = Make<ChatMessageQueue>(ChatMessageQueueOffset);
    // An empty queue still sends its four-byte count.
    EXPECT_EQ(Payload(*WriteUpdate(*queue, ChatMessageQueueOffset)), (std::vector<uint8>{0, 0, 0, 0}));
    for (const char* t : {"a", "b", "c"}) queue->Append(String(t));
    auto m = WriteUpdate(*queue, ChatMessageQueueOffset);
    // Count 3, then "c", "b", "a", each a count of 2 and the letter with its terminator.
    EXPECT_EQ(Payload(*m), (std::vector<uint8>{3, 0, 0, 0, 2, 0, 'c', 0, 2, 0, 'b', 0, 2, 0, 'a', 0}));
    auto copy = Make<ChatMessageQueue>(ChatMessageQueueOffset, 2);
    // A successful read replaces the list instead of adding to it, so this text must be gone and
    // the size must be 3, not 4.
    copy->Append(String("stale"));
    auto in = Received(*m);
    ASSERT_TRUE(ReadUpdate(*copy, ChatMessageQueueOffset, *in));
    ASSERT_EQ(copy->m_vQueuedChatMessage.size(), 3u);
    // The wire had "c" first, so the reader turns the order round and index 0 is again the oldest.
    EXPECT_EQ(Text(copy->m_vQueuedChatMessage[0]), u"a");
    EXPECT_EQ(Text(copy->m_vQueuedChatMessage[2]), u"c");
}

TEST_F(GameClassesFixture, ChatListsAreBoundedOnBothSides) {
    auto queue = Make<ChatMessageQueue>(ChatMessageQueueOffset);
    // Three more than fit: the oldest, "0", "1" and "2", drop out and "3" becomes the front.
    for (uint32 i = 0; i < ChatMessageQueue::MaxMessages + 3; ++i) queue->Append(String(std::to_string(i).c_str()));
    ASSERT_EQ(queue->m_vQueuedChatMessage.size(), ChatMessageQueue::MaxMessages);
    EXPECT_EQ(Text(queue->m_vQueuedChatMessage.front()), u"3");

    // The first case has all the texts it claims and fails on the bound alone. The second claims a
    // huge count with one text behind it. The third is within the bound but runs out of bytes
    // after two texts.
    struct Case {
        uint32 claimed;
        uint32 present;
    } cases[] = {{ChatMessageQueue::MaxMessages + 1, ChatMessageQueue::MaxMessages + 1}, {0x7FFFFFFF, 1}, {3, 2}};
    for (const Case& c : cases) {
        Message m;
        m.AddUInt32(c.claimed);
        for (uint32 i = 0; i < c.present; ++i) m.AddString(String("x"));
        Message in(m.GetBuffer());
        auto copy = Make<ChatMessageQueue>(ChatMessageQueueOffset, 2);
        // Must survive each refusal, which shows that the old list is not cleared before the new
        // one has been read whole.
        copy->Append(String("kept"));
        EXPECT_FALSE(ReadUpdate(*copy, ChatMessageQueueOffset, in)) << c.claimed;
        ASSERT_EQ(copy->m_vQueuedChatMessage.size(), 1u);
        EXPECT_EQ(Text(copy->m_vQueuedChatMessage[0]), u"kept");
    }
}

TEST_F(GameClassesFixture, BindingsTravelAsAll255TextsWithoutACount) {
    auto bindings = Make<BindingArray>(BindingArrayOffset);
    // An unset binding costs its two-byte count, so 255 of them make 510 bytes.
    EXPECT_EQ(Payload(*WriteUpdate(*bindings, BindingArrayOffset)).size(), 255u * 2u);
    bindings->m_arrBindings[65] = "Fire";
    bindings->m_arrBindings[254] = "Jump";
    auto m = WriteUpdate(*bindings, BindingArrayOffset);
    const std::vector<uint8> bytes = Payload(*m);
    // 253 unset texts take 506 bytes, and "Fire" and "Jump" take 7 each (count, four letters,
    // terminator), 520 in all.
    EXPECT_EQ(bytes.size(), 253u * 2u + 2u * (2u + 5u));
    auto copy = Make<BindingArray>(BindingArrayOffset, 2);
    auto in = Received(*m);
    ASSERT_TRUE(ReadUpdate(*copy, BindingArrayOffset, *in));
    EXPECT_EQ(Text(copy->m_arrBindings[65]), u"Fire");
    EXPECT_EQ(Text(copy->m_arrBindings[254]), u"Jump");
    // With no index on the wire, a text's position is its key. An unset neighbour shows that
    // nothing shifted.
    EXPECT_EQ(Text(copy->m_arrBindings[64]), u"<null>");
    // One text short: nothing changes.
    Message cut;
    // The last text is "Jump" at 7 bytes, so the cut falls exactly between two texts and the 254
    // that remain are well formed. Only the missing one can cause the refusal.
    cut.AddBytes(bytes.data(), static_cast<uint32>(bytes.size() - 7));
    Message cutIn(cut.GetBuffer());
    auto other = Make<BindingArray>(BindingArrayOffset, 3);
    other->m_arrBindings[0] = "Crouch";
    EXPECT_FALSE(ReadUpdate(*other, BindingArrayOffset, cutIn));
    EXPECT_EQ(Text(other->m_arrBindings[0]), u"Crouch");
    // "Fire" was in the bytes that did arrive, yet it is not stored either.
    EXPECT_EQ(Text(other->m_arrBindings[65]), u"<null>");
}

TEST_F(GameClassesFixture, LoadoutsTravelClientFirstEachWithItsCount) {
    auto info = Make<GameInformation>(GameInformationOffset);
    // Two empty lists are two four-byte counts of zero.
    EXPECT_EQ(Payload(*WriteUpdate(*info, GameInformationOffset)), (std::vector<uint8>(8, 0)));
    info->m_iLoadOutClient = {3, 5};
    auto m = WriteUpdate(*info, GameInformationOffset);
    EXPECT_EQ(Payload(*m), (std::vector<uint8>{2, 0, 0, 0, 3, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0}));
    auto copy = Make<GameInformation>(GameInformationOffset, 2);
    // The message carries an empty host list, and reading it must clear this entry.
    copy->m_iLoadOutHost = {9};
    auto in = Received(*m);
    ASSERT_TRUE(ReadUpdate(*copy, GameInformationOffset, *in));
    EXPECT_EQ(copy->m_iLoadOutClient, (std::vector<int32>{3, 5}));
    EXPECT_TRUE(copy->m_iLoadOutHost.empty());
    // A count beyond the bytes there are, or beyond the bound, is refused.
    for (uint32 claimed : {3u, GameInformation::MaxLoadOutEntries + 1}) {
        Message bad;
        bad.AddUInt32(claimed);
        for (uint32 i = 0; i < 2; ++i) bad.AddInt32(1);
        // This is the host list's count. With 3 claimed, a reader would take it as the third
        // client entry and then find no bytes left for the host's count.
        bad.AddUInt32(0);
        Message badIn(bad.GetBuffer());
        EXPECT_FALSE(ReadUpdate(*copy, GameInformationOffset, badIn)) << claimed;
        // The values are from the good read above. An accepted message would have put ones in
        // their place.
        EXPECT_EQ(copy->m_iLoadOutClient, (std::vector<int32>{3, 5}));
    }
}

}  // namespace
