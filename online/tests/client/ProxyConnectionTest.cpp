// The proxy connection's own steps against the local service's proxy and
// with answers handed to its reader directly: request ids and the wait for
// the login, the failure replies, a wait-module answer without its port and
// a connection without a handler.
#include "OnlineTestSupport.h"
#include "ServiceTestSupport.h"

#include "online/KVMessageTypes.h"
#include "online/clDataList.h"
#include "online/clKVMessage.h"
#include "online/clMessageLog.h"
#include "online/clProxyConnection.h"
#include "online/clProxyHandler.h"

namespace OnlineTest
{
namespace
{
// Turns the handler's callbacks into text lines in the order they come, so a test can check both
// what was raised and that nothing else was.
struct FProxyLines : public clProxyHandler
{
	std::vector<std::string> Lines;
	static std::string Text(const clDataList& L)
	{
		// AppendText fills the library's own string type; the copy goes through c_str, so the
		// result ends at the first zero byte.
		ExtAlloc::string Out;
		L.AppendText(Out);
		return Out.c_str();
	}
	void OnLoginResult(uint16_t Id, uint32_t Result, const clDataList& Reply) override
	{
		Lines.push_back("Login " + std::to_string(Id) + " " + std::to_string(Result) + " " + Text(Reply));
	}
	void OnJoinWaitModuleResult(uint16_t, uint32_t Result, const clDataList&) override
	{
		Lines.push_back("Join " + std::to_string(Result));
	}
	void OnLoginWaitModuleResult(uint16_t, uint32_t Result, const clDataList&) override
	{
		Lines.push_back("WaitLogin " + std::to_string(Result));
	}
	void OnServiceReply(uint16_t, uint16_t Kind, uint32_t RequestId, const clDataList&) override
	{
		Lines.push_back("Reply " + std::to_string(Kind) + " " + std::to_string(RequestId));
	}
};

// Makes the protected reader callable and inherits the constructors, so a test can hand over a
// message as if it had come from the proxy, without any traffic.
class FProbe : public clProxyConnection
{
public:
	using clProxyConnection::clProxyConnection;
	using clProxyConnection::HandleMessage;
	// Wraps a reply the way the reader expects an answer: a one-byte block naming the request
	// being answered, then the reply list. Answer(KV_KVFAIL, KV_LOGIN, Error) thus gives a
	// KV_KVFAIL message with the body [KV_LOGIN byte, [four-byte block]].
	void Answer(uint8_t Result, uint8_t Request, const clDataList& Reply)
	{
		clDataList Body;
		const uint8_t Byte = Request;
		Body.AddBinary(&Byte, 1);
		Body.AddList(Reply);
		HandleMessage(clKVMessage(nullptr, Result, 0, 11, 8, &Body));
	}
};

class ProxyConnectionTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		GClockTicks = false;
		KVClock_SetSource(&ManualClock);
		Service.AddAccount("Alice", "secret");
	}
	// The clock source is global to the library, so it is put back here or later tests would run
	// on the manual clock.
	void TearDown() override { KVClock_SetSource(nullptr); }
	TestService::LocalService Service;
	FProxyLines Handler;
};

TEST_F(ProxyConnectionTest, RequestsTakeConsecutiveIdsAndWaitForTheLogin)
{
	// The last argument, 7, comes back as the first number in the handler's "Login 7 ..." line.
	FProbe Proxy("127.0.0.1", Service.ProxyPort(), &Handler, nullptr, 7);
	EXPECT_FALSE(Proxy.Process(100)) << "idle";
	// Ids start at 1 and are given out before any login has begun.
	EXPECT_EQ(Proxy.QueueRequest(0x0401, clDataList()), 1u);
	EXPECT_EQ(Proxy.QueueRequest(0x0402, clDataList()), 2u);
	ASSERT_TRUE(Proxy.Login("Alice", "1.05"));
	EXPECT_EQ(Proxy.GetState(), uint32_t(KVPROXY_LOGGING_IN));
	ASSERT_TRUE(Proxy.Process(100));
	EXPECT_EQ(Proxy.GetPendingCount(), 2u) << "held until the login ends";
	// The service does not know Alice as online: the proxy refuses her.
	ASSERT_TRUE(Eventually([&] {
		// The connection reads its socket inside Process, so the call has to be repeated within
		// the wait or the refusal would never reach the handler.
		Proxy.Process(100);
		return !Handler.Lines.empty();
	}));
	// rfind with position 0 matches at the start of the line only, which leaves the reply text
	// after the code open. 39 is KV_KVFAIL in decimal.
	EXPECT_EQ(Handler.Lines[0].rfind("Login 7 39 ", 0), 0u) << Handler.Lines[0];
	EXPECT_EQ(Proxy.GetState(), uint32_t(KVPROXY_IDLE));
	// Neither the wait nor the refused login let the first queued request through to the service.
	EXPECT_EQ(Service.CountData(0x0401), 0);
}

TEST_F(ProxyConnectionTest, FailureRepliesAndAWaitModuleAnswerWithoutItsPortEndTheLogin)
{
	clDataList Error;
	const uint8_t Code[4] = {2, 0, 0, 0};
	Error.AddBinary(Code, 4);
	struct Case
	{
		const char* Name;
		uint8_t Result;
		uint8_t Request;
		clDataList Reply;
		// The start of the expected line: only this many characters are compared, so "Login 7 39 "
		// accepts whatever reply text follows.
		std::string Line;
	} Cases[] = {
	    {"login refused", KV_KVFAIL, KV_LOGIN, Error, "Login 7 39 "},
	    {"wait module refused", KV_KVFAIL, KV_JOINWAITMODULE, Error, "Join 39"},
	    {"wait module without port", KV_KVSUCCESS, KV_JOINWAITMODULE, clDataList(), "Join 38"},
	    {"wait login refused", KV_KVFAIL, KV_LOGINWAITMODULE, Error, "WaitLogin 39"},
	};
	// A log without a file or echo: the failure lines are written and go nowhere.
	clMessageLog Log(nullptr, 1, 0);
	for (Case& C : Cases)
	{
		Handler.Lines.clear();
		// A new connection for each case, because an answer changes the login state and the next
		// case must start from a fresh login.
		FProbe Proxy("127.0.0.1", Service.ProxyPort(), &Handler, &Log, 7);
		ASSERT_TRUE(Proxy.Login("Alice", "1.05"));
		// This case's list is empty in the table and gets two strings here, with no third item for
		// the port. The handler still sees the success code, "Join 38", but the login ends and the
		// state returns to idle.
		if (C.Request == KV_JOINWAITMODULE && C.Result == KV_KVSUCCESS)
		{
			C.Reply.AddString("w1");
			C.Reply.AddString("127.0.0.1");
		}
		Proxy.Answer(C.Result, C.Request, C.Reply);
		ASSERT_EQ(Handler.Lines.size(), 1u) << C.Name;
		EXPECT_EQ(Handler.Lines[0].substr(0, C.Line.size()), C.Line) << C.Name;
		EXPECT_EQ(Proxy.GetState(), uint32_t(KVPROXY_IDLE)) << C.Name;
	}
	// A successful wait-module login lets the held requests go.
	FProbe Proxy("127.0.0.1", Service.ProxyPort(), &Handler, nullptr, 7);
	ASSERT_TRUE(Proxy.Login("Alice", "1.05"));
	// Queued while the login is still running, so it is held back until the answer below changes
	// the state.
	Proxy.QueueRequest(0x0401, clDataList());
	Proxy.Answer(KV_KVSUCCESS, KV_LOGINWAITMODULE, clDataList());
	EXPECT_EQ(Proxy.GetState(), uint32_t(KVPROXY_LOGGED_IN));
	// The answer alone sends nothing; this Process call takes the pending count from 1 to 0.
	ASSERT_TRUE(Proxy.Process(100));
	EXPECT_EQ(Proxy.GetPendingCount(), 0u);
}

TEST_F(ProxyConnectionTest, WithoutAHandlerRepliesAreReadAndDropped)
{
	// With a null handler the reader must skip the callback, yet still carry out the state change
	// that a login answer causes.
	FProbe Proxy("127.0.0.1", Service.ProxyPort(), nullptr, nullptr, 7);
	ASSERT_TRUE(Proxy.Login("Alice", "1.05"));
	clDataList Reply;
	Proxy.Answer(KV_KVSUCCESS, KV_LOGINWAITMODULE, Reply);
	EXPECT_EQ(Proxy.GetState(), uint32_t(KVPROXY_LOGGED_IN));
	clDataList Body;
	// The body of a service reply is [kind, request id, payload], the same three values
	// OnServiceReply receives.
	Body.AddInt(0x0401);
	Body.AddInt(1);
	Body.AddList(Reply);
	Proxy.HandleMessage(clKVMessage(nullptr, KV_DATASERVICE, 0, 11, 8, &Body));
	// The reply had no one to go to, but dropping it must not end the session.
	EXPECT_EQ(Proxy.GetState(), uint32_t(KVPROXY_LOGGED_IN));
}
} // namespace
} // namespace OnlineTest
