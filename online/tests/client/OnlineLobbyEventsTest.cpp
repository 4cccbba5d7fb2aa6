// The game's online client object's lobby, room, friends and chat rules,
// driven by raising its callback slots directly as the lobby and friends
// services would: the room list's replay order and open-room count, members
// joining and leaving, host changes, invitations, friend states, system
// pages and the chat's states.
#include "MenuEventsRecorder.h"
#include "OnlineHostFake.h"

#include "online/COnlineServiceManager.h"
#include "online/KVChat.h"

#include <gtest/gtest.h>

#include <cstring>

namespace OnlineTest
{
namespace
{
constexpr uint32_t EventServer = 1;

class OnlineLobbyEventsTest : public ::testing::Test
{
protected:
	void SetUp() override { Events.InstallOn(M); }

	// A room announcement (or update) of the lobby service.
	void Announce(uint32_t Id, uint32_t Players, uint32_t Max, bool Update = false,
	              uint32_t Length = KVGAMEDATA_SIZE, const char* HostName = "Host", int32_t Flags = 0)
	{
		GameDataBlock Block;
		Block.SetHostAddress("10.0.0.1");
		const std::string Name = "R" + std::to_string(Id);
		if (Update)
			M.RoomInfo(1, Name.c_str(), Id, EventServer, Flags, 0, 0, HostName, "", KVMANAGER_PRODUCT_ID, "a", "b",
			           Block.Bytes, Length, Max, Players, 0, 0, "10.0.0.1", "192.168.0.1", 5);
		else
			M.RoomNew(1, Name.c_str(), Id, EventServer, Flags, 0, 0, HostName, "", KVMANAGER_PRODUCT_ID, "a", "b",
			          Block.Bytes, Length, Max, Players, 0, 0, "10.0.0.1", "192.168.0.1", 5);
	}
	// In room Id as its host (made by this user) or as a member.
	void EnterRoom(uint32_t Id, bool AsHost)
	{
		Announce(Id, 1, 2, false, KVGAMEDATA_SIZE, AsHost ? "Alice" : "Host");
		if (AsHost)
			M.RoomCreateResult('&', 0, "", Id, EventServer);
		M.RoomJoinResult('&', 0, "", Id, EventServer);
	}
	void Join(const char* Name, uint32_t Room, uint32_t Joined = 1, const uint8_t* Data = nullptr, uint32_t Length = 0)
	{
		M.MemberGroupJoin(Name, 0, &Room, 1, EventServer, "", "", 0xFFFF, Data, Length, Joined, 0);
	}

	FOnlineHostFake Host;
	COnlineServiceManager M{Host, true};
	FMenuEvents Events;
};

// Open rooms come first, the latest listed first, then the full ones in
// their order; the listing byte is set only while the list is replayed.
TEST_F(OnlineLobbyEventsTest, SettingTheRoomCallbackReplaysOpenRoomsFirst)
{
	Announce(1, 2, 2);
	Announce(2, 1, 2);
	Announce(3, 0, 2);
	Announce(4, 2, 2);
	EXPECT_EQ(M.GetOpenRoomCount(), 2);
	Events.Lines.clear();
	Events.ListingSeen.clear();
	M.SetRoomCallback(&Events, &FMenuEvents::Room);
	EXPECT_EQ(Events.Lines, (std::vector<std::string>{"Room 3 1 R3 0 a/b", "Room 2 1 R2 1 a/b", "Room 1 1 R1 2 a/b",
	                                                  "Room 4 1 R4 2 a/b"}));
	EXPECT_EQ(Events.ListingSeen, std::vector<bool>(4, true));
	EXPECT_FALSE(M.IsListingRooms());
}

// A room announced twice is raised twice and listed once; an announcement
// whose settings block is not the game's size is dropped.
TEST_F(OnlineLobbyEventsTest, AnnouncementsAddARoomOnceAndNeedTheWholeSettingsBlock)
{
	Announce(1, 1, 2);
	Announce(1, 1, 2);
	EXPECT_EQ(Events.Lines.size(), 2u);
	EXPECT_EQ(M.GetRoomList().size(), 1u);
	EXPECT_EQ(M.GetOpenRoomCount(), 1);
	for (uint32_t Length : {KVGAMEDATA_SIZE - 1u, KVGAMEDATA_SIZE + 1u, 0u})
	{
		Announce(2, 1, 2, false, Length);
		Announce(1, 2, 2, true, Length);
	}
	EXPECT_EQ(M.GetRoomList().size(), 1u);
	EXPECT_EQ(M.GetRoomList()[0].Players, 1u);
	EXPECT_EQ(Events.Lines.size(), 2u);
}

// The open-room count follows each listed room's openness through updates,
// members, and removal, also for a count that changes within the open or
// full side.
TEST_F(OnlineLobbyEventsTest, TheOpenRoomCountFollowsWhetherEachRoomHasRoom)
{
	Announce(1, 1, 3);
	EXPECT_EQ(M.GetOpenRoomCount(), 1);
	const struct
	{
		uint32_t Players;
		int32_t Open;
	} Steps[] = {{2, 1}, {0, 1}, {3, 0}, {4, 0}, {1, 1}};
	for (const auto& Step : Steps)
	{
		Announce(1, Step.Players, 3, true);
		EXPECT_EQ(M.GetOpenRoomCount(), Step.Open) << Step.Players << " players";
	}
	Join("Carol", 1);
	Join("Dave", 1);
	EXPECT_EQ(M.GetOpenRoomCount(), 0);
	M.MemberGroupLeave("Dave", 1, EventServer);
	EXPECT_EQ(M.GetOpenRoomCount(), 1);
	M.GroupRemove(1, EventServer);
	EXPECT_EQ(M.GetOpenRoomCount(), 0);
	EXPECT_TRUE(Events.Has("Removed 1 1"));
	EXPECT_TRUE(M.GetRoomList().empty());
}

// The own room's join: the operation says so until the join's answer.
TEST_F(OnlineLobbyEventsTest, TheOwnRoomsJoinIsPendingUntilItsAnswer)
{
	M.RoomCreateResult('&', 0, "Mine", 5, EventServer);
	EXPECT_EQ(M.GetRoomOperation(), KVROOM_OPERATION_JOIN_OWN);
	EXPECT_TRUE(M.IsHost());
	M.RoomJoinResult('9', 11, "", 5, EventServer);
	EXPECT_EQ(M.GetRoomOperation(), 0);
	uint32_t Category = 0, Code = 0;
	ASSERT_TRUE(M.GetLastError(&Category, &Code));
	EXPECT_EQ(Category, 3u);
	EXPECT_EQ(Code, 11u);
	EXPECT_EQ(M.GetRoom().RoomId, 0u);
	M.RoomCreateResult('9', 24, "", 0, 0);
	EXPECT_EQ(M.GetRoomOperation(), 0);
}

// A partner joining a hosted room becomes the partner with his address;
// only one who has just joined adds to the count; an ignored member's leave
// raises nothing and keeps the partner; the partner's leave clears him.
TEST_F(OnlineLobbyEventsTest, MembersOfTheHostedRoom)
{
	M.SetUserName("Alice");
	EnterRoom(7, true);
	ASSERT_EQ(M.GetRoom().RoomId, 7u);
	EXPECT_EQ(M.GetRoom().Players, 1u);
	Join("Alice", 7, 0);
	EXPECT_EQ(M.GetRoom().Players, 1u) << "listed with the room, counted already";
	const uint8_t Address[4] = {9, 0, 0, 10};
	Join("Bob", 7, 1, Address, 4);
	EXPECT_STREQ(M.GetRoom().PartnerName, "Bob");
	EXPECT_EQ(M.GetPartnerAddress(), 0x0A000009u);
	EXPECT_EQ(M.GetRoom().Players, 2u);
	EXPECT_TRUE(Events.Has("Joined Bob 7"));

	M.IgnoreFriend("bob");
	Events.Lines.clear();
	M.MemberGroupLeave("Bob", 7, EventServer);
	EXPECT_TRUE(Events.Lines.empty()) << Events.Lines.front();
	EXPECT_STREQ(M.GetRoom().PartnerName, "Bob");
	EXPECT_EQ(M.GetRoom().Players, 1u);

	M.DelIgnoreFriendResult(0, "BOB");
	EXPECT_FALSE(M.IsIgnored("Bob"));
	Join("Bob", 7, 1, Address, 3);
	M.MemberGroupLeave("Bob", 7, EventServer);
	EXPECT_EQ(M.GetRoom().PartnerName[0], 0);
	EXPECT_EQ(M.GetPartnerAddress(), 0u);
	EXPECT_TRUE(Events.Has("Left Bob 7"));
}

// The host handing over to this user makes it the host; a removed current
// room is left with the relay back in the lobby; flags come with the
// room's configuration.
TEST_F(OnlineLobbyEventsTest, HostChangeFlagsAndRemovalOfTheCurrentRoom)
{
	M.SetUserName("Alice");
	EnterRoom(8, false);
	EXPECT_FALSE(M.IsHost());
	EXPECT_FALSE(M.FinishGame()) << "the room's flags lack the report";
	M.GroupConfigUpdate(8, EventServer, KVROOM_FLAG_REPORTS_FINISH);
	EXPECT_EQ(M.GetRoom().Flags, int32_t(KVROOM_FLAG_REPORTS_FINISH));
	EXPECT_EQ(M.GetRoomList()[0].Flags, int32_t(KVROOM_FLAG_REPORTS_FINISH));

	M.MasterChange(8, EventServer, "Carol", "10.0.0.3", "");
	EXPECT_FALSE(M.IsHost());
	EXPECT_STREQ(M.GetRoomList()[0].HostName, "Carol");
	M.MasterChange(8, EventServer, "alice", "10.0.0.4", "");
	EXPECT_TRUE(M.IsHost());
	EXPECT_STREQ(M.GetRoom().HostName, "Alice");
	EXPECT_STREQ(M.GetRoomList()[0].HostAddress, "10.0.0.4");

	M.GroupRemove(8, EventServer);
	EXPECT_EQ(M.GetRoom().RoomId, 0u);
	EXPECT_FALSE(M.IsHost());
	EXPECT_EQ(M.GetRelayState(), 5);
	EXPECT_TRUE(Events.Has("Removed 8 1"));
}

// Leaving with the membership kept sends nothing to the lobby server and
// still leaves the room here.
TEST_F(OnlineLobbyEventsTest, LeavingAndKeepingTheMembership)
{
	EnterRoom(9, true);
	EXPECT_TRUE(M.LeaveRoom(9, true));
	EXPECT_EQ(M.GetRoom().RoomId, 0u);
	EXPECT_EQ(M.GetRelayState(), 5);
	EnterRoom(9, true);
	EXPECT_FALSE(M.LeaveRoom(9, false)) << "no lobby server to send the leave to";
	EXPECT_EQ(M.GetRoom().RoomId, 0u);
}

// An invitation counts only when it is the game's size, comes from a friend
// the service reported and not ignored, names the sender as the inviter
// and ends every text inside its field.
TEST_F(OnlineLobbyEventsTest, InvitationsAreCheckedBeforeTheMenusSeeThem)
{
	M.UpdateFriend("Bob", 1, "", 0, 0, "");
	M.UpdateFriend("Eve", 1, "", 0, 0, "");
	M.IgnoreFriend("Eve");
	std::vector<uint8_t> Good(KVINVITATION_SIZE + 1, 0);
	std::strcpy(reinterpret_cast<char*>(Good.data()), "Bob");
	std::strcpy(reinterpret_cast<char*>(Good.data() + KVINVITATION_ROOM_NAME_OFFSET), "Den");
	const auto With = [&](uint32_t Offset, uint32_t Size) {
		std::vector<uint8_t> Bad = Good;
		std::memset(Bad.data() + Offset, 'x', Size);
		return Bad;
	};
	const struct
	{
		const char* Name;
		const char* Sender;
		std::vector<uint8_t> Block;
		uint32_t Length;
		bool Raised;
	} Cases[] = {
	    {"a friend's", "Bob", Good, KVINVITATION_SIZE, true},
	    {"one byte short", "Bob", Good, KVINVITATION_SIZE - 1, false},
	    {"one byte long", "Bob", Good, KVINVITATION_SIZE + 1, false},
	    {"a stranger's", "Mallory", Good, KVINVITATION_SIZE, false},
	    {"an ignored friend's", "Eve", Good, KVINVITATION_SIZE, false},
	    {"another inviter", "bob", With(0, 3), KVINVITATION_SIZE, false},
	    {"an endless inviter", "Bob", With(0, KVINVITATION_SENDER_SIZE), KVINVITATION_SIZE, false},
	    {"an endless room name", "Bob", With(KVINVITATION_ROOM_NAME_OFFSET, KVINVITATION_ROOM_NAME_SIZE),
	     KVINVITATION_SIZE, false},
	    {"an endless password", "Bob", With(KVINVITATION_PASSWORD_OFFSET, KVINVITATION_PASSWORD_SIZE),
	     KVINVITATION_SIZE, false},
	    {"an endless host address", "Bob", With(KVINVITATION_DATA_OFFSET + KVGAMEDATA_ADDRESS_OFFSET, 129),
	     KVINVITATION_SIZE, false},
	};
	for (const auto& Case : Cases)
	{
		Events.Lines.clear();
		M.PeerMessage(Case.Sender, Case.Block.data(), Case.Length);
		EXPECT_EQ(Events.HasPrefix("Invitation"), Case.Raised) << Case.Name;
	}
}

TEST_F(OnlineLobbyEventsTest, FriendStatesAreMappedForTheMenus)
{
	M.SetUserName("Alice");
	const struct
	{
		int32_t Status;
		int32_t Shown;
	} Cases[] = {{0, 0}, {1, 1}, {2, 0}, {8, 0}, {9, 2}, {10, 2}, {11, 2}, {12, 0}, {-1, 0}};
	for (const auto& Case : Cases)
	{
		Events.Lines.clear();
		M.UpdateFriend("Bob", Case.Status, "t", 0, 0, "last");
		EXPECT_EQ(Events.Lines, std::vector<std::string>{"Friend Bob " + std::to_string(Case.Shown) + " last"})
		    << Case.Status;
	}
	Events.Lines.clear();
	M.UpdateFriend("ALICE", 1, "", 0, 0, "");
	EXPECT_TRUE(Events.Lines.empty()) << "the user's own state";
	M.AddIgnoreFriendResult(0x80000001u, "Bob");
	uint32_t Category = 0, Code = 0;
	ASSERT_TRUE(M.GetLastError(&Category, &Code));
	EXPECT_EQ(Category, 2u);
	EXPECT_EQ(Code, 13u);
	EXPECT_FALSE(M.IsIgnored("Bob"));
}

// System pages of the four kinds reach the menus from the frame step; other
// kinds are dropped.
TEST_F(OnlineLobbyEventsTest, SystemPagesOfTheirKindsReachTheMenusInTheFrameStep)
{
	for (int32_t Kind : {0, 1, 2, 3, 185, 186})
		M.SystemPage(Kind, ("page " + std::to_string(Kind)).c_str());
	EXPECT_TRUE(Events.Lines.empty()) << "not before the frame step";
	M.Tick();
	EXPECT_EQ(Events.Lines,
	          (std::vector<std::string>{"System page 0", "System page 1", "System page 2", "System page 185"}));
}

// The lobby list: entries carry their players as value A, a lobby announced
// again replaces its entry, the callback replays the list when it is set,
// and a join's answer makes the listed lobby the current one.
TEST_F(OnlineLobbyEventsTest, LobbiesAreListedReplayedAndJoined)
{
	M.LobbyNew(0, "Hall", 10, EventServer, 0, 0, 0, "", "", "", nullptr, 0, 100, 4, 0);
	M.LobbyNew(0, "Yard", 11, EventServer, 0, 0, 0, "", "", "", nullptr, 0, 100, 0, 0);
	M.LobbyNew(0, "Hall", 10, EventServer, 0, 0, 0, "", "", "", nullptr, 0, 100, 5, 0);
	EXPECT_EQ(M.GetLobbyCount(), 2u);
	Events.Lines.clear();
	M.SetLobbyCallback(&Events, &FMenuEvents::Lobby);
	EXPECT_EQ(Events.Lines, (std::vector<std::string>{"Lobby 10 Hall 5", "Lobby 11 Yard 0"}));

	M.LobbyLoginResult('&', 0);
	EXPECT_FALSE(M.IsInLobby());
	M.LobbyJoinResult('&', 0, "", 11, EventServer);
	ASSERT_TRUE(M.IsInLobby());
	uint32_t Group = 0;
	char Name[KVROOM_NAME_SIZE] = {};
	ASSERT_TRUE(M.GetCurrentLobby(&Group, nullptr, nullptr, Name));
	EXPECT_EQ(Group, 11u);
	EXPECT_STREQ(Name, "Yard");
	M.LobbyDisconnection();
	EXPECT_FALSE(M.IsInLobby());
}

// Chat sends: into the lobby's channel from the logged-in state (joining
// it), a text in the channel, never an empty one, never from a room.
TEST_F(OnlineLobbyEventsTest, ChatSendsFollowTheChatState)
{
	M.LobbyNew(0, "Hall", 10, EventServer, 0, 0, 0, "", "", "", nullptr, 0, 100, 0, 0);
	M.LobbyLoginResult('&', 0);
	EXPECT_FALSE(M.SendChat("x")) << "the chat is not logged in";
	M.OnChatLogin();
	EXPECT_EQ(M.GetChatState(), KVCHAT_STATE_LOGGED_IN);
	EXPECT_STREQ(M.GetLastChatTrace(), "Chat server logging successfull");
	EXPECT_FALSE(M.SendChat("x")) << "in no lobby";
	M.LobbyJoinResult('&', 0, "", 10, EventServer);
	EXPECT_EQ(M.GetChatState(), KVCHAT_STATE_IN_CHANNEL) << "joining the lobby joins its channel";
	EXPECT_FALSE(M.SendChat(""));
	EXPECT_TRUE(M.SendChat("hello"));

	M.GameStarted(10, EventServer, nullptr, 0, "", "", 0);
	EXPECT_EQ(M.GetChatState(), KVCHAT_STATE_LOGGED_IN) << "the game leaves the channel";
	EnterRoom(3, false);
	EXPECT_FALSE(M.SendChat("x")) << "from a room";
}

TEST_F(OnlineLobbyEventsTest, RequestsWithoutTheirConnectionSendNothing)
{
	EXPECT_FALSE(M.JoinLobby(10));
	EXPECT_FALSE(M.RefreshRoomList());
	EXPECT_FALSE(M.RequestLobbyInfo());
	EXPECT_FALSE(M.CreateRoom("Mine", "", nullptr, 0));
	EXPECT_FALSE(M.JoinRoom(1, ""));
	EXPECT_FALSE(M.StartGame());
	EXPECT_FALSE(M.KickPlayer("Bob"));
	EXPECT_FALSE(M.UpdateRoomSettings(nullptr, 0));
	EXPECT_FALSE(M.RequestFriendList());
	EXPECT_FALSE(M.AddIgnore("Bob"));
	EXPECT_FALSE(M.PagePlayer("Bob", "hi"));
	EXPECT_FALSE(M.InviteFriend("Bob"));
	char Address[KVROOM_ADDRESS_SIZE] = {};
	EXPECT_FALSE(M.GetPublicAddress(Address, sizeof(Address), nullptr));
	EXPECT_FALSE(M.GetCurrentRoom(nullptr, nullptr, nullptr, nullptr, nullptr, 0));
}
} // namespace
} // namespace OnlineTest
