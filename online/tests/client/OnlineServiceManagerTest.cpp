// The game's online client object against the local test service and the
// local discovery endpoint: the login road (plain, with a new account, with
// an account change), a failed login, a lost connection, an unreachable
// service, cancelling, and the router thread's start and end. The router
// thread's steps are pumped by the test; one case lets a real thread run the
// road and checks that it ends cleanly.
#include "ManagerTestSupport.h"
#include "service/LocalChat.h"

#include "online/COnlineServiceManager.h"
#include "online/KVChat.h"
#include "online/clClientCore.h"
#include "online/clConfigFile.h"

#include <algorithm>
#include <unistd.h>

namespace OnlineTest
{
namespace
{
struct FMotdSeen
{
	int Calls = 0;
	std::string Text;
	std::thread::id Thread;
	static void Record(void* User, const char* A, const char* B)
	{
		auto* Seen = static_cast<FMotdSeen*>(User);
		++Seen->Calls;
		Seen->Text = std::string(A) + "|" + B;
		Seen->Thread = std::this_thread::get_id();
	}
};

class OnlineServiceManagerTest : public FManagerTest
{
};

// The road from discovery to logged in: the configuration comes through the
// proxy, the router and wait module log the user in, the logged-in entry
// asks for the MOTD, friends, lobbies and player info and starts the game's
// network, and the router thread is stopped by the frame step. The MOTD
// reaches the menus from the frame step, on the main thread.
TEST_F(OnlineServiceManagerTest, LogsInThroughDiscoveryRouterAndWaitModule)
{
	FManager Manager(Host, true);
	FMotdSeen Motd;
	Manager.SetMotdCallback(&Motd, &FMotdSeen::Record);
	ASSERT_TRUE(LogIn(Manager));

	ASSERT_EQ(Discovery.Requests().size(), 1u);
	EXPECT_EQ(Discovery.Requests()[0],
	          "GET http://discovery.test.invalid/kvinit.php?dp=GLASSHOLLOW3PCCOOP&user= HTTP/1.1\r\n\r\n");
	EXPECT_EQ(Manager.GetServerCount(KVSERVER_ROUTER), 1u);
	EXPECT_EQ(Manager.GetServerCount(KVSERVER_NAT), 1u);
	EXPECT_TRUE(Manager.IsRouterConnected());
	EXPECT_EQ(Manager.GetRouterThreadControl(), 0);
	EXPECT_EQ(Host.NetworkStarts, 1);
	EXPECT_EQ(LastErrorText(Manager), "none");

	ASSERT_TRUE(RunUntil(Manager, [&] { return Motd.Calls == 1; }));
	EXPECT_EQ(Motd.Text, "Hello|World");
	EXPECT_EQ(Motd.Thread, std::this_thread::get_id());
	EXPECT_GE(Service.Count(78), 1); // the friends login
	EXPECT_GE(Service.Count(19), 1); // the player information
	// The own player information names the chat nick and lets the chat
	// start: the next frame step starts the chat-connect thread.
	ASSERT_TRUE(RunUntil(Manager, [&] { return Manager.GetChatState() == KVCHAT_STATE_THREAD_RUNNING; }));
	EXPECT_TRUE(Manager.IsChatThreadRunning());
	EXPECT_STREQ(Manager.GetChatNick(), "nickAlice");
	char Identity[16] = {};
	ASSERT_TRUE(KVChat_GetIdentity(Identity));
	EXPECT_STREQ(Identity, "Alice");

	// The road's secrets are gone once it has served them.
	EXPECT_TRUE(std::all_of(Manager.CorePassword(), Manager.CorePassword() + KVCORE_PASSWORD_SIZE,
	                        [](char C) { return C == 0; }));

	EXPECT_TRUE(Manager.Logout());
	EXPECT_EQ(Manager.GetLoginState(), KVLOGIN_IDLE);
	EXPECT_FALSE(Manager.IsRouterConnected());
	EXPECT_EQ(Manager.GetServerCount(KVSERVER_ROUTER), 0u);
}

// Failures on the road, a table of cases: each ends logged out with its error
// record, the router connection closed and the router thread stopped, so a
// new login can start.
TEST_F(OnlineServiceManagerTest, AFailedRoadEndsLoggedOutWithItsError)
{
	struct FCase
	{
		const char* Name;
		std::function<void(OnlineServiceManagerTest&)> Arrange;
		const char* Password;
		int32_t Request;
		const char* Error;
	};
	const FCase Cases[] = {
	    {"wrong password", [](OnlineServiceManagerTest&) {}, "wrong", KVLOGIN_LOGIN,
	     "0 2 Localization\\PreGame_PC/AUTHENTICATION/ErrorRouterPasswordNotCorrect"},
	    {"no NAT server",
	     [](OnlineServiceManagerTest& T) {
		     T.Discovery.SetAnswer(TestService::LocalDiscovery::ServersText(
		         {{"127.0.0.1", T.Service.RouterPort()}}, {}, {{"127.0.0.1", 6667}}));
	     },
	     "secret", -1, "0 21001 Localization\\PreGame_PC/AUTHENTICATION/LoginAccountServiceNotAvailable"},
	    {"no router answers",
	     [](OnlineServiceManagerTest& T) {
		     uint16_t Closed = 0;
		     const int Handle = TestService::ListenOnLoopback(&Closed);
		     ::close(Handle); // nothing listens there any more
		     T.Discovery.SetAnswer(
		         TestService::LocalDiscovery::ServersText({{"127.0.0.1", Closed}}, {{"127.0.0.1", 7000}}, {}));
	     },
	     "secret", -1, "0 21001 Localization\\PreGame_PC/AUTHENTICATION/LoginAccountServiceNotAvailable"},
	    {"name taken", [](OnlineServiceManagerTest&) {}, "secret", KVLOGIN_CREATE_ACCOUNT,
	     "1 6 Localization\\PreGame_PC/AUTHENTICATION/ErrorRouterUnknownError"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Discovery.SetAnswer(DefaultAnswer());
		Case.Arrange(*this);
		FManager Manager(Host, true);
		Manager.SetUserName("Alice");
		Manager.SetPassword(Case.Password);
		ASSERT_TRUE(Manager.StartLogin());
		if (Case.Request >= 0)
		{
			ASSERT_TRUE(RunUntil(Manager, [&] { return Manager.GetLoginState() == KVLOGIN_CONNECTED; }));
			ASSERT_TRUE(Manager.RequestLoginState(Case.Request));
		}
		ASSERT_TRUE(RunUntil(Manager, [&] {
			return Manager.GetLoginState() == KVLOGIN_IDLE && !Manager.IsRouterThreadRunning();
		}));
		EXPECT_EQ(LastErrorText(Manager), Case.Error);
		EXPECT_FALSE(Manager.IsRouterConnected());
		EXPECT_EQ(Manager.GetRouterThreadControl(), 0);
		EXPECT_TRUE(Manager.StartLogin()) << "a new attempt can start";
	}
}

// A new account is created, then logged in; an account change sends the new
// password after the wait-module login and reaches logged-in on its success.
TEST_F(OnlineServiceManagerTest, CreatesAnAccountAndChangesOne)
{
	{
		FManager Manager(Host, true);
		Manager.SetUserName("Bob");
		Manager.SetPassword("fresh");
		ASSERT_TRUE(Connect(Manager));
		ASSERT_TRUE(Manager.RequestLoginState(KVLOGIN_CREATE_ACCOUNT));
		ASSERT_TRUE(RunUntil(Manager, [&] { return Manager.GetLoginState() == KVLOGIN_LOGGED_IN; }));
		EXPECT_EQ(Service.LastPassword("Bob"), "fresh");
	}
	FManager Manager(Host, true);
	Manager.SetNewPassword("renewed");
	ASSERT_TRUE(LogIn(Manager, KVLOGIN_LOGIN_AND_CHANGE));
	EXPECT_EQ(Service.Count(98), 1);
	EXPECT_EQ(Service.LastPassword("Alice"), "renewed");
	EXPECT_EQ(LastErrorText(Manager), "none");
}

// A connection lost while logged in drops the user to logged out once, with
// no error record; the next login starts afresh.
TEST_F(OnlineServiceManagerTest, ALostConnectionLogsTheUserOut)
{
	FManager Manager(Host, true);
	ASSERT_TRUE(LogIn(Manager));
	Service.DropAll();
	ASSERT_TRUE(RunUntil(Manager, [&] { return Manager.GetLoginState() == KVLOGIN_IDLE; }));
	EXPECT_FALSE(Manager.IsRouterConnected());
	EXPECT_EQ(LastErrorText(Manager), "none");
	Manager.SetPassword("secret");
	EXPECT_TRUE(Manager.StartLogin());
}

// A cancel while connected takes effect at the menus' next request: the
// road disconnects without an error and ends, so the cancel does not stay
// set and refuse every later login.
TEST_F(OnlineServiceManagerTest, ACancelWhileConnectedEndsTheRoadAndAllowsANewLogin)
{
	FManager Manager(Host, true);
	Manager.SetUserName("Alice");
	Manager.SetPassword("secret");
	ASSERT_TRUE(Connect(Manager));
	Manager.CancelLogin();
	EXPECT_FALSE(Manager.StartLogin()) << "a login is still in progress";
	ASSERT_TRUE(Manager.RequestLoginState(KVLOGIN_LOGIN));
	ASSERT_TRUE(RunUntil(Manager, [&] { return !Manager.IsRouterThreadRunning(); }));
	EXPECT_EQ(Manager.GetLoginState(), KVLOGIN_IDLE);
	EXPECT_EQ(LastErrorText(Manager), "none");
	EXPECT_EQ(Service.Count(102), 0) << "no login was sent";
	EXPECT_FALSE(Manager.IsCancelling());
	EXPECT_TRUE(Manager.StartLogin());
}

// The router thread's end is asked for by a state word; while it has not
// stopped, a new login is refused and nothing changes.
TEST_F(OnlineServiceManagerTest, StartLoginIsRefusedUntilTheOldRouterThreadIsStopped)
{
	FManager Manager(Host, true);
	Discovery.SetAnswer("[Servers]\r\n");
	ASSERT_TRUE(Manager.StartLogin());
	EXPECT_FALSE(Manager.StartLogin()) << "the road is running";
	// A login asked for before the road is connected would be overwritten by
	// the step's next state: it is refused.
	EXPECT_FALSE(Manager.RequestLoginState(KVLOGIN_LOGIN));
	EXPECT_EQ(Manager.GetLoginState(), KVLOGIN_START);
	Manager.PumpRouterThread();
	ASSERT_EQ(Manager.GetRouterThreadControl(), 1);
	EXPECT_EQ(Manager.GetLoginState(), KVLOGIN_IDLE);
	EXPECT_FALSE(Manager.StartLogin());
	EXPECT_EQ(Manager.GetLoginState(), KVLOGIN_IDLE);
	Manager.Tick();
	EXPECT_EQ(Manager.GetRouterThreadControl(), 0);
	EXPECT_TRUE(Manager.StartLogin());
}

// A real router thread runs the road; the main thread only runs frame steps
// and the menus' request. The thread is stopped by a frame step without the
// main thread ever waiting for it, and a manager destroyed mid-road ends its
// thread before it goes.
TEST_F(OnlineServiceManagerTest, TheRouterThreadRunsTheRoadAndEndsCleanly)
{
	{
		FManager Manager(Host);
		Manager.SetUserName("Alice");
		Manager.SetPassword("secret");
		ASSERT_TRUE(Manager.StartLogin());
		ASSERT_TRUE(RunUntil(Manager, [&] { return Manager.GetLoginState() == KVLOGIN_CONNECTED; }, false));
		ASSERT_TRUE(Manager.RequestLoginState(KVLOGIN_LOGIN));
		ASSERT_TRUE(RunUntil(
		    Manager,
		    [&] { return Manager.GetLoginState() == KVLOGIN_LOGGED_IN && !Manager.IsRouterThreadRunning(); },
		    false))
		    << Manager.GetLoginState() << " " << Manager.IsRouterThreadRunning() << " " << LastErrorText(Manager);
	}
	FManager Manager(Host);
	ASSERT_TRUE(Manager.StartLogin());
	ASSERT_TRUE(Manager.IsRouterThreadRunning());
}

// The error texts: category and code pick the section and key; the kick
// code has its own package; an unknown category leaves the text untouched.
TEST_F(OnlineServiceManagerTest, ErrorTextsFollowTheirTables)
{
	FManager Manager(Host, true);
	struct FCase
	{
		uint32_t Category, Code;
		const char* Text;
	};
	const FCase Cases[] = {
	    {0, 100, "Localization\\PreGame_PC/AUTHENTICATION/LoginAccountDBFailed"},
	    {0, 77, "Localization\\PreGame_PC/AUTHENTICATION/ErrorRouterUnknownError"},
	    {1, 1, "Localization\\PreGame_PC/AUTHENTICATION/CreateAccountNameExist"},
	    {2, 57, "Localization\\PreGame_PC/FRIENDSLIST/ErrorFriendsInboxFull"},
	    {2, 1, "Localization\\PreGame_PC/FRIENDSLIST/ErrorFriendsUnknownError"},
	    {3, 44, "Localization\\PreGame_PC/LOBBY/LobbyErrorGroupAlreadyExist"},
	    {3, 3, "Localization\\PreGame_PC/LOBBY/LobbyErrorUnknownLobbyError"},
	    {3, 21003, "Localization\\PreGameMenus/COMMON/SessionKickMsg"},
	    {4, 1, "untouched"},
	};
	for (const FCase& Case : Cases)
	{
		char Text[KVMANAGER_ERROR_TEXT_SIZE] = "untouched";
		Manager.GetErrorText(Case.Category, Case.Code, Text, sizeof(Text));
		EXPECT_STREQ(Text, Case.Text) << Case.Category << " " << Case.Code;
	}
}

// The MOTD language comes from the engine's, without regard to case; the
// request is refused while no router is connected.
TEST_F(OnlineServiceManagerTest, TheMotdIsAskedInTheEnginesLanguage)
{
	FManager Manager(Host, true);
	EXPECT_FALSE(Manager.RequestMotd());
	ASSERT_TRUE(LogIn(Manager));
	Service.SetMessageOfTheDay("Hola", "Mundo");
	Host.Language = "ESP";
	EXPECT_TRUE(Manager.RequestMotd());
	char Text[KVMANAGER_MOTD_SIZE] = {};
	ASSERT_TRUE(RunUntil(Manager, [&] { return Manager.GetMotd(0, Text, sizeof(Text)) && std::string(Text) == "Hola"; }));
}
// The manager makes the flat client core and the chat client of the process,
// and its end takes both away.
TEST_F(OnlineServiceManagerTest, TheManagerOwnsTheGlobalCoreAndTheChatClient)
{
	{
		FManager Manager(Host, true);
		EXPECT_NE(KVClient_GetGlobalCore(), nullptr);
		EXPECT_NE(KVChat_GetClient(), nullptr);
	}
	EXPECT_EQ(KVClient_GetGlobalCore(), nullptr);
	EXPECT_EQ(KVChat_GetClient(), nullptr);
}

// Logout ends the chat: the quit text goes out, the chat is pumped five
// times with a 0.1 s sleep after each, and the link is closed. With nothing
// connected the rounds and sleeps still run.
TEST_F(OnlineServiceManagerTest, LogoutQuitsTheChatAndPumpsItFiveTimes)
{
	TestService::LocalChat Chat;
	FManager Manager(Host, true);
	ASSERT_NE(KVChat_GetClient(), nullptr) << "the manager makes the chat client";
	Host.Sleeps = 0;
	EXPECT_TRUE(Manager.Logout());
	EXPECT_EQ(Host.Sleeps, 5);

	ASSERT_TRUE(KVChat_Connect("127.0.0.1", Chat.Port()));
	ASSERT_TRUE(Eventually([&] {
		Chat.Pump();
		return Chat.HasClient();
	}));
	EXPECT_TRUE(Manager.Logout());
	EXPECT_EQ(Host.Sleeps, 10);
	EXPECT_EQ(Manager.GetChatState(), KVCHAT_STATE_IDLE);
	ASSERT_TRUE(Eventually([&] {
		Chat.Pump();
		return Chat.ClientClosed();
	}));
	EXPECT_EQ(Chat.Lines(), std::vector<std::string>{"QUIT :I QUIT"});
}

// The chat-connect thread tries the chat servers in table order until one
// takes the connection, then leaves the link alone until it is stopped; the
// stop is looked at on later frames, never waited for. With no server
// answering, the chat state says to connect again.
TEST_F(OnlineServiceManagerTest, TheChatConnectThreadConnectsToTheFirstServerThatAnswers)
{
	uint16_t Closed = 0;
	::close(TestService::ListenOnLoopback(&Closed));
	TestService::LocalChat Chat;
	{
		FManager Manager(Host);
		const std::string Config = TestService::LocalDiscovery::ServersText(
		    {{"127.0.0.1", Service.RouterPort()}}, {{"127.0.0.1", 7000}},
		    {{"127.0.0.1", Closed}, {"127.0.0.1", Chat.Port()}});
		ASSERT_TRUE(Manager.LoadServiceConfig(Config.c_str(), static_cast<uint32_t>(Config.size())));
		ASSERT_TRUE(Manager.StartChatThread());
		EXPECT_FALSE(Manager.StartChatThread()) << "one chat-connect thread at a time";
		ASSERT_TRUE(Eventually([&] { return Manager.GetChatState() == KVCHAT_STATE_CONNECTED; }));
		ASSERT_TRUE(Eventually([&] { return Manager.StopChatThread(); }));
		EXPECT_FALSE(Manager.IsChatThreadRunning());
		ASSERT_TRUE(Eventually([&] {
			Chat.Pump();
			return Chat.HasClient();
		}));
		EXPECT_TRUE(KVChat_GetClient()->Connected) << "later steps kept the link";
	}
	FManager Manager(Host, true);
	const std::string Config = TestService::LocalDiscovery::ServersText(
	    {{"127.0.0.1", Service.RouterPort()}}, {{"127.0.0.1", 7000}}, {{"127.0.0.1", Closed}});
	ASSERT_TRUE(Manager.LoadServiceConfig(Config.c_str(), static_cast<uint32_t>(Config.size())));
	Manager.ConnectChatServer();
	EXPECT_EQ(Manager.GetChatState(), KVCHAT_STATE_RECONNECT);
}
} // namespace
} // namespace OnlineTest
