// The lobby-server list: the three ways of a request, the road to a server
// and its failures, the messages it makes up for the client, the loss of a
// server and the idle and empty limits, on a manual clock.
#include "LobbyTestSupport.h"
#include "ServiceTestSupport.h"

#include "online/CLobbySrvConnectionList.h"
#include "online/KVMessageTypes.h"

#include <unistd.h>

namespace OnlineTest
{
namespace
{
class LobbyServerListTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		GClockTicks = false;
		KVClock_SetSource(&ManualClock);
		List.SetLoginTexts("Alice", "10.0.0.2", "255.0.0.0");
	}
	void TearDown() override { KVClock_SetSource(nullptr); }

	// Every made-up message in delivery order.
	std::string TakeAll()
	{
		std::string Out;
		while (CCurMessage* Record = List.TakeMessage())
		{
			Out += (Out.empty() ? "" : " ") + Show(*Record->Body) + "@" + std::to_string(Record->Source);
			delete Record;
		}
		return Out;
	}

	CLobbySrvConnectionList List{nullptr};
};

TEST_F(LobbyServerListTest, UnknownServerIsAnsweredLocallyAndKnownOnesWaitForTheirServer)
{
	EXPECT_FALSE(List.SendRequest(7, 9, KV_LB_LOBBYJOIN, KVMOD_ARENA, Build({7, "pw", 256})));
	EXPECT_EQ(TakeAll(), "[39,[23,[19,7]]]@9");

	List.AddGroup(7, 3);
	EXPECT_TRUE(List.SendRequest(7, 3, KV_LB_LOBBYJOIN, KVMOD_ARENA, Build({7, "pw", 256})));
	EXPECT_TRUE(List.SendRequest(8, 3, KV_LB_GROUPINFOGET, KVMOD_ARENA, Build({8, 128})));
	ASSERT_EQ(List.GetPendingCount(), 2u);
	// A failed access leaves the failure of the later request only.
	List.FailPending(3, 33);
	EXPECT_EQ(List.GetPendingCount(), 0u);
	EXPECT_EQ(TakeAll(), "[39,[9,[33,8]]]@3");
	EXPECT_EQ(List.FindServer(3)->State, KVLOBBYSRV_IDLE);
	// The router never announced access: the join connects nothing.
	EXPECT_FALSE(List.OnServerJoin(3, "127.0.0.1", 1, true, 0));
	EXPECT_EQ(List.size(), 0u);
}

TEST_F(LobbyServerListTest, LostServerReportsItsGroupsThenItsNoticeThenTheLastLoss)
{
	List.AddGroup(1, 4);
	List.AddGroup(2, 4);
	List.AddGroup(2, 4);
	List.ServerReady(4);
	List.AddGroup(9, 6);
	EXPECT_TRUE(List.ServerLost(4));
	EXPECT_EQ(TakeAll(), "[55,[1,4]]@4 [55,[2,4]]@4 [18,[4]]@4");
	EXPECT_TRUE(List.ServerLost(6));
	EXPECT_FALSE(List.ServerLost(6));
	EXPECT_EQ(TakeAll(), "[55,[9,6]]@6 [43,[6]]@0");
	EXPECT_EQ(List.GetServerCount(), 0u);
}

TEST_F(LobbyServerListTest, MadeUpMessagesWithTheSameKeysAreDeliveredAsOne)
{
	List.AddGroup(5, 2);
	List.ServerReady(2);
	List.AddGroup(5, 3);
	List.LoseAllServers();
	// Both servers' removal of group 5 carry different keys; the notices of
	// server 2 and the last loss are server-level messages.
	EXPECT_EQ(TakeAll(), "[55,[5,2]]@2 [18,[2]]@2 [55,[5,3]]@3 [43,[3]]@0");

	List.AddGroup(5, 2);
	List.ServerLost(2); // [55,[5,2]] keys 5 and 2, then [43] keys 0 and 0
	List.AddGroup(5, 2);
	List.ServerLost(2);
	EXPECT_EQ(TakeAll(), "[55,[5,2]]@2 [43,[2]]@0");
}

TEST_F(LobbyServerListTest, EmptyListLivesForFiveSecondsAndIdleServersAreDroppedAfterThirty)
{
	const uint32_t Start = GClock;
	EXPECT_TRUE(List.Check());
	GClock = Start + 5;
	EXPECT_TRUE(List.Check());
	GClock = Start + 6;
	EXPECT_FALSE(List.Check());

	List.AddGroup(1, 7);
	List.ServerReady(7);
	List.RemoveGroup(1, 7);
	EXPECT_TRUE(List.Check()); // first seen without groups
	GClock = Start + 36;
	EXPECT_TRUE(List.Check());
	EXPECT_EQ(List.FindServer(7)->State, KVLOBBYSRV_LOGGED_IN);
	GClock = Start + 37;
	EXPECT_TRUE(List.Check());
	ASSERT_NE(List.FindServer(7), nullptr);
	EXPECT_EQ(List.FindServer(7)->State, KVLOBBYSRV_IDLE);
	GClock = Start;
}

// With the router of the local service and one of its lobby servers.
class LobbyServerRoadTest : public LobbyServerListTest
{
protected:
	void SetUp() override
	{
		LobbyServerListTest::SetUp();
		ASSERT_TRUE(Router.Connect("127.0.0.1", Service.RouterPort(), KVMOD_ROUTER, 30, 0, 0));
		List.SetRouter(&Router);
	}
	void TearDown() override
	{
		List.DisconnectAll();
		Router.Close();
		LobbyServerListTest::TearDown();
	}

	// Waits until the service has read everything sent before on the router.
	void Flush()
	{
		static uint8_t Marker = 100;
		const uint8_t Type = Marker++;
		const clDataList Empty;
		ASSERT_TRUE(Router.Send(Type, KVMOD_ROUTER, &Empty));
		for (int I = 0; I < 20000 && Service.Count(Type) == 0; ++I)
		{
			Router.IsConnected();
			usleep(1000);
		}
		ASSERT_EQ(Service.Count(Type), 1);
	}

	TestService::LocalService Service;
	CConnection Router;
};

TEST_F(LobbyServerRoadTest, AccessIsAskedOnceAndARefusedConnectionFailsThePendingRequest)
{
	List.AddGroup(7, 7);
	EXPECT_TRUE(List.SendRequest(7, 7, KV_LB_LOBBYJOIN, KVMOD_ARENA, Build({7, "", 256})));
	EXPECT_EQ(List.FindServer(7)->State, KVLOBBYSRV_REQUESTED);
	EXPECT_TRUE(List.SendRequest(7, 7, KV_LB_GROUPINFOGET, KVMOD_ARENA, Build({7, 128})));
	Flush();
	EXPECT_EQ(Service.Count(KV_LOBBY_MSG), 1);

	uint16_t Refusing = 0;
	::close(TestService::ListenOnLoopback(&Refusing));
	EXPECT_FALSE(List.OnServerJoin(7, "127.0.0.1", Refusing, true, 0));
	EXPECT_EQ(List.FindServer(7)->State, KVLOBBYSRV_IDLE);
	EXPECT_EQ(TakeAll(), "[39,[9,[16,7]]]@7");
}

TEST_F(LobbyServerRoadTest, ServerLostDuringItsLoginTakesItsConnectionAlong)
{
	Service.AddLobbyServer(8);
	List.AddGroup(3, 8);
	ASSERT_TRUE(List.RequestServer(8));
	const uint16_t Port = Service.LobbyServerPort(8);
	ASSERT_NE(Port, 0);
	ASSERT_TRUE(List.OnServerJoin(8, "127.0.0.1", Port, true, 7));
	ASSERT_NE(List.FindConnection(8), nullptr);
	EXPECT_TRUE(List.ServerLost(8));
	EXPECT_EQ(List.FindConnection(8), nullptr);
	EXPECT_EQ(TakeAll(), "[55,[3,8]]@8 [43,[8]]@0");
}
} // namespace
} // namespace OnlineTest
