// The players' objects between two stations of this process: a player's
// information reaching the other station tells its bridge the player came,
// its removal that the player left; an update of a player's bindings tells
// the other station's bridge once per update, and chat travels whole; and
// each station reads its partner's record, chat and bindings.
#include "Bridge/BridgeTestSupport.h"
#include "netbridge/Bridge/SessionPlayers.h"
#include "netbridge/Zanthe/BindingArray.h"
#include "netbridge/Zanthe/ChatMessageQueue.h"
#include "netbridge/Zanthe/GameClasses.h"
#include "netbridge/Zanthe/GameNetListener.h"
#include "netbridge/Zanthe/PlayerInformation.h"
#include "replication/Replica/ROCallContext.h"
#include "replication/Replica/SyncSimModule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Replication;
using namespace ReplicationTest;
using namespace GameNet;

// Every callback becomes one short text line, so a test can compare the whole list at once and so
// check order and repeats as well as content. The listener is installed without naming a station,
// so events from both stations land in this one list.
struct Heard : GameNetListener {
    void OnPlayerInformationAdded(PlayerInformation& o) override { events.push_back("added " + Name(o)); }
    void OnPlayerInformationRemoved(PlayerInformation& o) override { events.push_back("removed " + Name(o)); }
    void OnBindingArrayUpdated(BindingArray& o) override {
        // Index 65 is the binding the tests set. Only the text's length is noted, so "Fire" is
        // heard as "bindings 4".
        events.push_back("bindings " + std::to_string(o.m_arrBindings[65].GetLength()));
    }
    void OnLocalPlayerKicked() override { events.push_back("kicked"); }
    static std::string Name(const PlayerInformation& o) {
        std::string out;
        // Each UTF-16 unit is narrowed to one char, which keeps plain ASCII names such as "Ann"
        // intact and is not meant for other text.
        for (const char16_t* c = o.m_repData.m_szName.Text(); *c; ++c) out += static_cast<char>(*c);
        return out;
    }
    std::vector<std::string> events;
};

class PlayerObjectsOnTwoStations : public ::testing::Test {
protected:
    TwoStationRig rig;
    Heard heard;
    // The classes are registered before the stations join, so objects can be created as soon as a
    // test body starts. A failed ASSERT here skips the test body, but GoogleTest still runs
    // TearDown.
    void SetUp() override {
        ASSERT_TRUE(rig.connected);
        LockStepClasses::Register();
        ASSERT_TRUE(GameClasses::Register());
        SetGameNetListener(&heard);
        BridgeTest::AddParticipatingStations(rig);
    }
    // The listener goes first, so nothing that clearing the stores sets off is noted in heard. The
    // stores are emptied while the classes are still registered, and the classes then go in the
    // reverse of the order they came in.
    void TearDown() override {
        SetGameNetListener(nullptr);
        TwoStationRig::Clear(rig.storeA);
        TwoStationRig::Clear(rig.storeB);
        GameClasses::Unregister();
        LockStepClasses::Unregister();
    }
    // Creates an object mastered on station A and publishes it with its default values; a test
    // that needs other values to travel at publication creates the object itself. The cast is
    // unchecked, so T must be the class that classID names. If publishing fails, the main
    // reference is released here and the caller gets null, with nothing left to clean up.
    template <typename T>
    T* Publish(uint32 classID) {
        auto* object = static_cast<T*>(ReplicatedObject::CreateImpl(classID, 0, rig.storeA));
        if (!object) return nullptr;
        if (!object->Publish(rig.storeA)) {
            object->ReleaseMainReference();
            return nullptr;
        }
        return object;
    }
    // Looks in either store and returns the untyped object. Contains is asked first, so an absent
    // handle gives null without a call to Find.
    static ReplicatedObject* FindOn(ObjectStore& store, ROHandle handle) {
        return store.Contains(handle) ? store.Find(handle) : nullptr;
    }
    // Null until the replica has arrived and null again once it is removed, which is why the tests
    // poll it inside RunUntil. The cast is unchecked: T must match the class the handle was
    // created with.
    template <typename T>
    T* OnB(ROHandle handle) {
        return rig.storeB.Contains(handle) ? static_cast<T*>(rig.storeB.Find(handle)) : nullptr;
    }
};

TEST_F(PlayerObjectsOnTwoStations, APlayerArrivingAndLeavingIsHeardOnTheOtherStation) {
    // Created by hand and not through the Publish helper, because the name and the host flag must
    // be set before publication for the other station to hear "added Ann".
    auto* player = static_cast<PlayerInformation*>(ReplicatedObject::CreateImpl(PlayerInformation::GetClassID(), 0, rig.storeA));
    ASSERT_NE(player, nullptr);
    player->m_repData.m_szName = "Ann";
    player->m_repData.m_bHost = true;
    heard.events.clear();
    // Published, it goes to every station with what it holds then.
    ASSERT_TRUE(player->Publish(rig.storeA));
    ASSERT_TRUE(rig.RunUntil([&] { return OnB<PlayerInformation>(player->GetHandle()) != nullptr; }, 1000));
    auto* replica = OnB<PlayerInformation>(player->GetHandle());
    EXPECT_TRUE(replica->m_repData.m_bHost);
    // The test never sets the ping, so -1 is the object's own default seen on the replica.
    EXPECT_EQ(replica->m_repData.m_iPing, -1);
    // A change the master sends reaches the replica.
    player->m_repData.m_bReady = true;
    EXPECT_EQ(rig.a.UpdateDataSet(*player, PlayerInformation::RepDataID), 1u);
    ASSERT_TRUE(rig.RunUntil([&] { return replica->m_repData.m_bReady; }, 1000));
    // The handle is copied before the deletion, since the wait below still needs it when player
    // may no longer be used.
    const ROHandle handle = player->GetHandle();
    ASSERT_TRUE(rig.a.DeleteObject(*player));
    ASSERT_TRUE(rig.RunUntil([&] { return OnB<PlayerInformation>(handle) == nullptr; }, 1000));
    // Exactly two lines: the ready change adds none, and neither does station A's own publishing
    // and deleting.
    EXPECT_EQ(heard.events, (std::vector<std::string>{"added Ann", "removed Ann"}));
}

TEST_F(PlayerObjectsOnTwoStations, EachBindingsUpdateIsHeardOnceAndChatArrivesWhole) {
    auto* bindings = Publish<BindingArray>(BindingArray::GetClassID());
    auto* chat = Publish<ChatMessageQueue>(ChatMessageQueue::GetClassID());
    ASSERT_TRUE(bindings && chat);
    rig.a.DuplicateOnEveryStation(*bindings);
    rig.a.DuplicateOnEveryStation(*chat);
    ASSERT_TRUE(rig.RunUntil([&] { return OnB<BindingArray>(bindings->GetHandle()) && OnB<ChatMessageQueue>(chat->GetHandle()); }, 1000));
    // Drops whatever the replicas' arrival may have noted, so that the list below holds the update
    // alone.
    heard.events.clear();
    bindings->m_arrBindings[65] = "Fire";
    rig.a.UpdateDataSet(*bindings, BindingArray::RepDataID);
    ASSERT_TRUE(rig.RunUntil([&] { return !heard.events.empty(); }, 1000));
    // The wait above ends at the first event. Running on gives a second one time to show up,
    // without which the check for a single line would prove little.
    rig.Run(100);
    EXPECT_EQ(heard.events, (std::vector<std::string>{"bindings 4"}));

    chat->Append(String("hello"));
    chat->Append(String("there"));
    // One update carries both messages, since both were appended before it.
    rig.a.UpdateDataSet(*chat, ChatMessageQueue::RepDataID);
    auto* copy = OnB<ChatMessageQueue>(chat->GetHandle());
    ASSERT_TRUE(rig.RunUntil([&] { return copy->m_vQueuedChatMessage.size() == 2; }, 1000));
    EXPECT_EQ(std::u16string(copy->m_vQueuedChatMessage.front().Text()), u"hello");
}

}  // namespace

namespace {

TEST_F(PlayerObjectsOnTwoStations, EachStationReadsItsPartnersRecordChatAndBindings) {
    SessionPlayers host(rig.a), client(rig.b);
    ASSERT_TRUE(host.CreateLocalObjects());
    ASSERT_TRUE(client.CreateLocalObjects());
    host.GetLocalPlayer()->m_repData.m_szName = "Host";
    host.GetLocalPlayer()->m_repData.m_bReady = true;
    client.GetLocalPlayer()->m_repData.m_szName = "Client";
    // Before publishing nobody sees a partner.
    FNetPlayerInfo info;
    // Both stations already have their local objects here, yet the count is 0: even a station's
    // own player does not count until it is published.
    EXPECT_FALSE(client.GetRemotePlayerInfo(info));
    EXPECT_EQ(client.CountPlayers(), 0u);
    host.PublishLocalObjects();
    client.PublishLocalObjects();
    // Each station counts its own player and its partner's, hence 2 on both sides.
    ASSERT_TRUE(rig.RunUntil([&] { return host.CountPlayers() == 2 && client.CountPlayers() == 2; }, 2000));
    rig.Run(50);
    ASSERT_TRUE(client.GetRemotePlayerInfo(info));
    EXPECT_EQ(std::u16string(info.Name), u"Host");
    // The argument picks whose flag is read: true gives the host's, set above, and false the
    // client's, which was never set.
    EXPECT_TRUE(client.IsPlayerReady(true));
    EXPECT_FALSE(client.IsPlayerReady(false));
    std::vector<FNetPlayerInfo> list;
    host.GetPlayerList(list);
    EXPECT_EQ(list.size(), 2u);

    // Two messages from the client: one pop on the host gives the second, and both are gone.
    EXPECT_FALSE(client.SendChatMessage(u"", 2));
    EXPECT_TRUE(client.SendChatMessage(u"hello", 2));
    EXPECT_TRUE(client.SendChatMessage(u"there", 2));
    ASSERT_TRUE(rig.RunUntil([&] { return host.HasRemoteChatMessage(); }, 1000));
    // The wait above can end when only "hello" has arrived. This run lets "there" follow, so that
    // the single pop finds both.
    rig.Run(50);
    EXPECT_EQ(host.PopQueuedChatMessage(), u"there");
    EXPECT_FALSE(host.HasRemoteChatMessage());
    // Alone in a session, a message is dropped.
    EXPECT_FALSE(host.SendChatMessage(u"anyone?", 1));
    // The refused message was not left in the local queue either, so it cannot go out later.
    EXPECT_TRUE(host.GetLocalChat()->m_vQueuedChatMessage.empty());

    client.SetLocalBinding(65, u"Fire");
    client.SetLocalBinding(300, u"ignored");
    EXPECT_TRUE(client.Publish(*client.GetLocalBindings()));
    std::u16string texts[SessionPlayers::BindingCount];
    // The bindings were already published empty, so reading them can succeed before the change
    // arrives; the wait therefore also asks for the new text.
    ASSERT_TRUE(rig.RunUntil([&] { return host.GetRemoteBindings(texts) && texts[65] == u"Fire"; }, 1000));
    // The neighbouring index stays empty, which shows the text landed at 65 and not one place off.
    EXPECT_EQ(texts[64], u"");
    // A replica is not this station's to publish.
    EXPECT_FALSE(host.Publish(*FindOn(rig.storeA, client.GetLocalBindings()->GetHandle())));
}

// The host's kick is a call on the kicked player's information, which only
// its own station masters: it runs there once and is heard as a kick.
TEST_F(PlayerObjectsOnTwoStations, AKickCallRunsWhereThePlayerIsMasteredAndIsHeardAsAKick) {
    auto* player = static_cast<PlayerInformation*>(ReplicatedObject::CreateImpl(PlayerInformation::GetClassID(), 0, rig.storeA));
    ASSERT_NE(player, nullptr);
    player->m_repData.m_szName = "Ann";
    ASSERT_TRUE(player->Publish(rig.storeA));
    ASSERT_TRUE(rig.RunUntil([&] { return OnB<PlayerInformation>(player->GetHandle()) != nullptr; }, 1000));
    heard.events.clear();
    // The call is made from station B, which holds only a replica, on an object mastered on
    // station A.
    auto* call = new RMCContext(rig.b, player->GetHandle(), PlayerInformation::KickID());
    // The flags and InitCall come before Call, since they settle where the call goes and what it
    // carries.
    call->SetROFlags(ROCallContext::ToMaster);
    ASSERT_NE(call->InitCall(), nullptr);
    ASSERT_TRUE(call->Call());
    // Call returning true does not mean the kick has run; the stations must be run until the call
    // is complete before its state says anything.
    ASSERT_TRUE(rig.RunUntil([&] { return call->IsComplete(); }, 1000));
    EXPECT_EQ(call->GetState(), CallContext::CallSuccess);
    // The state is read before this release, and call is not touched after it.
    call->Release();
    // Both stations report to the same list, so a kick that also ran on the replica would show as
    // a second line.
    EXPECT_EQ(heard.events, (std::vector<std::string>{"kicked"})) << "once, where the player is mastered";
    ASSERT_TRUE(rig.a.DeleteObject(*player));
}

}  // namespace
