// The client core without a network: where each received message goes, the
// lobby sub-type it is read by, and the proxy handler's messages, which
// reach the core that owns the handler.
#include "LobbyTestSupport.h"

#include "online/CProxyHandler.h"
#include "online/clClientCore.h"

#include <gtest/gtest.h>

namespace OnlineTest
{
namespace
{
TEST(ClientCoreTest, RouterMessagesGoToTheQueueOfTheirReader)
{
	enum EWhere { RouterQ, FriendsQ, Destroyed };
	const struct
	{
		const char* Name;
		uint8_t Type;
		std::vector<V> Body;
		EWhere Where;
	} Cases[] = {
	    {"success of an account creation", 38, {V::B("\x01")}, RouterQ},
	    {"failure of a wait-module login", 39, {V::B("M"), {V::B("abcd")}}, RouterQ},
	    {"message of the day answer", 38, {V::B("\xDE")}, RouterQ},
	    {"system page", 181, {"1", "text"}, RouterQ},
	    {"pager while no request waits", 101, {"Bob", "hi", ""}, FriendsQ},
	    {"answer to an added friend", 38, {V::B("K")}, FriendsQ},
	    {"friends request 152", 152, {}, FriendsQ},
	    {"lobby message before the lobby login", 209, {21, V::Empty()}, Destroyed},
	    {"data service while not connected", 204, {1, V::Empty()}, Destroyed},
	    {"unknown type", 250, {}, Destroyed},
	    {"reply without an answered type", 38, {"x"}, Destroyed},
	};
	for (const auto& Case : Cases)
	{
		clClientCore Core;
		Core.RouteRouterMessage(LobbyRecord(Case.Body, 0, Case.Type));
		EXPECT_EQ(Core.GetRouterQueue().GetCount(), Case.Where == RouterQ ? 1u : 0u) << Case.Name;
		EXPECT_EQ(Core.GetFriendsQueue().GetCount(), Case.Where == FriendsQ ? 1u : 0u) << Case.Name;
		EXPECT_EQ(Core.GetLobbyQueue().GetCount() + Core.GetDataQueue().GetCount(), 0u) << Case.Name;
	}
}

TEST(ClientCoreTest, LobbySubTypeIsTheAnsweredOneForAReply)
{
	const struct
	{
		std::vector<V> Body;
		bool Readable;
		uint16_t SubType;
	} Cases[] = {
	    {{21, V::Empty()}, true, 21},
	    {{38, {23, {7}}}, true, 23},
	    {{39, {210}}, true, 210},
	    {{39}, false, 0},
	    {{"210", {5}}, true, 210},
	    {{V::B("x")}, false, 0},
	};
	for (const auto& Case : Cases)
	{
		CCurMessage* Record = LobbyRecord(Case.Body);
		uint16_t SubType = 0;
		EXPECT_EQ(clClientCore::GetLobbySubType(*Record, SubType), Case.Readable) << Show(*Record->Body);
		EXPECT_EQ(SubType, Case.SubType) << Show(*Record->Body);
		delete Record;
	}
}

TEST(ClientCoreTest, ProxyRepliesReachTheCoreThatOwnsTheHandler)
{
	clClientCore First;
	clClientCore Second; // built later: it must not take the first core's replies
	First.GetProxyHandler().OnLoginResult(7, 38, Build({"ok"}));
	First.GetProxyHandler().OnJoinWaitModuleResult(7, 39, Build({}));
	First.GetProxyHandler().OnServiceReply(7, 3, 11, Build({V::B("'"), {"x"}}));
	First.GetProxyHandler().OnLoginWaitModuleResult(7, 40, Build({})); // no result: no message
	ASSERT_EQ(First.GetDataQueue().GetCount(), 3u);
	EXPECT_EQ(Second.GetDataQueue().GetCount(), 0u);
	std::string Bodies;
	while (CCurMessage* Record = First.GetDataQueue().TakeFirst())
	{
		EXPECT_EQ(Record->Type, 204);
		Bodies += Show(*Record->Body);
		delete Record;
	}
	EXPECT_EQ(Bodies, "[38,[102,[ok,7]]][39,[93,[7]]][39,[3,[x],11]]");
}

TEST(ClientCoreTest, GlobalCoreIsMadeAndClearedByItsPair)
{
	EXPECT_EQ(KVClient_GetGlobalCore(), nullptr);
	EXPECT_TRUE(KVClient_CreateGlobalCore());
	EXPECT_NE(KVClient_GetGlobalCore(), nullptr);
	EXPECT_TRUE(KVClient_DestroyGlobalCore());
	EXPECT_EQ(KVClient_GetGlobalCore(), nullptr);
}
} // namespace
} // namespace OnlineTest
