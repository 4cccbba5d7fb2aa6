// The game's class block: where its IDs fall, what each class's factory
// makes and which datasets the classes have.
#include "Zanthe/GameNetTestSupport.h"
#include "netbridge/Zanthe/BindingArray.h"
#include "netbridge/Zanthe/ChatMessageQueue.h"
#include "netbridge/Zanthe/GameInformation.h"
#include "netbridge/Zanthe/PlayerInformation.h"
#include "netbridge/Zanthe/PlayerInput.h"
#include "netbridge/Zanthe/SyncEvent.h"
#include "replication/Replica/MethodIDGenerator.h"
#include "replication/Replica/SyncObject.h"

#include <string>

namespace {

using namespace GameNetTest;
using namespace GameNet;

// Makes a std::u16string so that names compare by their characters, not by address.
std::u16string Name(const ROClass& cls) { return cls.GetClassName(); }

TEST_F(GameClassesFixture, TheBlockStartsAtTheNextFreeIDAndLeavesItsFirstThreeUnused) {
    // The fixture has already registered the block. It has to come out first so that it can be
    // placed again behind the filler.
    GameClasses::Unregister();
    // A filler class puts the next free ID at 20.
    const uint32 next = ROClassesTable::GetCount();
    // The filler goes in at 19, so the classes registered so far must not reach past 19.
    ASSERT_LE(next, 20u);
    ROClass filler(u"Filler", nullptr);
    ASSERT_TRUE(ROClassesTable::RegisterAt(filler, 19));
    ASSERT_TRUE(GameClasses::Register());
    // With the block starting at 20 and its first three IDs left empty, the first class falls on
    // 23 and the other five follow without gaps.
    struct Case {
        ClassOffset offset;
        uint32 id;
        const char16_t* name;
    } cases[] = {{SyncEventOffset, 23, u"SyncEvent"},
                 {PlayerInputOffset, 24, u"PlayerInput"},
                 {PlayerInformationOffset, 25, u"PlayerInformation"},
                 {GameInformationOffset, 26, u"GameInformation"},
                 {ChatMessageQueueOffset, 27, u"ChatMessageQueue"},
                 {BindingArrayOffset, 28, u"BindingArray"}};
    for (const Case& c : cases) {
        EXPECT_EQ(GameClasses::ClassID(c.offset), c.id) << c.id;
        // Compares addresses: the table refers to the descriptor itself, not to a copy.
        EXPECT_EQ(ROClassesTable::GetClass(c.id), &GameClasses::Descriptor(c.offset));
        EXPECT_EQ(Name(GameClasses::Descriptor(c.offset)), c.name);
    }
    for (uint32 unused : {20u, 21u, 22u}) EXPECT_EQ(ROClassesTable::GetClass(unused), nullptr);
    // The count is the highest ID in use plus one, 28 + 1, so it includes the three empty places.
    EXPECT_EQ(ROClassesTable::GetCount(), 29u);
    // A second registration while registered changes nothing.
    ASSERT_TRUE(GameClasses::Register());
    EXPECT_EQ(ROClassesTable::GetCount(), 29u);
    // The table refers to the filler object, which is local to this test, so it has to be taken
    // out before the test returns.
    GameClasses::Unregister();
    ROClassesTable::Unregister(filler);
    // The count falls all the way back, so the gaps below the filler and inside the block do not
    // linger.
    EXPECT_EQ(ROClassesTable::GetCount(), next);
    // Restores what SetUp had set up, since TearDown will unregister the block once more.
    ASSERT_TRUE(GameClasses::Register());
}

// SetUp has registered the classes by now, so the ID must already be assigned, and looking the
// method up by name must give the same number.
TEST_F(GameClassesFixture, KickTakesItsMethodIDAtRegistration) {
    const uint16 kick = PlayerInformation::KickID();
    EXPECT_NE(kick, 0);
    EXPECT_EQ(MethodIDGenerator::GetID(u"Kick"), kick);
}

TEST_F(GameClassesFixture, LockStepClassesDescendFromSyncObjectAndTheRestFromTheRoot) {
    // The class ID is asked for at run time, after the fixture has registered the lock-step
    // classes.
    const uint32 syncObject = LockStepClasses::SyncObjectClassID();
    for (ClassOffset offset : {SyncEventOffset, PlayerInputOffset}) {
        const ROClass& cls = GameClasses::Descriptor(offset);
        EXPECT_TRUE(cls.IsAKindOf(syncObject));
        EXPECT_TRUE(cls.IsAKindOf(CoreClasses::RootROClassID));
        // Asks the same question by class ID alone, without the descriptor, and has to agree with
        // the ancestry.
        EXPECT_TRUE(SyncObject::IsSyncObjectClass(cls.GetClassID()));
    }
    for (ClassOffset offset : {PlayerInformationOffset, GameInformationOffset, ChatMessageQueueOffset, BindingArrayOffset}) {
        const ROClass& cls = GameClasses::Descriptor(offset);
        EXPECT_FALSE(cls.IsAKindOf(syncObject));
        EXPECT_TRUE(cls.IsAKindOf(CoreClasses::RootROClassID));
    }
}

TEST_F(GameClassesFixture, DatasetIDsFollowTheDatasetsNames) {
    // PlayerInput: 1 is the lock-step base's, then its own by name.
    const ROClass& input = GameClasses::Descriptor(PlayerInputOffset);
    // Seven in all: the base's one and six of the class's own.
    for (uint8 id = 1; id <= 7; ++id) EXPECT_NE(input.FindDataSet(id), nullptr) << int(id);
    EXPECT_EQ(input.FindDataSet(8), nullptr);
    // Sorted by name, m_misc comes before m_soundEvents and m_soundInput, which gives it 5. Step
    // data follows declaration order instead, where m_misc goes last, so an ID does not tell a
    // dataset's place there.
    EXPECT_EQ(PlayerInput::MiscID, 5);
    EXPECT_EQ(PlayerInput::SoundEventsID, 6);
    // One dataset from the lock-step base and one of its own.
    const ROClass& events = GameClasses::Descriptor(SyncEventOffset);
    EXPECT_NE(events.FindDataSet(2), nullptr);
    EXPECT_EQ(events.FindDataSet(3), nullptr);
    for (ClassOffset offset : {PlayerInformationOffset, GameInformationOffset, ChatMessageQueueOffset, BindingArrayOffset}) {
        // Without the lock-step base, the class's own dataset takes ID 1.
        EXPECT_NE(GameClasses::Descriptor(offset).FindDataSet(1), nullptr);
        EXPECT_EQ(GameClasses::Descriptor(offset).FindDataSet(2), nullptr);
    }
}

TEST_F(GameClassesFixture, FactoriesMakeTheirClassesAndTheBridgeMayInstallItsInputObject) {
    // Made as the base type on purpose: Make casts statically, so only a dynamic_cast from the
    // base shows what the factory really built. The temporary owner lives until the end of the
    // statement, long enough for the comparison.
    EXPECT_NE(dynamic_cast<SyncEvent*>(Make<ReplicatedObject>(SyncEventOffset).get()), nullptr);
    EXPECT_NE(dynamic_cast<PlayerInformation*>(Make<ReplicatedObject>(PlayerInformationOffset).get()), nullptr);
    EXPECT_NE(dynamic_cast<GameInformation*>(Make<ReplicatedObject>(GameInformationOffset).get()), nullptr);
    EXPECT_NE(dynamic_cast<ChatMessageQueue*>(Make<ReplicatedObject>(ChatMessageQueueOffset).get()), nullptr);
    EXPECT_NE(dynamic_cast<BindingArray*>(Make<ReplicatedObject>(BindingArrayOffset).get()), nullptr);

    // Adds nothing to PlayerInput. It exists to be a type that the default factory cannot produce.
    struct Marked : PlayerInput {
        using PlayerInput::PlayerInput;
    };
    // The factory hands over a new object, which the unique_ptr in Make then owns.
    SetPlayerInputFactory([](ROHandle h) -> PlayerInput* { return new Marked(h); });
    EXPECT_NE(dynamic_cast<Marked*>(Make<ReplicatedObject>(PlayerInputOffset).get()), nullptr);
    // The installed factory outlives the objects it makes, so it is reset here. Null brings back
    // plain PlayerInput objects, as the next lines check.
    SetPlayerInputFactory(nullptr);
    auto plain = Make<ReplicatedObject>(PlayerInputOffset);
    EXPECT_EQ(dynamic_cast<Marked*>(plain.get()), nullptr);
    EXPECT_NE(dynamic_cast<PlayerInput*>(plain.get()), nullptr);
    // Every game object goes to every station and is the game's, not the layer's.
    for (ClassOffset offset : {SyncEventOffset, PlayerInputOffset, PlayerInformationOffset, GameInformationOffset,
                               ChatMessageQueueOffset, BindingArrayOffset}) {
        auto object = Make<ReplicatedObject>(offset);
        EXPECT_TRUE(object->DuplicateOnEveryStation());
        EXPECT_FALSE(object->IsSystemObject());
    }
}

}  // namespace
