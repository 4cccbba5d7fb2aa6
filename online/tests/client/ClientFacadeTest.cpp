// The facade and its core against the local test service: the login road,
// the lobby list, joining a lobby server, rooms with a partner, the host
// change, game start and leave, the failure rows of the road to a lobby
// server, match results, and the pumps' order and disconnection events.
#include "LobbyTestSupport.h"
#include "ServiceTestSupport.h"

#include "online/clClientCore.h"
#include "online/clGLClient.h"
#include "online/clLobbyService.h"

#include <algorithm>
#include <cstring>

namespace OnlineTest
{
namespace
{
class FTestClient : public clGLClient
{
public:
	FSlotLines Lines;
	std::string WaitAddress;
	uint32_t WaitPort = 0;

	void LoginRouterResult(uint32_t Result, uint32_t) override { Add("Login " + std::to_string(Result)); }
	void JoinWaitModuleResult(uint32_t Result, const char* Address, uint32_t Port, uint32_t) override
	{
		WaitAddress = Address;
		WaitPort = Port;
		Add("Join " + std::to_string(Result));
	}
	void LoginWaitModuleResult(uint32_t Result, uint32_t) override { Add("WaitLogin " + std::to_string(Result)); }
	void RouterDisconnection() override { Add("RouterDisconnection"); }
	void ModifyAccountResult(uint32_t Result, uint32_t) override { Add("Modified " + std::to_string(Result)); }
	void MOTD(uint32_t Result, const char* A, const char* B, uint32_t) override
	{
		Add("Motd " + std::to_string(Result) + " " + A + "|" + B);
	}
	KV_RECORD_LOBBY_SLOTS

	void Add(const std::string& Line) { Lines.Events.push_back(Line); }
	int Count(const std::string& Prefix) const
	{
		return static_cast<int>(std::count_if(Lines.Events.begin(), Lines.Events.end(),
		                                      [&](const std::string& E) { return E.rfind(Prefix, 0) == 0; }));
	}
	bool Has(const std::string& Line) const
	{
		return std::find(Lines.Events.begin(), Lines.Events.end(), Line) != Lines.Events.end();
	}
	using clGLClient::DestroyCore;
};

constexpr uint32_t Server = 1, RefusingServer = 2, UnknownServer = 99, Hall = 10, Yard = 11, Far = 20, Gone = 30;
constexpr uint32_t Budget = 100000;

class ClientFacadeTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		GClockTicks = false;
		KVClock_SetSource(&ManualClock);
		Service.AddAccount("Alice", "secret");
		Service.AddLobbyServer(Server);
		Service.AddRefusingLobbyServer(RefusingServer);
		Service.AddLobby(Hall, Server, "Hall");
		Service.AddLobby(Yard, Server, "Yard");
		Service.AddLobby(Far, RefusingServer, "Far");
		Service.AddLobby(Gone, UnknownServer, "Gone");
	}
	void TearDown() override { KVClock_SetSource(nullptr); }

	void PumpAll()
	{
		Client.ProcessLoginMessages(Budget, Budget);
		Client.ProcessFriendsMessages(Budget, Budget);
		Client.ProcessLobbyMessages(Budget, Budget);
	}

	// Pumps until the condition holds; the bound only ends a broken test.
	bool PumpUntil(const std::function<bool()>& Condition)
	{
		for (int I = 0; I < 20000; ++I)
		{
			PumpAll();
			if (Condition())
				return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		return false;
	}
	bool PumpUntilEvent(const std::string& Line)
	{
		return PumpUntil([&] { return Client.Has(Line); });
	}

	void LogIn()
	{
		ASSERT_TRUE(Client.ConnectRouter("127.0.0.1", Service.RouterPort()));
		ASSERT_TRUE(Client.LoginRouter("Alice", "secret", "1.05", true));
		ASSERT_TRUE(PumpUntilEvent("Login 38"));
		ASSERT_TRUE(Client.JoinWaitModule());
		ASSERT_TRUE(PumpUntilEvent("Join 38"));
		ASSERT_TRUE(Client.ConnectRouter(Client.WaitAddress.c_str(), static_cast<uint16_t>(Client.WaitPort)));
		ASSERT_TRUE(Client.LoginWaitModule("Alice"));
		ASSERT_TRUE(PumpUntilEvent("WaitLogin 38"));
		Client.Lines.Events.clear();
	}

	// Logged in to the lobby system, with the lobby list read.
	void LobbyLogIn()
	{
		LogIn();
		ASSERT_TRUE(Client.LobbyConnect("", 1, 0));
		ASSERT_TRUE(PumpUntil([&] { return Client.Count("LobbyNew") == 4; }));
		EXPECT_EQ(Client.Lines.Events.front(), "LobbyLoginResult 38 0");
		Client.Lines.Events.clear();
	}

	void JoinHall()
	{
		ASSERT_TRUE(Client.LobbyJoin(Hall, Server, "", KVLOBBY_CONTENT_CHILDREN));
		ASSERT_TRUE(PumpUntilEvent("LobbyJoinResult 38 0 '' 10 1"));
		Client.Lines.Events.clear();
	}

	TestService::LocalService Service;
	FTestClient Client;
};

// The password serves the login request and is then gone from the core's
// memory, through the whole road to the wait module and after the logout.
TEST_F(ClientFacadeTest, ThePasswordIsWipedAfterTheLoginRoadAndTheLogout)
{
	const auto Wiped = [&] {
		const char* Stored = Client.GetCore()->GetPassword();
		return std::all_of(Stored, Stored + KVCORE_PASSWORD_SIZE, [](char C) { return C == 0; });
	};
	LogIn();
	EXPECT_TRUE(Wiped());
	EXPECT_EQ(std::string(Client.GetCore()->GetUserName()), "Alice");
	Client.DisconnectRouter();
	EXPECT_TRUE(Wiped());
}

TEST_F(ClientFacadeTest, LobbyListShowsEveryLobbyWithItsServer)
{
	LogIn();
	ASSERT_TRUE(Client.LobbyConnect("", 1, 0));
	ASSERT_TRUE(PumpUntil([&] { return Client.Count("LobbyNew") == 4; }));
	EXPECT_EQ(Client.Lines.Joined(),
	          "LobbyLoginResult 38 0 | "
	          "LobbyNew 0 'Hall' 10 1 0 0 0 '' '' 'Glasshollow 3' none/0 100 0 0 | "
	          "LobbyNew 0 'Yard' 11 1 0 0 0 '' '' 'Glasshollow 3' none/0 100 0 0 | "
	          "LobbyNew 0 'Far' 20 2 0 0 0 '' '' 'Glasshollow 3' none/0 100 0 0 | "
	          "LobbyNew 0 'Gone' 30 99 0 0 0 '' '' 'Glasshollow 3' none/0 100 0 0");
	EXPECT_EQ(Service.LastLobbyFields(21).size(), 1u);
}

TEST_F(ClientFacadeTest, RoomOfAPartnerJoinedHostChangeGameStartAndLeave)
{
	LobbyLogIn();
	JoinHall();
	EXPECT_EQ(Service.CountLobby(3), 1) << "one access request to the router";

	const uint32_t Room = Service.PartnerCreatesRoom(Hall, "Den", "pw");
	const std::string R = std::to_string(Room);
	ASSERT_TRUE(PumpUntil([&] { return Client.Count("RoomNew") == 1; }));
	EXPECT_EQ(Client.Lines.Events.back(), "RoomNew 1 'Den' " + R +
	                                          " 1 0 0 0 'Partner' '' 'Glasshollow 3' '' '' none/0 2 1 0 0 "
	                                          "'127.0.0.1' '' 0");

	ASSERT_TRUE(Client.RoomJoin(Room, Server, "wrong", 0, "1.05", 0x1C0));
	ASSERT_TRUE(PumpUntil([&] { return Client.Count("RoomJoinResult") == 1; }));
	EXPECT_EQ(Client.Lines.Events.back(), "RoomJoinResult 39 31 '' " + R + " 1");

	Client.Lines.Events.clear();
	ASSERT_TRUE(Client.RoomJoin(Room, Server, "pw", 0, "1.05", 0x1C0));
	ASSERT_TRUE(PumpUntil([&] { return Client.Count("MemberGroupJoin") == 2; }));
	EXPECT_EQ(Client.Lines.Joined(), "RoomJoinResult 38 0 '' " + R + " 1 | RoomInfo 1 'Den' " + R +
	                                     " 1 0 0 0 'Partner' '' 'Glasshollow 3' '' '' none/0 2 2 0 0 '127.0.0.1' '' 0 | "
	                                     "MemberGroupJoin 'Partner' 0 [" + R + "] 1 '' '' 0 none/0 0 0 | "
	                                     "MemberGroupJoin 'Alice' 0 [" + R + "] 1 '' '' 0 none/0 0 0");

	Client.Lines.Events.clear();
	Service.PartnerLeavesRoom(Room);
	ASSERT_TRUE(PumpUntil([&] { return Client.Count("MasterChange") == 1; }));
	EXPECT_EQ(Client.Lines.Joined(), "MemberGroupLeave 'Partner' " + R + " 1 | MasterChange " + R +
	                                     " 1 'Alice' '127.0.0.1' ''");
	EXPECT_EQ(Service.RoomMaster(Room), "Alice");

	Client.Lines.Events.clear();
	ASSERT_TRUE(Client.GameStart(Room, Server));
	ASSERT_TRUE(PumpUntil([&] { return Client.Count("GameStarted") == 1; }));
	EXPECT_EQ(Client.Lines.Joined(), "GameStartResult 38 0 " + R + " 1 | GameStarted " + R +
	                                     " 1 <>z0 '127.0.0.1' '' 0");

	Client.Lines.Events.clear();
	ASSERT_TRUE(Client.GroupLeave(Room, Server));
	ASSERT_TRUE(PumpUntil([&] { return Client.Count("GroupRemove") == 1; }));
	EXPECT_EQ(Client.Lines.Joined(), "GroupLeaveResult 38 0 " + R + " 1 | GroupRemove " + R + " 1");
	EXPECT_TRUE(Service.RoomMembers(Room).empty());
}

TEST_F(ClientFacadeTest, CreatedRoomIsPushedAndAPartnerJoinsIt)
{
	LobbyLogIn();
	JoinHall();
	const uint8_t Data[] = {'g', 'd'};
	ASSERT_TRUE(Client.RoomCreate(Hall, Server, "Mine", "", 2, 0, 0, Data, 2, nullptr, 0, "", "", ""));
	ASSERT_TRUE(PumpUntil([&] { return Client.Count("RoomNew") == 1; }));
	ASSERT_EQ(Client.Lines.Events.size(), 2u);
	const std::string Created = Client.Lines.Events[0];
	ASSERT_EQ(Created.rfind("RoomCreateResult 38 0 'Mine' ", 0), 0u) << Created;
	const uint32_t Room = static_cast<uint32_t>(std::stoul(Created.substr(29)));
	const std::string R = std::to_string(Room);
	EXPECT_EQ(Created, "RoomCreateResult 38 0 'Mine' " + R + " 1");
	EXPECT_EQ(Client.Lines.Events[1], "RoomNew 1 'Mine' " + R +
	                                      " 1 0 0 0 'Alice' '' 'Glasshollow 3' '' '' <gd>z2 2 1 0 0 '127.0.0.1' '' 0");

	Client.Lines.Events.clear();
	Service.PartnerJoinsRoom(Room);
	ASSERT_TRUE(PumpUntil([&] { return Client.Count("MemberGroupJoin") == 1; }));
	// The partner's member data is his address, 127.0.0.1 in host order.
	const std::string PartnerData = std::string("<\x01\0\0\x7F>z4", 8);
	EXPECT_EQ(Client.Lines.Joined(), "MemberGroupJoin 'Partner' 0 [" + R + "] 1 '' '' 65535 " + PartnerData + " 1 0");

	// Match results go to the room's server and stay pending after sending.
	EXPECT_FALSE(Client.AddMatchResult("Alice", 0, 1));
	ASSERT_TRUE(Client.CreateMatchResults(5));
	EXPECT_FALSE(Client.CreateMatchResults(6));
	ASSERT_TRUE(Client.AddMatchResult("Alice", 0, 3));
	ASSERT_TRUE(Client.AddMatchResult("Partner", 2, 1));
	Client.Lines.Events.clear();
	ASSERT_TRUE(Client.SendMatchResults(Room, Server));
	ASSERT_TRUE(PumpUntil([&] { return Client.Count("MatchResultsResult") == 1; }));
	EXPECT_EQ(Client.Lines.Events.back(), "MatchResultsResult 38 0 5");
	EXPECT_EQ(Service.LastLobbyFields(30).size(), 4u) << "match id, state and two players";
	EXPECT_TRUE(Client.FreeMatchResults());
	EXPECT_FALSE(Client.FreeMatchResults());
	EXPECT_FALSE(Client.SendMatchResults(Room, Server));

	// The every-server requests reach the joined server.
	ASSERT_TRUE(Client.GetCore()->GetLobbyService().WakeUp());
	ASSERT_TRUE(Client.GetCore()->GetLobbyService().Sleep());
	ASSERT_TRUE(PumpUntil([&] { return Service.CountLobby(5) == 1; }));
	ASSERT_EQ(Service.LastLobbyFields(6).size(), 1u);
	EXPECT_EQ(Service.LastLobbyFields(6)[0].AsDecimal(), 6);
	EXPECT_TRUE(Service.LastLobbyFields(5).empty());
}

TEST_F(ClientFacadeTest, FailuresOnTheRoadToALobbyServerAnswerTheRequest)
{
	const struct
	{
		const char* Name;
		uint32_t Group;
		uint32_t ServerId;
		bool Sent;
		std::string Expected;
	} Cases[] = {
	    {"lobby server refusing TCP", Far, RefusingServer, true, "LobbyJoinResult 39 16 '' 20 2"},
	    {"lobby server the router does not know", Gone, UnknownServer, true, "LobbyJoinResult 39 30 '' 30 99"},
	    {"lobby server never announced", 40, 5, false, "LobbyJoinResult 39 19 '' 40 5"},
	};
	LobbyLogIn();
	for (const auto& Case : Cases)
	{
		Client.Lines.Events.clear();
		EXPECT_EQ(Client.LobbyJoin(Case.Group, Case.ServerId, "", KVLOBBY_CONTENT_CHILDREN), Case.Sent) << Case.Name;
		ASSERT_TRUE(PumpUntil([&] { return Client.Count("LobbyJoinResult") == 1; })) << Case.Name;
		EXPECT_EQ(Client.Lines.Joined(), Case.Expected) << Case.Name;
	}
}

TEST_F(ClientFacadeTest, RefusedLobbyLoginFailsTheWaitingRequest)
{
	Service.SetRefuseLobbyLogin(Server, true);
	LobbyLogIn();
	ASSERT_TRUE(Client.LobbyJoin(Hall, Server, "", KVLOBBY_CONTENT_CHILDREN));
	ASSERT_TRUE(PumpUntil([&] { return Client.Count("LobbyJoinResult") == 1; }));
	EXPECT_EQ(Client.Lines.Joined(), "LobbyJoinResult 39 33 '' 10 1");
	EXPECT_FALSE(Client.GetCore()->GetLobbyService().IsLoggedIn());
}

TEST_F(ClientFacadeTest, OnlyTheLastWaitingRequestOfAFailedServerIsAnswered)
{
	LobbyLogIn();
	ASSERT_TRUE(Client.LobbyJoin(Far, RefusingServer, "", KVLOBBY_CONTENT_CHILDREN));
	ASSERT_TRUE(Client.GroupInfoGet(Far, RefusingServer, KVLOBBY_CONTENT_MEMBERS));
	ASSERT_TRUE(PumpUntil([&] { return Client.Count("GroupInfoGetResult") == 1; }));
	for (int I = 0; I < 5; ++I)
		PumpAll();
	EXPECT_EQ(Client.Lines.Joined(), "GroupInfoGetResult 39 16 20");
	EXPECT_EQ(Service.CountLobby(3), 1);
}

TEST_F(ClientFacadeTest, LobbyPumpLooksAtItsFlagFirstAndADropIsReportedOnce)
{
	uint8_t Data = 0;
	EXPECT_FALSE(Client.LobbyJoin(Hall, Server, "", 0));
	EXPECT_FALSE(Client.LobbyRequest42(&Data, 1));
	EXPECT_FALSE(Client.LobbyConnect("", 1, 0)) << "no router";
	LogIn();
	Service.DropAll();
	// The lobby pump without its flag checks no connection and raises nothing.
	for (int I = 0; I < 50; ++I)
		EXPECT_FALSE(Client.ProcessLobbyMessages(Budget, Budget));
	EXPECT_TRUE(Client.Lines.Events.empty());
	ASSERT_TRUE(PumpUntilEvent("RouterDisconnection"));
	for (int I = 0; I < 20; ++I)
		PumpAll();
	EXPECT_EQ(Client.Lines.Joined(), "RouterDisconnection");
	EXPECT_FALSE(Client.GetCore()->IsRouterConnected());
	EXPECT_EQ(Client.GetCore()->GetRouter(), nullptr);
	EXPECT_FALSE(Client.ProcessLoginMessages(Budget, Budget));
	EXPECT_EQ(Client.AddIgnoreFriend("Bob"), KVCORE_IGNORE_NO_ROUTER);
}

TEST_F(ClientFacadeTest, DropWithAJoinedLobbyServerEndsTheLobbyOnce)
{
	LobbyLogIn();
	JoinHall();
	Service.DropAll();
	ASSERT_TRUE(PumpUntil([&] { return Client.Has("LobbyDisconnection") && Client.Has("RouterDisconnection"); }));
	for (int I = 0; I < 20; ++I)
		PumpAll();
	EXPECT_EQ(Client.Count("RouterDisconnection"), 1);
	EXPECT_EQ(Client.Count("LobbyDisconnection"), 1);
	EXPECT_EQ(Client.Count("LobbyNotice18 1"), 1);
	EXPECT_FALSE(Client.GetCore()->IsLobbyConnected());
	EXPECT_FALSE(Client.ProcessLobbyMessages(Budget, Budget));
	// Nothing reaches the router that is gone.
	EXPECT_FALSE(Client.LobbyJoin(Hall, Server, "", 0));
}

TEST_F(ClientFacadeTest, DispatchBudgetOfZeroTakesOneMessageAPumpInQueueOrder)
{
	LogIn();
	CMsgQueue& Queue = Client.GetCore()->GetRouterQueue();
	auto Queue2 = [&] {
		Queue.Push(LobbyRecord({V::B("b")}, 0, 38)); // 'b' is 98: a modified account
		Queue.Push(LobbyRecord({V::B("\xDE"), {"first", "second"}}, 0, 38));
	};
	Queue2();
	EXPECT_TRUE(Client.ProcessLoginMessages(Budget, 0));
	EXPECT_EQ(Client.Lines.Joined(), "Modified 38");
	EXPECT_TRUE(Client.ProcessLoginMessages(Budget, 0));
	EXPECT_EQ(Client.Lines.Joined(), "Modified 38 | Motd 38 first|second");

	Client.Lines.Events.clear();
	Queue2();
	EXPECT_TRUE(Client.ProcessLoginMessages(Budget, Budget));
	EXPECT_EQ(Client.Lines.Joined(), "Modified 38 | Motd 38 first|second");
	// A record no reader can place does not stop the queue.
	Queue.Push(LobbyRecord({}, 0, 38));
	Queue.Push(LobbyRecord({V::B("b")}, 0, 38));
	Client.Lines.Events.clear();
	EXPECT_TRUE(Client.ProcessLoginMessages(Budget, Budget));
	EXPECT_EQ(Client.Lines.Joined(), "Modified 38");
	EXPECT_EQ(Queue.GetCount(), 0u);
}

TEST_F(ClientFacadeTest, StoredLoginTextsAreCutToTheirFieldsAndTheIgnoreCodesNameWhatIsMissing)
{
	EXPECT_EQ(Client.AddIgnoreFriend("Bob"), KVCORE_IGNORE_NO_ROUTER);
	Client.LoginRouter(std::string(20, 'u').c_str(), std::string(20, 'p').c_str(), std::string(40, 'v').c_str(), true);
	EXPECT_EQ(std::string(Client.GetCore()->GetUserName()), std::string(15, 'u'));
	// The password is not kept once the login request is made.
	EXPECT_EQ(std::string(Client.GetCore()->GetPassword()), "");
	EXPECT_EQ(std::string(Client.GetCore()->GetVersion()), std::string(32, 'v'));
	char Address[200];
	std::fill(std::begin(Address), std::end(Address), '#');
	if (Client.GetLocalIPAddress(Address))
	{
		EXPECT_LT(std::strlen(Address), 129u);
	}
	Client.DestroyCore();
	EXPECT_EQ(Client.AddIgnoreFriend("Bob"), KVCORE_IGNORE_NO_CORE);
	EXPECT_EQ(Client.DelIgnoreFriend("Bob"), KVCORE_IGNORE_NO_CORE);
	EXPECT_FALSE(Client.ProcessLobbyMessages(Budget, Budget));
}
} // namespace
} // namespace OnlineTest
