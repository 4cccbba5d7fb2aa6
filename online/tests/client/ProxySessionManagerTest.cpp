// The proxy session manager's bookkeeping and the data services' timers,
// without a proxy on the line: service indices, the permission request sent
// once, the notes it leaves, and the ladder and remote-algorithm pumps'
// batch size and idle logout on the library's manual clock.
#include "OnlineTestSupport.h"
#include "ServiceTestSupport.h"

#include "online/CCurMessage.h"
#include "online/CMsgQueue.h"
#include "online/CProxyHandler.h"
#include "online/KVMessageTypes.h"
#include "online/clDataList.h"
#include "online/clDataServices.h"
#include "online/clProxyConnection.h"
#include "online/clProxySessionManager.h"

namespace OnlineTest
{
namespace
{
// The same budget goes to every pump call, so a difference in what leaves comes from the login
// state, the batch limit or the clock, not from this argument.
constexpr uint32_t TimerBudget = 1000;

// A note's body in the compact text form.
std::string Note(CCurMessage* Message)
{
	// Null gives "none", which lets a test state that no note is left. Any other message is
	// deleted here, so a pointer may be passed in once and not used afterwards.
	if (!Message)
		return "none";
	ExtAlloc::string Out;
	Message->Body->AppendText(Out);
	delete Message;
	return std::string(Out.c_str());
}

// Joins a real router connection to the local service with proxies that are merely registered.
// Permission requests therefore travel and can be counted, while proxy states are set by the
// tests.
class ProxySessionManagerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		GClockTicks = false;
		KVClock_SetSource(&ManualClock);
		// The router has to be connected first, because the permission request for a proxy goes
		// out over it.
		ASSERT_TRUE(Router.Connect("127.0.0.1", Service.RouterPort(), 1, 30, 1, 0));
	}
	void TearDown() override
	{
		Router.Close();
		KVClock_SetSource(nullptr);
	}
	// The router's data-service requests as the service counts them.
	int PermissionsSeen()
	{
		int Seen = 0;
		// Stops at the first count above zero. Seen lives outside the lambda, so a wait that runs
		// out returns 0 and the caller's comparison fails instead of hanging.
		Eventually([&] {
			Router.IsConnected();
			Seen = Service.CountData(2);
			return Seen > 0;
		});
		return Seen;
	}

	// Members are built in this order and destroyed in reverse: the service outlives the router
	// connection, and the queue exists before the handler that is constructed from it.
	TestService::LocalService Service;
	CConnection Router;
	CMsgQueue Queue;
	CProxyHandler Handler{Queue};
};

TEST_F(ProxySessionManagerTest, ServicesTakeIndicesAcrossProxiesAndBindOncePerIdentity)
{
	clProxySessionManager M(&Router, &Handler, "Alice", "1.05");
	ASSERT_TRUE(M.RegisterProxy(7, "127.0.0.1", 1));
	ASSERT_TRUE(M.RegisterProxy(8, "127.0.0.1", 2));
	EXPECT_TRUE(M.BindService(7, "ladderquery", 0, 0));
	// The identity is proxy, name and both numbers. A repeated bind returns false and takes no
	// index: the next new service gets 2, not 3.
	EXPECT_FALSE(M.BindService(7, "ladderquery", 0, 0)) << "already bound";
	EXPECT_TRUE(M.BindService(8, "persistantdata", 0, 0));
	EXPECT_FALSE(M.BindService(9, "persistantdata", 0, 0)) << "unknown proxy";
	// Indices start at 1, which leaves 0 free to mean "not found" in the checks below.
	EXPECT_EQ(M.FindServiceIndex(7, "ladderquery", 0, 0), 1);
	EXPECT_EQ(M.FindServiceIndex(8, "persistantdata", 0, 0), 2) << "the counter is not per proxy";
	EXPECT_EQ(M.FindServiceIndex(7, "Ladderquery", 0, 0), 0) << "names are case-sensitive";
	EXPECT_EQ(M.FindServiceIndex(7, "ladderquery", 1, 0), 0);
	// Idle proxies serve no requests.
	EXPECT_EQ(M.FindProxy("ladderquery", 0, 0), 0);
	// Request id 0 says that nothing was queued, since no logged-in or asked proxy serves the
	// ladder yet.
	EXPECT_EQ(M.SendRequest("ladderquery", 0, 0, 0x0501, clDataList()), 0u);
	// Unlike FindProxy, this lookup ignores the proxy's state and goes by the binding alone.
	EXPECT_EQ(M.FindProxyAny("ladderquery", 0, 0), 7);
}

TEST_F(ProxySessionManagerTest, StartingSessionsAsksOnceAndLeavesItsNotes)
{
	clProxySessionManager M(&Router, &Handler, "Alice", "1.05");
	M.RegisterProxy(7, "127.0.0.1", 1);
	M.BindService(7, "ladderquery", 0, 0);
	M.BindService(7, "persistantdata", 0, 0);
	ASSERT_TRUE(M.StartSessions("ladderquery", 0, 0));
	EXPECT_EQ(M.GetProxyState(7), clProxySessionManager::PermissionAsked);
	// The second start succeeds as well: a permission request already under way counts as started.
	ASSERT_TRUE(M.StartSessions("ladderquery", 0, 0));
	EXPECT_EQ(PermissionsSeen(), 1) << "a second start while asking sends nothing";
	const TestService::Body Asked = Service.LastData(2);
	// The request carries one item, the proxy id as text.
	ASSERT_EQ(Asked.size(), 1u);
	EXPECT_EQ(Asked[0].Str, "7");
	char Name[KVSESSION_NAME_SIZE] = {};
	ASSERT_TRUE(M.ServiceNameOfProxy(7, Name));
	EXPECT_STREQ(Name, "ladderquery");
	EXPECT_TRUE(M.IsServiceStarted("ladderquery", 0, 0));
	// Asking for permission leaves no note, so the notes read below come from the later steps
	// only.
	EXPECT_EQ(M.GetLocalMessageCount(), 0u);

	// A second service on a logged-in proxy hears of the login at once.
	M.MarkProxyLoggedIn(7);
	ASSERT_TRUE(M.StartSessions("persistantdata", 0, 0));
	// The innermost item is the proxy id, 7, and the leading 38 is KV_KVSUCCESS. The note is there
	// as soon as StartSessions returns, without another login.
	EXPECT_EQ(Note(M.TakeLocalMessage()), "[\"38\" [\"77\" [\"7\" ]]]");
	// A service no proxy serves is reported unreachable.
	EXPECT_FALSE(M.StartSessions("remotealgorithm", 0, 0));
	// After the code come the service's name and the two numbers that were passed to
	// StartSessions, so the receiver can tell which start failed.
	EXPECT_EQ(Note(M.TakeLocalMessage()), "[\"200\" [\"remotealgorithm\" \"0\" \"0\" ]]");
	// Closing every proxy reports every started service and keeps the records idle.
	M.CloseAll();
	EXPECT_EQ(Note(M.TakeLocalMessage()), "[\"201\" [\"ladderquery\" \"0\" \"0\" ]]");
	EXPECT_EQ(Note(M.TakeLocalMessage()), "[\"201\" [\"persistantdata\" \"0\" \"0\" ]]");
	// The failed start of "remotealgorithm" did not count as started, so closing leaves two notes
	// and not three.
	EXPECT_EQ(Note(M.TakeLocalMessage()), "none");
	EXPECT_EQ(M.GetProxyState(7), clProxySessionManager::Idle);
	// CloseAll keeps the record of the proxy; closing services one by one, as in the next test,
	// removes it.
	EXPECT_NE(M.GetProxyConnection(7), nullptr);
	EXPECT_FALSE(M.AnySessionOpen());
}

TEST_F(ProxySessionManagerTest, ClosingTheLastServiceOfAProxyRemovesTheProxy)
{
	clProxySessionManager M(&Router, &Handler, "Alice", "1.05");
	M.RegisterProxy(7, "127.0.0.1", 1);
	M.BindService(7, "ladderquery", 0, 0);
	M.BindService(7, "persistantdata", 0, 0);
	M.StartSessions("ladderquery", 0, 0);
	M.CloseService("ladderquery", 0, 0);
	EXPECT_NE(M.GetProxyConnection(7), nullptr) << "the other service keeps it";
	EXPECT_EQ(M.FindServiceIndex(7, "ladderquery", 0, 0), 0);
	// This service was bound but never started. Closing it still removes the last binding, and the
	// binding is what keeps the proxy alive.
	M.CloseService("persistantdata", 0, 0);
	EXPECT_EQ(M.GetProxyConnection(7), nullptr);
	// Once the proxy is removed, calls that name its id return false instead of bringing it back.
	EXPECT_FALSE(M.ProxyRefused(7, 1));
	EXPECT_FALSE(M.LetProxyLogIn(7));
}

// A data-services object whose ladder and remote-algorithm sessions sit on
// proxy 8 (asked for, so requests queue on it) while proxy 7 is logged in for
// persistent data, so a session is open.
class DataServicesTimersTest : public ProxySessionManagerTest
{
protected:
	void SetUp() override
	{
		// The base part comes first: it connects the router and installs the manual clock that
		// Attach and the timers rely on.
		ProxySessionManagerTest::SetUp();
		// The session manager is dereferenced on the next line, so a failed Attach has to stop the
		// set-up here.
		ASSERT_TRUE(Data.Attach(&Router, &Queue, &Handler, "Alice", "1.05"));
		clProxySessionManager& M = *Data.GetSessionManager();
		M.RegisterProxy(7, "127.0.0.1", 1);
		M.BindService(7, "persistantdata", 0, 0);
		M.MarkProxyLoggedIn(7);
		M.RegisterProxy(8, "127.0.0.1", 1);
		M.BindService(8, "ladderquery", 0, 0);
		M.BindService(8, "remotealgorithm", 0, 0);
		// The first start moves proxy 8 from idle to asked, and the second joins the request
		// already under way. The proxy never logs in, so whatever is sent to it stays countable as
		// pending.
		ASSERT_TRUE(M.StartSessions("ladderquery", 0, 0));
		ASSERT_TRUE(M.StartSessions("remotealgorithm", 0, 0));
	}
	// Declared in the derived class, so it is destroyed before the router, queue and handler whose
	// addresses it was given.
	clDataServices Data;
};

TEST_F(DataServicesTimersTest, ThirtyQueuedQueriesLeaveInTwoPumpsAndAnIdleLadderLogsOut)
{
	// Without this call LadderSend returns 0, as the refused-login test below checks.
	ASSERT_TRUE(Data.LadderInit("season", 0, 0));
	for (uint32_t I = 1; I <= 30; ++I)
		ASSERT_EQ(Data.LadderSend(), I);
	EXPECT_EQ(Data.GetLadderState(), uint32_t(KVDATA_LADDER_LOGGING_IN));
	Data.LadderPump(TimerBudget);
	EXPECT_EQ(Data.GetQueuedLadderCount(), 30u) << "nothing leaves before the login";
	// The login result is handed in directly, as no proxy is on the line to send one.
	Data.LadderLoginResult(KV_KVSUCCESS, 0);
	Data.LadderPump(TimerBudget);
	// One pump passes on at most 24 queries: 30 - 24 = 6 stay for the second pump. They move to
	// proxy 8's connection, which holds 24 and then 30, because that connection has no login of
	// its own.
	EXPECT_EQ(Data.GetQueuedLadderCount(), 6u);
	EXPECT_EQ(Data.GetSessionManager()->GetProxyConnection(8)->GetPendingCount(), 24u);
	Data.LadderPump(TimerBudget);
	EXPECT_EQ(Data.GetQueuedLadderCount(), 0u);
	EXPECT_EQ(Data.GetSessionManager()->GetProxyConnection(8)->GetPendingCount(), 30u);

	// Idle time runs from the last pump that sent something. The limit is strict: at 120 s the
	// ladder stays logged in, at 121 s it logs out.
	GClock += KVDATA_IDLE_SECONDS;
	Data.LadderPump(TimerBudget);
	EXPECT_EQ(Data.GetLadderState(), uint32_t(KVDATA_LADDER_LOGGED_IN)) << "exactly 120 s is not idle";
	GClock += 1;
	Data.LadderPump(TimerBudget);
	EXPECT_EQ(Data.GetLadderState(), uint32_t(KVDATA_LADDER_LOGGED_OUT));
	// Logging out also removes the binding. The remote algorithm is still bound to proxy 8, so the
	// proxy itself stays.
	EXPECT_EQ(Data.GetSessionManager()->FindServiceIndex(8, "ladderquery", 0, 0), 0);
}

TEST_F(DataServicesTimersTest, ARefusedLadderLoginAnswersEveryQueuedQueryWithUnavailable)
{
	// Records result, error and query id in that order, so "39 55 1" reads as failed, code 55,
	// query 1.
	struct FLadder : public clLadderQueryCallbacks
	{
		std::vector<std::string> Lines;
		void LadderQueryResult(uint32_t Result, uint32_t Error, uint32_t Id) override
		{
			Lines.push_back(std::to_string(Result) + " " + std::to_string(Error) + " " + std::to_string(Id));
		}
	} Ladder;
	Data.SetLadderQueryCallbacks(&Ladder);
	// The refused send uses up no id: the two queries sent after LadderInit are numbered 1 and 2.
	EXPECT_EQ(Data.LadderSend(), 0u) << "no pending request";
	ASSERT_TRUE(Data.LadderInit("season", 0, 0));
	Data.LadderSend();
	Data.LadderSend();
	// The login's own error, 7, is not passed on to the queries; they are answered with 55, oldest
	// first, and the queue is emptied.
	Data.LadderLoginResult(KV_KVFAIL, 7);
	EXPECT_EQ(Ladder.Lines, (std::vector<std::string>{"39 55 1", "39 55 2"}));
	EXPECT_EQ(Data.GetQueuedLadderCount(), 0u);
}

TEST_F(DataServicesTimersTest, AnIdleRemoteAlgorithmLogsOutButNotWhileLoggedOut)
{
	uint32_t CallId = 0;
	// Initialisation is checked before anything else, so a pump without it reports an error even
	// though there is no work to do.
	ASSERT_EQ(Data.RemoteAlgorithmPump(TimerBudget), KVREMOTE_NOT_INITIALISED);
	ASSERT_EQ(Data.RemoteAlgorithmInit("sum"), KVREMOTE_OK);
	EXPECT_EQ(Data.RemoteAlgorithmPump(TimerBudget), KVREMOTE_OK) << "logged out: nothing to do";
	// The first call starts the login by itself. A call without arguments or result buffers is
	// accepted.
	ASSERT_EQ(Data.RemoteAlgorithmCall(0, nullptr, 0, nullptr, nullptr, &CallId), KVREMOTE_OK);
	EXPECT_EQ(Data.GetRemoteState(), uint32_t(KVDATA_REMOTE_LOGGING_IN));
	// One second past the limit. The idle check covers a session that is still logging in, so a
	// login that gets no answer does not hold the service forever.
	GClock += KVDATA_IDLE_SECONDS + 1;
	Data.RemoteAlgorithmPump(TimerBudget);
	EXPECT_EQ(Data.GetSessionManager()->FindServiceIndex(8, "remotealgorithm", 0, 0), 0)
	    << "logging in and idle: the session is closed";
}
} // namespace
} // namespace OnlineTest

namespace OnlineTest
{
namespace
{
// Writes down both persistent-data callbacks; an empty list afterwards means that neither of them
// ran.
struct FPersistent : public clPersistentCallbacks
{
	std::vector<std::string> Lines;
	void PersistentLoginResult(uint32_t Result, uint32_t Error) override
	{
		Lines.push_back("Login " + std::to_string(Result) + " " + std::to_string(Error));
	}
	// The null pointer gets a mark of its own, " none", because a length of 0 alone would not show
	// whether a pointer was passed.
	void PersistentGetResult(uint32_t Result, uint32_t Error, uint32_t Id, const uint8_t* Data, uint32_t Length) override
	{
		Lines.push_back("Get " + std::to_string(Result) + " " + std::to_string(Error) + " " + std::to_string(Id) + " " +
		                std::to_string(Length) + (Data ? "" : " none"));
	}
};

// A reply as the proxy handler queues it: [result, [sub-type, payload, handle]].
CCurMessage* Reply(uint32_t Result, uint32_t SubType, const clDataList& Payload, uint32_t Handle)
{
	// Reply(KV_KVSUCCESS, 0x0401, P, 4) gives [38, [0x0401, P, 4]]. The message is allocated here
	// and pushed on the queue by the callers, which do not delete it.
	clDataList Inner, Body;
	Inner.AddInt(SubType);
	Inner.AddList(Payload);
	Inner.AddInt(Handle);
	Body.AddInt(Result);
	Body.AddList(Inner);
	return new CCurMessage(KV_DATASERVICE, &Body, 0);
}

TEST_F(DataServicesTimersTest, APersistentReadBelievesItsLengthOnlyWithABlockOfThatSize)
{
	FPersistent Calls;
	Data.SetPersistentCallbacks(&Calls);
	struct Case
	{
		const char* Name;
		uint32_t Result;
		std::vector<uint8_t> Block;
		const char* Length;
		// The whole line expected from the callback: result, error, handle, length. For the first
		// case that is 38, 0, 4 and 3.
		const char* Raised; // null: nothing
	} Cases[] = {
	    {"whole", KV_KVSUCCESS, {1, 2, 3}, "3", "Get 38 0 4 3"},
	    {"empty", KV_KVSUCCESS, {}, "0", "Get 38 0 4 0 none"},
	    {"a huge length with a short block", KV_KVSUCCESS, {1, 2}, "4000000000", nullptr},
	    {"a length one past the block", KV_KVSUCCESS, {1, 2}, "3", nullptr},
	    {"a failure keeps its code and no bytes", KV_KVFAIL, {}, "4000000000", "Get 39 4000000000 4 0 none"},
	};
	for (const Case& C : Cases)
	{
		Calls.Lines.clear();
		clDataList Payload;
		// A failure has its error code as text where a success has the data block. The case uses
		// 4000000000 for both code and length, and it must come out as the error while the length
		// is reported as 0.
		if (C.Result == KV_KVFAIL)
			Payload.AddString(C.Length);
		else
			Payload.AddBinary(C.Block.data(), static_cast<uint32_t>(C.Block.size()));
		// The length travels as text beside the block, so the two can disagree. "3" with a
		// two-byte block raises nothing, since a caller trusting it would read past the end.
		Payload.AddString(C.Length);
		// DispatchReply looks in the queue, so the reply has to be pushed before it is called.
		Queue.Push(Reply(C.Result, 0x0401, Payload, 4));
		Data.DispatchReply(0x0401);
		if (C.Raised)
			EXPECT_EQ(Calls.Lines, std::vector<std::string>{C.Raised}) << C.Name;
		else
			EXPECT_TRUE(Calls.Lines.empty()) << C.Name;
	}
	// A reply taken under another key's sub-type raises nothing.
	Calls.Lines.clear();
	// The sub-type inside the reply is 0x0402 while the dispatch asks for 0x0401, and the two must
	// match before a callback runs.
	Queue.Push(Reply(KV_KVSUCCESS, 0x0402, clDataList(), 4));
	Data.DispatchReply(0x0401);
	EXPECT_TRUE(Calls.Lines.empty());
}

TEST_F(DataServicesTimersTest, AProxysLoginAnswerCannotNameAnotherProxy)
{
	FPersistent Calls;
	Data.SetPersistentCallbacks(&Calls);
	clProxySessionManager& M = *Data.GetSessionManager();
	M.RegisterProxy(9, "127.0.0.1", 1);
	// Proxy 9 has to be a known proxy with a service, or its staying idle below would prove
	// nothing.
	M.BindService(9, "persistantdata", 1, 1);
	// Proxy 8 answers its login with an item of its own in front of the id the
	// client's handler adds: only 8 counts as logged in.
	clDataList Spoofed;
	// A reader that took the first item for the proxy id would log in 9 in place of 8.
	Spoofed.AddInt(9);
	Handler.OnLoginWaitModuleResult(8, KV_KVSUCCESS, Spoofed);
	EXPECT_TRUE(Data.HandleLoginWaitModuleReply());
	EXPECT_EQ(M.GetProxyState(8), clProxySessionManager::LoggedIn);
	EXPECT_EQ(M.GetProxyState(9), clProxySessionManager::Idle);
	// An answer for a proxy that serves nothing is dropped without an acknowledgement.
	Handler.OnLoginWaitModuleResult(12, KV_KVSUCCESS, clDataList());
	// Proxy 12 was never registered, so the call returns false although the result itself says
	// success.
	EXPECT_FALSE(Data.HandleLoginWaitModuleReply());
	EXPECT_TRUE(Calls.Lines.empty()) << "proxy 8 serves the ladder and the remote algorithm";
}
} // namespace
} // namespace OnlineTest
