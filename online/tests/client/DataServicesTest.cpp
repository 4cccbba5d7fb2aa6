// The facade's data services against the local test service: the service
// login through the router and the proxy with its wait module, persistent
// data, ladder queries and remote algorithms, each request and reply in a
// table of cases, and the failure rows (a service not offered, a refused
// proxy, a proxy that goes away).
#include "ServiceTestSupport.h"

#include "online/CLadderResults.h"
#include "online/clClientCore.h"
#include "online/clDataServices.h"
#include "online/clGLClient.h"
#include "online/clProxySessionManager.h"

#include <algorithm>
#include <cstring>

namespace OnlineTest
{
namespace
{
constexpr uint32_t Budget = 100000;

class FDataClient : public clGLClient
{
public:
	std::vector<std::string> Events;
	void Add(const std::string& Line) { Events.push_back(Line); }
	static std::string N(uint32_t V) { return std::to_string(V); }

	void LoginRouterResult(uint32_t Result, uint32_t) override { Add("Login " + N(Result)); }
	void JoinWaitModuleResult(uint32_t Result, const char* Address, uint32_t Port, uint32_t) override
	{
		WaitAddress = Address;
		WaitPort = Port;
		Add("Join " + N(Result));
	}
	void LoginWaitModuleResult(uint32_t Result, uint32_t) override { Add("WaitLogin " + N(Result)); }
	void PersistentLoginResult(uint32_t Result, uint32_t Error) override
	{
		Add("PersistentLogin " + N(Result) + " " + N(Error));
	}
	void PersistentDisconnection() override { Add("PersistentDisconnection"); }
	void PersistentGetResult(uint32_t Result, uint32_t Error, uint32_t Id, const uint8_t* Data, uint32_t Length) override
	{
		Add("Get " + N(Result) + " " + N(Error) + " " + N(Id) + " " +
		    (Data ? std::string(reinterpret_cast<const char*>(Data), Length) : std::string("-")));
	}
	void PersistentSetResult(uint32_t Result, uint32_t Error, uint32_t Id) override
	{
		Add("Set " + N(Result) + " " + N(Error) + " " + N(Id));
	}
	void LadderQueryResult(uint32_t Result, uint32_t Error, uint32_t Id) override
	{
		Add("Ladder " + N(Result) + " " + N(Error) + " " + N(Id));
	}
	bool Has(const std::string& Line) const { return std::find(Events.begin(), Events.end(), Line) != Events.end(); }

	std::string WaitAddress;
	uint32_t WaitPort = 0;
};

struct FRemoteAnswers
{
	std::vector<std::string> Lines;
	static void Record(void* User, uint32_t CallId, uint32_t Code, const KVRemoteValue* Values, uint32_t Count)
	{
		std::string Line = std::to_string(CallId) + " " + std::to_string(Code);
		for (uint32_t I = 0; I < Count; ++I)
			Line += " " + std::to_string(Values[I].Kind) + ":" + std::to_string(Values[I].Value);
		static_cast<FRemoteAnswers*>(User)->Lines.push_back(Line);
	}
};

class DataServicesTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		GClockTicks = false;
		KVClock_SetSource(&ManualClock);
		Service.AddAccount("Alice", "secret");
	}
	void TearDown() override { KVClock_SetSource(nullptr); }

	void PumpAll()
	{
		Client.ProcessLoginMessages(Budget, Budget);
		Client.ProcessPersistentMessages(Budget, Budget);
		Client.ProcessLadderQueryMessages(Budget, Budget);
		Client.ProcessRemoteAlgorithmMessages(Budget, Budget);
	}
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
		Client.Events.clear();
	}
	void PersistentLogIn()
	{
		LogIn();
		ASSERT_TRUE(Client.PersistentConnect());
		ASSERT_TRUE(PumpUntilEvent("PersistentLogin 38 0"));
	}
	clDataServices& Data() { return Client.GetCore()->GetDataServices(); }

	TestService::LocalService Service;
	FDataClient Client;
};

TEST_F(DataServicesTest, PersistentDataLogsInThroughTheRouterAndTheProxysWaitModule)
{
	LogIn();
	EXPECT_EQ(Client.PersistentGetPrivate("save", 1, 2), 0u) << "no session open yet";
	ASSERT_TRUE(Client.PersistentConnect());
	ASSERT_TRUE(PumpUntilEvent("PersistentLogin 38 0"));
	// The service login, the permission for the proxy, and the acknowledgement of its login.
	const TestService::Body Login = Service.LastData(1);
	ASSERT_EQ(Login.size(), 3u);
	EXPECT_EQ(Login[0].Str, "persistantdata");
	EXPECT_EQ(Login[1].Str, "0");
	EXPECT_EQ(Login[2].Str, "0");
	EXPECT_EQ(Service.CountData(2), 1);
	ASSERT_TRUE(PumpUntil([&] { return !Service.ProxyAcks().empty(); }));
	EXPECT_EQ(Service.ProxyAcks(), std::vector<std::string>{"3 " + std::to_string(TestService::LocalService::ProxyId())});
	EXPECT_TRUE(Data().AnySessionOpen());
	// A second connect finds the session and sends nothing.
	ASSERT_TRUE(Client.PersistentConnect());
	PumpAll();
	EXPECT_EQ(Service.CountData(1), 1);
}

TEST_F(DataServicesTest, PersistentRequestsAndTheirRepliesReachTheirCallbacks)
{
	PersistentLogIn();
	const uint8_t Blob[] = {'s', 'a', 'v', 'e', 'd'};
	struct Case
	{
		const char* Name;
		std::function<uint32_t()> Request;
		uint16_t SubType;
		std::vector<std::string> Items; // what the proxy saw
		std::string Answer;             // the callback, %u the request handle
	} Cases[] = {
	    {"write private", [&] { return Client.PersistentSetPrivate("slot", 1, 2, Blob, sizeof(Blob)); }, 0x0402,
	     {"slot", "1", "Alice", "2", "PRIVATE"}, "Set 38 0 %u"},
	    {"read private", [&] { return Client.PersistentGetPrivate("slot", 1, 2); }, 0x0401,
	     {"slot", "1", "Alice", "2", "PRIVATE"}, "Get 38 0 %u saved"},
	    {"read missing", [&] { return Client.PersistentGetPrivate("none", 1, 2); }, 0x0401,
	     {"none", "1", "Alice", "2", "PRIVATE"}, "Get 39 44 %u -"},
	    {"write public", [&] { return Client.PersistentSetPublic("card", 0, 0, Blob, 4); }, 0x0402,
	     {"card", "0", "Alice", "0", "PUBLIC"}, "Set 38 0 %u"},
	    {"read own public", [&] { return Client.PersistentGetPublic("card", 0, 0, nullptr); }, 0x0401,
	     {"card", "0", "Alice", "0", "PUBLIC"}, "Get 38 0 %u save"},
	    {"read another's public", [&] { return Client.PersistentGetPublic("card", 0, 0, "Bob"); }, 0x0401,
	     {"card", "0", "Bob", "0", "PUBLIC"}, "Get 39 44 %u -"},
	};
	for (Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		const int Before = Service.CountData(C.SubType);
		const uint32_t Handle = C.Request();
		ASSERT_NE(Handle, 0u);
		char Expected[64];
		std::snprintf(Expected, sizeof(Expected), C.Answer.c_str(), Handle);
		ASSERT_TRUE(PumpUntilEvent(Expected));
		EXPECT_EQ(Service.CountData(C.SubType), Before + 1);
		const TestService::Body Seen = Service.LastData(C.SubType);
		ASSERT_GE(Seen.size(), C.Items.size());
		for (size_t I = 0; I < C.Items.size(); ++I)
			EXPECT_EQ(Seen[I].Str, C.Items[I]) << I;
	}
	EXPECT_EQ(Service.StoredData("PRIVATE/Alice/slot/1/2"), "saved");
	EXPECT_EQ(Service.StoredData("PUBLIC/Alice/card/0/0"), "save");
}

TEST_F(DataServicesTest, LadderQueriesAreQueuedUntilTheLoginThenAnsweredAsResultSets)
{
	LogIn();
	ASSERT_TRUE(Client.LadderQueryConnect("season", 4, 5));
	EXPECT_EQ(Data().GetLadderState(), uint32_t(KVDATA_LADDER_LOGGED_OUT));
	ASSERT_TRUE(Client.LadderSetTop(0, 3));
	const uint32_t Top = Client.LadderQuerySend();
	EXPECT_EQ(Top, 1u);
	EXPECT_EQ(Data().GetLadderState(), uint32_t(KVDATA_LADDER_LOGGING_IN));
	EXPECT_EQ(Data().GetQueuedLadderCount(), 1u);
	const char* Names[] = {"P07", "P02"};
	ASSERT_TRUE(Client.LadderSetNamesAlternate(Names, 2));
	const uint32_t Named = Client.LadderQuerySend();
	EXPECT_EQ(Named, 2u);
	ASSERT_TRUE(PumpUntil([&] { return Client.Has("Ladder 38 0 1") && Client.Has("Ladder 38 0 2"); }));
	EXPECT_EQ(Data().GetLadderState(), uint32_t(KVDATA_LADDER_LOGGED_IN));

	uint32_t Rows = 0, Number = 0;
	ASSERT_TRUE(Client.LadderGetRowCount(Top, &Rows));
	EXPECT_EQ(Rows, 3u);
	ASSERT_TRUE(Client.LadderGetNumber(Top, &Number));
	EXPECT_EQ(Number, 30u);
	char Text[KVLADDER_NAME_SIZE] = {};
	char Column[KVLADDER_COLUMN_TEXT_SIZE] = {};
	ASSERT_TRUE(Client.LadderGetColumnText(Top, "score", Column));
	EXPECT_STREQ(Column, "Score");
	EXPECT_FALSE(Client.LadderGetColumnText(Top, "nope", Column));
	ASSERT_TRUE(Client.LadderSeekRow(Top, 0));
	std::vector<std::string> Read;
	do
	{
		int32_t Score = 0;
		ASSERT_TRUE(Client.LadderGetRowText(Top, "name", Text));
		ASSERT_TRUE(Client.LadderGetRowInt(Top, "score", &Score));
		Read.push_back(std::string(Text) + "=" + std::to_string(Score));
	} while (Client.LadderNextRow(Top) && Client.LadderGetRowText(Top, "name", Text));
	EXPECT_EQ(Read, (std::vector<std::string>{"P01=990", "P02=980", "P03=970"}));
	EXPECT_FALSE(Client.LadderNextRow(Top)) << "past the last row";
	ASSERT_TRUE(Client.LadderGetRowCount(Named, &Rows));
	EXPECT_EQ(Rows, 2u);
	// What went out: request id, ladder, values, the selection and three empty options.
	const TestService::Body Sent = Service.LastData(0x0501);
	ASSERT_EQ(Sent.size(), 2u);
	EXPECT_EQ(Sent[0].Str, "1");
	const auto& Query = Sent[1].Items;
	ASSERT_EQ(Query.size(), 6u);
	EXPECT_EQ(Query[1].Str, "season");
	EXPECT_EQ(Query[2].Str, "4");
	EXPECT_EQ(Query[3].Str, "5");
	ASSERT_EQ(Query[4].Items.size(), 2u);
	EXPECT_EQ(Query[4].Items[0].Str, "4") << "the alternate names";
	EXPECT_EQ(Query[4].Items[1].Items.size(), 2u);
	ASSERT_EQ(Query[5].Items.size(), 3u);
	for (const auto& Option : Query[5].Items)
		EXPECT_TRUE(Option.Items.empty());

	// A broken answer is refused with the format error and stores nothing.
	ASSERT_TRUE(Client.LadderQueryConnect("broken", 0, 0));
	const uint32_t Broken = Client.LadderQuerySend();
	ASSERT_TRUE(PumpUntilEvent("Ladder 39 63 " + std::to_string(Broken)));
	EXPECT_FALSE(Client.LadderGetRowCount(Broken, &Rows));
	Client.LadderClearResults();
	EXPECT_FALSE(Client.LadderGetRowCount(Top, &Rows));
}

TEST_F(DataServicesTest, RemoteAlgorithmCallsAreAnsweredThroughTheirOwnCallbacks)
{
	LogIn();
	FRemoteAnswers Answers;
	uint32_t CallId = 77;
	const KVRemoteValue Arguments[] = {{0, 5}, {5, 100}, {0, 7}};
	EXPECT_EQ(Client.RemoteAlgorithmCall(3, Arguments, 3, &FRemoteAnswers::Record, &Answers, &CallId),
	          KVREMOTE_NOT_INITIALISED);
	EXPECT_EQ(CallId, 77u);
	ASSERT_EQ(Client.RemoteAlgorithmInit("sum"), KVREMOTE_OK);
	EXPECT_EQ(Client.RemoteAlgorithmInit("other"), KVREMOTE_ALREADY_INITIALISED);
	ASSERT_EQ(Client.RemoteAlgorithmCall(3, Arguments, 3, &FRemoteAnswers::Record, &Answers, &CallId), KVREMOTE_OK);
	EXPECT_EQ(CallId, 1u);
	ASSERT_TRUE(PumpUntil([&] { return !Answers.Lines.empty(); }));
	// Kind 5 is left out: 5 + 7, then the parameter.
	EXPECT_EQ(Answers.Lines[0], "1 " + std::to_string(KVREMOTE_OK) + " 0:12 0:3");
	const TestService::Body Sent = Service.LastData(0x0601);
	ASSERT_EQ(Sent.size(), 2u);
	EXPECT_EQ(Sent[1].Items[2].Items.size(), 2u);

	// Unknown to the server: refused with its code.
	ASSERT_EQ(Client.RemoteAlgorithmDisconnect(), true);
	ASSERT_EQ(Client.RemoteAlgorithmInit("absent"), KVREMOTE_OK);
	ASSERT_EQ(Client.RemoteAlgorithmCall(0, nullptr, 0, &FRemoteAnswers::Record, &Answers, &CallId), KVREMOTE_OK);
	EXPECT_EQ(CallId, 2u) << "ids count on across logins";
	ASSERT_TRUE(PumpUntil([&] { return Answers.Lines.size() == 2; }));
	EXPECT_EQ(Answers.Lines[1], "2 " + std::to_string(KVREMOTE_REFUSED | 45));
}

TEST_F(DataServicesTest, AServiceTheRouterDoesNotOfferFailsEveryWaitingRequestWithUnavailable)
{
	Service.SetServiceOffered("ladderquery", false);
	Service.SetServiceOffered("remotealgorithm", false);
	LogIn();
	ASSERT_TRUE(Client.LadderQueryConnect("season", 0, 0));
	const uint32_t First = Client.LadderQuerySend();
	const uint32_t Second = Client.LadderQuerySend();
	ASSERT_TRUE(PumpUntil([&] { return Client.Has("Ladder 39 55 " + std::to_string(Second)); }));
	EXPECT_TRUE(Client.Has("Ladder 39 55 " + std::to_string(First)));
	EXPECT_EQ(Data().GetLadderState(), uint32_t(KVDATA_LADDER_LOGGED_OUT));

	FRemoteAnswers Answers;
	uint32_t CallId = 0;
	ASSERT_EQ(Client.RemoteAlgorithmInit("sum"), KVREMOTE_OK);
	for (int I = 0; I < 3; ++I)
		ASSERT_EQ(Client.RemoteAlgorithmCall(0, nullptr, 0, &FRemoteAnswers::Record, &Answers, &CallId), KVREMOTE_OK);
	ASSERT_TRUE(PumpUntil([&] { return Answers.Lines.size() == 3; }));
	const std::string GivenUp = std::to_string(KVREMOTE_GIVEN_UP);
	EXPECT_EQ(Answers.Lines, (std::vector<std::string>{"1 " + GivenUp, "2 " + GivenUp, "3 " + GivenUp}));
}

TEST_F(DataServicesTest, ARefusedProxyLeavesTheServiceUnloggedAndRequestsWithoutHandle)
{
	Service.SetRefuseProxyPermission(true);
	LogIn();
	ASSERT_TRUE(Client.PersistentConnect());
	ASSERT_TRUE(PumpUntil([&] { return Service.CountData(2) == 1; }));
	for (int I = 0; I < 50; ++I)
		PumpAll();
	EXPECT_FALSE(Client.Has("PersistentLogin 38 0"));
	EXPECT_FALSE(Data().AnySessionOpen());
	EXPECT_EQ(Client.PersistentGetPrivate("slot", 0, 0), 0u);
	EXPECT_EQ(Data().GetSessionManager()->GetProxyState(TestService::LocalService::ProxyId()),
	          clProxySessionManager::Idle);
}

TEST_F(DataServicesTest, AProxyThatGoesAwayClosesItsServicesOnce)
{
	PersistentLogIn();
	ASSERT_TRUE(Client.LadderQueryConnect("season", 0, 0));
	const uint32_t Query = Client.LadderQuerySend();
	ASSERT_TRUE(PumpUntilEvent("Ladder 38 0 " + std::to_string(Query)));
	Service.DropProxy();
	ASSERT_TRUE(PumpUntilEvent("PersistentDisconnection"));
	for (int I = 0; I < 20; ++I)
		PumpAll();
	EXPECT_EQ(std::count(Client.Events.begin(), Client.Events.end(), "PersistentDisconnection"), 1);
	EXPECT_FALSE(Client.GetCore()->IsDataConnected()) << "no session left: the object is detached";
	EXPECT_EQ(Data().GetLadderState(), uint32_t(KVDATA_LADDER_LOGGED_OUT));
}
TEST_F(DataServicesTest, ALostRouterLeavesTheDataServicesNothingToSendTo)
{
	// Attached, but with no session yet: nothing closes and nothing detaches
	// the data services when the router goes.
	LogIn();
	ASSERT_TRUE(Client.LadderQueryConnect("season", 0, 0));
	Service.DropAll();
	ASSERT_TRUE(PumpUntil([&] { return !Client.GetCore()->IsRouterConnected(); }));
	// Nothing may reach the deleted router connection (the sanitizer build
	// stops on it): the ladder's login finds no router.
	EXPECT_EQ(Client.LadderQuerySend(), 1u);
	EXPECT_EQ(Data().GetLadderState(), uint32_t(KVDATA_LADDER_LOGGING_IN));
	EXPECT_FALSE(Client.PersistentConnect());
	for (int I = 0; I < 20; ++I)
		PumpAll();
	EXPECT_FALSE(Data().AnySessionOpen());
}
} // namespace
} // namespace OnlineTest
