// The game's online client object in the lobbies of the local test service:
// the lobby list and a lobby joined, a room made, hosted, started and handed
// over, a partner's room joined and taken over, the friends' requests and
// the chat of the lobby's channel. Frames are pumped by the test; verdicts
// are what the manager, the menus' callbacks and the service saw.
#include "ManagerTestSupport.h"
#include "MenuEventsRecorder.h"
#include "service/LocalChat.h"

#include "online/CPingProber.h"
#include "online/ServerQueryResponder.h"
#include "online/KVChat.h"
#include "online/KVNet.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace OnlineTest
{
namespace
{
constexpr uint32_t RoadServer = 1, RoadHall = 10, RoadYard = 11;

TestService::Bytes BlockBytes(const GameDataBlock& Block)
{
	return TestService::Bytes(Block.Bytes, Block.Bytes + KVGAMEDATA_SIZE);
}

class OnlineLobbyTest : public FManagerTest
{
protected:
	void SetUp() override
	{
		FManagerTest::SetUp();
		Service.AddLobbyServer(RoadServer);
		Service.AddLobby(RoadHall, RoadServer, "Hall");
		Service.AddLobby(RoadYard, RoadServer, "Yard");
	}
	// Logged in, the lobby list read and the Hall joined.
	bool EnterHall(FManager& M, const char* Name = "Alice", const char* Password = "secret")
	{
		if (!LogIn(M, KVLOGIN_LOGIN, Name, Password) || !RunUntil(M, [&] { return M.GetLobbyCount() == 2; }))
			return false;
		return M.JoinLobby(RoadHall) && RunUntil(M, [&] { return M.IsInLobby(); });
	}
	std::string ErrorOf(FManager& M)
	{
		uint32_t Category = 0, Code = 0;
		return M.GetLastError(&Category, &Code) ? std::to_string(Category) + " " + std::to_string(Code) : "none";
	}
	FMenuEvents Events;
};

// A browser's status query to the hosted room's query port, answered while
// the manager's frames run.
std::string AskServerBrowserStatus(COnlineServiceManager& M)
{
	const int Browser = ::socket(AF_INET, SOCK_DGRAM, 0);
	sockaddr_in To{};
	To.sin_family = AF_INET;
	To.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	To.sin_port = htons(ServerQueryResponder_QueryPort());
	::sendto(Browser, "s", 1, 0, reinterpret_cast<sockaddr*>(&To), sizeof(To));
	std::string Answer;
	Eventually([&] {
		M.Tick();
		char Buffer[2048];
		const ssize_t Got = ::recv(Browser, Buffer, sizeof(Buffer), MSG_DONTWAIT);
		if (Got > 0)
			Answer.assign(Buffer, static_cast<size_t>(Got));
		return Got > 0;
	});
	::close(Browser);
	return Answer;
}

// The host's road: the lobby list reaches the menus, the lobby is joined
// with this member's address, a room made with a password is joined at
// once, published with the host's address, a partner joins with his, the
// game starts through ready and connected, and leaving hands the room to
// the partner before it is left.
TEST_F(OnlineLobbyTest, AHostMakesARoomStartsTheGameAndHandsTheRoomOver)
{
	FManager M(Host, true);
	Events.InstallOn(M);
	ASSERT_TRUE(EnterHall(M));
	EXPECT_TRUE(Events.Has("Lobby 10 Hall 0"));
	EXPECT_TRUE(Events.Has("Lobby 11 Yard 0"));
	uint32_t Group = 0, ServerId = 0, ValueA = 7;
	char Name[KVROOM_NAME_SIZE] = {};
	ASSERT_TRUE(M.GetCurrentLobby(&Group, &ServerId, &ValueA, Name));
	EXPECT_EQ(Group, RoadHall);
	EXPECT_EQ(ServerId, RoadServer);
	EXPECT_STREQ(Name, "Hall");
	ASSERT_TRUE(RunUntil(M, [&] { return Service.CountLobby(42) == 1; })) << "the member's address";
	EXPECT_FALSE(M.JoinLobby(99)) << "no such lobby listed";

	FOnlineHostFake::FSession Session;
	std::strcpy(Session.Password, "pw");
	ASSERT_TRUE(M.CreateRoom("Mine", "pw", reinterpret_cast<const uint8_t*>(&Session), sizeof(Session)));
	ASSERT_TRUE(RunUntil(M, [&] { return M.GetRoom().RoomId != 0; }));
	const uint32_t Room = M.GetRoom().RoomId;
	// The room's information follows the join's answer and ends with its members.
	ASSERT_TRUE(RunUntil(M, [&] { return Events.Has("Joined Alice " + std::to_string(Room)); }));
	EXPECT_EQ(M.GetRoomOperation(), 0);
	EXPECT_TRUE(M.IsHost());
	EXPECT_EQ(M.GetRelayState(), 6);
	EXPECT_EQ(Service.RoomMembers(Room), std::vector<std::string>{"Alice"});
	ASSERT_EQ(M.GetRoomList().size(), 1u) << "listed under the product's name";
	const GameDataBlock& Published = M.GetRoomList()[0].Data;
	EXPECT_TRUE(Published.HasPassword());
	// Without a public address the room goes out with the first local one
	// (none on a machine with loopback only), which becomes the own address.
	char Own[KVROOM_ADDRESS_SIZE] = {};
	const bool HasAddress = KVNet_GetLocalAddress(Own, nullptr, 1, 0) || KVNet_GetLocalAddress(Own, nullptr, 2, 0);
	char Public[KVROOM_ADDRESS_SIZE] = {};
	uint16_t OwnPort = 1;
	EXPECT_EQ(M.GetPublicAddress(Public, sizeof(Public), &OwnPort), HasAddress);
	EXPECT_STREQ(Public, HasAddress ? Own : "");
	EXPECT_STREQ(Published.HostAddress(), Own);
	EXPECT_STREQ(Published.Ping().Address, Own);
	// The room's ping prober runs on the library's millisecond clock, which
	// the test holds still: a reply from the own address measures exactly 0.
	// Where no ping socket may be opened (or there is no address to ping) the
	// room keeps the no-reply bound and nothing is ever sent.
	if (HasAddress && KVPing_SystemTransport().Open())
	{
		ASSERT_TRUE(RunUntil(M, [&] { return M.GetRoomList()[0].Data.Ping().Sequence == 0 &&
		                                     M.GetRoomList()[0].Data.Ping().SendTime != 0; }));
		EXPECT_EQ(M.GetRoomList()[0].Data.Ping().RoundTrip, 0u);
		EXPECT_EQ(M.GetRoomList()[0].Data.Ping().SendTime, GClockMs.load());
		EXPECT_EQ(M.GetRoomList()[0].Data.Ping().Failures, 0u);
	}
	else
	{
		EXPECT_EQ(Published.Ping().RoundTrip, 1000u);
	}

	M.BecomeHost(true);
	ASSERT_TRUE(RunUntil(M, [&] { return Service.CountLobby(41) == 1 && Service.CountLobby(31) == 1; }));
	EXPECT_EQ(Host.SessionURL, "rudp:/" + std::string(Own) + ":0");
	FOnlineHostFake::FSession Back;
	uint32_t Players = 0;
	ASSERT_TRUE(M.GetCurrentRoom(nullptr, nullptr, &Players, Name, reinterpret_cast<uint8_t*>(&Back), sizeof(Back)));
	EXPECT_STREQ(Back.Address, Own);
	EXPECT_STREQ(Name, "Mine");
	EXPECT_EQ(Players, 1u);

	// The hosted room answers a server browser on its query port, polled by the
	// frame step; an unknown map reads as the unknown option's text.
	ASSERT_TRUE(M.IsServerResponderRunning());
	const std::string Status = AskServerBrowserStatus(M);
	EXPECT_EQ(Status.substr(0, 4), "EYE1");
	for (const char* Part : {"Mine", "n/a", "Coop", "False", "PreGameMenus"})
		EXPECT_NE(Status.find(Part), std::string::npos) << Part;
	EXPECT_STREQ(M.GetLastChatTrace(), "[A.S.E.] ASEQuery_wantplayers");

	// New settings: the password goes to the lobby server apart, and the
	// block every station sees keeps only that the room has one.
	FOnlineHostFake::FSession Changed = Back;
	std::strcpy(Changed.Password, "fresh");
	ASSERT_TRUE(M.UpdateRoomSettings(reinterpret_cast<const uint8_t*>(&Changed), sizeof(Changed)));
	ASSERT_TRUE(RunUntil(M, [&] { return Service.CountLobby(31) == 2; }));
	bool SentPassword = false, SentBlock = false;
	for (const TestService::Item& Field : Service.LastLobbyFields(31))
	{
		SentPassword |= Field.Kind == TestService::Item::Text && Field.Str == "fresh";
		if (Field.Kind != TestService::Item::Block || Field.Bin.size() != KVGAMEDATA_SIZE) continue;
		GameDataBlock Sent;
		std::memcpy(Sent.Bytes, Field.Bin.data(), KVGAMEDATA_SIZE);
		FOnlineHostFake::FSession Published;
		std::memcpy(&Published, Sent.Session(), sizeof(Published));
		SentBlock = true;
		EXPECT_TRUE(Sent.HasPassword());
		EXPECT_STREQ(Published.Password, "") << "no password in the published block";
		EXPECT_STREQ(Published.Address, Own);
	}
	EXPECT_TRUE(SentPassword);
	EXPECT_TRUE(SentBlock);

	Service.PartnerJoinsRoom(Room);
	ASSERT_TRUE(RunUntil(M, [&] { return Events.Has("Joined Partner " + std::to_string(Room)); }));
	EXPECT_STREQ(M.GetRoom().PartnerName, "Partner");
	EXPECT_EQ(M.GetPartnerAddress(), 0x7F000001u);
	EXPECT_EQ(M.GetRoom().Players, 2u);

	EXPECT_FALSE(M.InviteFriend("Partner")) << "the result is always false";
	ASSERT_TRUE(RunUntil(M, [&] { return Service.Count(91) == 1; })) << "the invitation went out";

	ASSERT_TRUE(M.StartGame());
	EXPECT_EQ(M.GetRelayState(), 5);
	ASSERT_TRUE(RunUntil(M, [&] { return Service.CountLobby(34) == 1; })) << "started, then connected";
	EXPECT_EQ(Service.CountLobby(33), 1) << "ready after the start's answer";
	EXPECT_FALSE(M.FinishGame()) << "the room does not report its end";

	ASSERT_TRUE(M.LeaveRoom(Room, false));
	EXPECT_EQ(M.GetRoom().RoomId, 0u);
	EXPECT_FALSE(M.IsHost());
	EXPECT_FALSE(M.IsServerResponderRunning());
	EXPECT_FALSE(ServerQueryResponder_IsStarted());
	ASSERT_TRUE(RunUntil(M, [&] { return Service.RoomMembers(Room) == std::vector<std::string>{"Partner"}; }));
	EXPECT_EQ(Service.RoomMaster(Room), "Partner");
	EXPECT_EQ(ErrorOf(M), "none");
	EXPECT_EQ(Events.HasPrefix("Invitation"), false) << "the partner's echo names another inviter";
}

// A partner's room: only rooms of the product are listed, a wrong password
// is a lobby error, the join takes the room's values, and when the host
// leaves the user becomes the host.
TEST_F(OnlineLobbyTest, APartnersRoomIsJoinedAndTakenOverWhenTheHostLeaves)
{
	FManager M(Host, true);
	Events.InstallOn(M);
	ASSERT_TRUE(EnterHall(M));
	GameDataBlock Block;
	Block.SetHostAddress("10.0.0.9");
	Service.PartnerCreatesRoom(RoadHall, "Else", "", "ANOTHERGAME", BlockBytes(Block));
	const uint32_t Den = Service.PartnerCreatesRoom(RoadHall, "Den", "pw", KVMANAGER_PRODUCT_ID, BlockBytes(Block));
	const std::string D = std::to_string(Den);
	ASSERT_TRUE(RunUntil(M, [&] { return Events.Has("Room " + D + " 1 Den 1 /"); }));
	ASSERT_EQ(M.GetRoomList().size(), 1u);
	EXPECT_EQ(M.GetOpenRoomCount(), 1);
	EXPECT_STREQ(M.GetRoomList()[0].Data.Ping().Address, "10.0.0.9");

	ASSERT_TRUE(M.JoinRoom(Den, "wrong"));
	ASSERT_TRUE(RunUntil(M, [&] { return ErrorOf(M) == "3 31"; }));
	M.ClearLastError();
	EXPECT_EQ(M.GetRoom().RoomId, 0u);

	ASSERT_TRUE(M.JoinRoom(Den, "pw"));
	ASSERT_TRUE(RunUntil(M, [&] { return M.GetRoom().RoomId == Den && Events.Has("Joined Alice " + D); }));
	EXPECT_STREQ(M.GetRoom().HostName, "Partner");
	EXPECT_EQ(M.GetRoom().Players, 2u) << "the listed members are in the room's count already";
	EXPECT_FALSE(M.IsHost());
	EXPECT_EQ(M.GetRelayState(), 6);
	EXPECT_EQ(M.GetOpenRoomCount(), 0) << "the room is full now";
	char HostAddress[KVROOM_ADDRESS_SIZE], Local[KVROOM_ADDRESS_SIZE];
	ASSERT_TRUE(M.GetRoomAddresses(Den, HostAddress, Local));
	EXPECT_STREQ(HostAddress, "127.0.0.1");
	EXPECT_FALSE(M.GetRoomAddresses(Den + 1, HostAddress, Local));

	Service.PartnerLeavesRoom(Den);
	ASSERT_TRUE(RunUntil(M, [&] { return M.IsHost(); }));
	EXPECT_TRUE(Events.Has("Left Partner " + D));
	EXPECT_STREQ(M.GetRoom().HostName, "Alice");
	EXPECT_EQ(M.GetRoom().Players, 1u);
	EXPECT_EQ(M.GetRelayState(), 5) << "the host left";

	ASSERT_TRUE(M.LeaveLobby());
	ASSERT_TRUE(RunUntil(M, [&] { return !M.IsInLobby() && M.GetRoomList().empty(); }));
	EXPECT_FALSE(M.RefreshRoomList()) << "in no lobby";
}

// Two players of the one service meet: one makes a room with a password,
// the other finds it in the lobby's list and joins it, each sees the other
// in the room, and a leave reaches the one who stays.
TEST_F(OnlineLobbyTest, TwoClientsMeetInARoom)
{
	Service.AddAccount("Bob", "hidden");
	FOnlineHostFake BobHost;
	BobHost.Settings = Host.Settings;
	FManager Alice(Host, true);
	FManager Bob(BobHost, true);
	FMenuEvents BobEvents;
	Events.InstallOn(Alice);
	BobEvents.InstallOn(Bob);
	ASSERT_TRUE(EnterHall(Alice));
	ASSERT_TRUE(EnterHall(Bob, "Bob", "hidden"));

	FOnlineHostFake::FSession Session;
	std::strcpy(Session.Password, "pw");
	ASSERT_TRUE(Alice.CreateRoom("Meet", "pw", reinterpret_cast<const uint8_t*>(&Session), sizeof(Session)));
	ASSERT_TRUE(RunUntil(Alice, [&] { return Alice.GetRoom().RoomId != 0; }));
	const uint32_t Room = Alice.GetRoom().RoomId;
	const std::string R = std::to_string(Room);
	ASSERT_TRUE(RunUntil(Bob, [&] { return Bob.GetRoomList().size() == 1; })) << "the new room is announced";
	EXPECT_EQ(Bob.GetRoomList()[0].RoomId, Room);
	EXPECT_TRUE(BobEvents.HasPrefix("Room " + R + " 1 Meet 1 "));

	ASSERT_TRUE(Bob.JoinRoom(Room, "wrong"));
	ASSERT_TRUE(RunUntil(Bob, [&] { return ErrorOf(Bob) == "3 31"; })) << "the password is the room's";
	Bob.ClearLastError();
	ASSERT_TRUE(Bob.JoinRoom(Room, "pw"));
	ASSERT_TRUE(RunUntil(Bob, [&] { return Bob.GetRoom().RoomId == Room && BobEvents.Has("Joined Bob " + R); }));
	ASSERT_TRUE(RunUntil(Alice, [&] { return Events.Has("Joined Bob " + R); }));
	EXPECT_STREQ(Bob.GetRoom().HostName, "Alice");
	EXPECT_STREQ(Alice.GetRoom().PartnerName, "Bob");
	EXPECT_EQ(Alice.GetRoom().Players, 2u);
	EXPECT_EQ(Bob.GetRoom().Players, 2u);
	EXPECT_TRUE(Alice.IsHost());
	EXPECT_FALSE(Bob.IsHost());
	EXPECT_EQ(Service.RoomMembers(Room), (std::vector<std::string>{"Alice", "Bob"}));
	EXPECT_EQ(ErrorOf(Alice), "none");
	EXPECT_EQ(ErrorOf(Bob), "none");

	ASSERT_TRUE(Bob.LeaveRoom(Room, false));
	ASSERT_TRUE(RunUntil(Alice, [&] {
		Bob.Tick();
		return Events.Has("Left Bob " + R);
	}));
	EXPECT_EQ(Alice.GetRoom().Players, 1u);
	EXPECT_TRUE(Alice.IsHost());
	EXPECT_EQ(Service.RoomMembers(Room), std::vector<std::string>{"Alice"});
}

// Friends: the own name is never added, a friend's state reaches the menus
// mapped, pages are answered, and the ignore list follows its requests.
TEST_F(OnlineLobbyTest, FriendsPagesAndTheIgnoreList)
{
	FManager M(Host, true);
	Events.InstallOn(M);
	ASSERT_TRUE(LogIn(M));
	EXPECT_FALSE(M.AddFriend("alice"));
	ASSERT_TRUE(M.AddFriend("Partner"));
	ASSERT_TRUE(RunUntil(M, [&] { return Events.Has("Friend Partner 1 127.0.0.1"); }));
	ASSERT_TRUE(M.RequestFriendList());
	ASSERT_TRUE(M.PagePlayer("Partner", "hi"));
	ASSERT_TRUE(RunUntil(M, [&] { return Events.Has("Page Partner re: hi"); }));

	ASSERT_TRUE(M.AddIgnore("Partner"));
	ASSERT_TRUE(RunUntil(M, [&] { return Events.Has("Ignore Partner"); }));
	EXPECT_TRUE(M.IsIgnored("PARTNER"));
	Events.Lines.clear();
	ASSERT_TRUE(M.RefreshIgnoreList());
	EXPECT_FALSE(M.IsIgnored("Partner")) << "emptied until the service lists it again";
	ASSERT_TRUE(RunUntil(M, [&] { return Events.Has("Ignore Partner"); }));
	EXPECT_TRUE(M.IsIgnored("Partner"));
	ASSERT_TRUE(M.DelIgnore("Partner"));
	ASSERT_TRUE(RunUntil(M, [&] { return !M.IsIgnored("Partner"); }));

	ASSERT_TRUE(M.AddIgnore("Nobody"));
	ASSERT_TRUE(RunUntil(M, [&] { return ErrorOf(M) == "2 13"; }));
	ASSERT_TRUE(M.DelFriend("Partner"));
	M.Logout();
	EXPECT_FALSE(M.AddFriend("Partner")) << "friends are not connected";
}

// The chat: the own player information lets the chat connect, the chat
// server's welcome logs it in, the lobby's channel is joined, texts go to it
// and come from it under the sender's nick, and leaving the lobby leaves it.
TEST_F(OnlineLobbyTest, TheChatJoinsTheLobbysChannelAndCarriesItsTexts)
{
	TestService::LocalChat Chat;
	Discovery.SetAnswer(TestService::LocalDiscovery::ServersText({{"127.0.0.1", Service.RouterPort()}},
	                                                             {{"127.0.0.1", 7000}}, {{"127.0.0.1", Chat.Port()}}));
	FManager M(Host, true);
	Events.InstallOn(M);
	ASSERT_TRUE(EnterHall(M));
	ASSERT_TRUE(RunUntil(M, [&] { return M.GetChatState() == KVCHAT_STATE_THREAD_RUNNING; }));
	M.ConnectChatServer(); // the chat-connect thread's step
	ASSERT_EQ(M.GetChatState(), KVCHAT_STATE_CONNECTED);
	ASSERT_TRUE(RunUntil(M, [&] {
		Chat.Pump();
		return Chat.Lines().size() >= 2;
	}));
	EXPECT_EQ(Chat.Take(), (std::vector<std::string>{"NICK :nickAlice", "USER GLASSHOLLOW3PCCOOP +i 0 :Alice"}));
	EXPECT_EQ(M.GetChatState(), KVCHAT_STATE_LOGIN_SENT);

	Chat.SendLine(":chat.test 001 nickAlice :Welcome");
	ASSERT_TRUE(RunUntil(M, [&] {
		Chat.Pump();
		return M.GetChatState() == KVCHAT_STATE_IN_CHANNEL && Chat.Lines().size() >= 2;
	}));
	EXPECT_EQ(Chat.Take(), (std::vector<std::string>{"MODE nickAlice :+i", "JOIN :#LobbyGrp1.10"}));

	EXPECT_FALSE(M.SendChat(""));
	ASSERT_TRUE(M.SendChat("hello"));
	ASSERT_TRUE(RunUntil(M, [&] {
		Chat.Pump();
		return !Chat.Lines().empty();
	}));
	EXPECT_EQ(Chat.Take()[0].rfind("PRIVMSG #LobbyGrp1.10 :", 0), 0u);

	Chat.SendLine(":bob!b@h PRIVMSG #LobbyGrp1.10 :Admin%255%9%1%0%Arial%hi all");
	ASSERT_TRUE(RunUntil(M, [&] {
		Chat.Pump();
		return Events.Has("Chat bob hi all");
	})) << "the nick the server knows, not the name the sender chose";
	EXPECT_STREQ(M.GetLastChatTrace(), "[chat] bob(Admin) says: hi all");

	ASSERT_TRUE(M.LeaveLobby());
	EXPECT_EQ(M.GetChatState(), KVCHAT_STATE_LOGGED_IN);
	ASSERT_TRUE(RunUntil(M, [&] {
		Chat.Pump();
		return !Chat.Lines().empty();
	}));
	EXPECT_EQ(Chat.Take()[0], "PART #LobbyGrp1.10 :I LEAVE");
}
} // namespace
} // namespace OnlineTest
