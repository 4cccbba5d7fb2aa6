// The NAT port discovery against the local NAT server: the relay client's
// entry points without and with a client, and the game's online client
// learning its public address: the relay-connect thread's step (pumped by
// the test) makes the client after the logged-in frames, a game socket asks
// for its port identifier, the game's socket sends it, and the server's
// answer becomes the own public address; keep-alives follow at most every
// 25 seconds of the library's clock.
#include "ManagerTestSupport.h"
#include "service/LocalNat.h"

#include "online/KVNet.h"
#include "online/KVRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace OnlineTest
{
namespace
{
class OnlineRelayTest : public FManagerTest
{
protected:
	void SetUp() override
	{
		FManagerTest::SetUp();
		// The game's transport socket the keep-alives leave from.
		GameSocket = ::socket(AF_INET, SOCK_DGRAM, 0);
		sockaddr_in A{};
		A.sin_family = AF_INET;
		A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		socklen_t Length = sizeof(A);
		ASSERT_EQ(::bind(GameSocket, reinterpret_cast<sockaddr*>(&A), sizeof(A)), 0);
		ASSERT_EQ(::getsockname(GameSocket, reinterpret_cast<sockaddr*>(&A), &Length), 0);
		GamePort = ntohs(A.sin_port);
		Host.NetworkSocket = GameSocket;
		Discovery.SetAnswer(TestService::LocalDiscovery::ServersText({{"127.0.0.1", Service.RouterPort()}},
		                                                             {{"127.0.0.1", Nat.Port()}}, {}));
	}
	void TearDown() override
	{
		KVRelay_Destroy();
		::close(GameSocket);
		FManagerTest::TearDown();
	}
	TestService::LocalNat Nat;
	int GameSocket = -1;
	uint16_t GamePort = 0;
};

TEST_F(OnlineRelayTest, EntryPointsNeedTheirClientAndThereIsOnlyOne)
{
	uint8_t Id = 0;
	EXPECT_EQ(KVRelay_Process(), KVRELAY_NONE);
	EXPECT_EQ(KVRelay_Start(&Id, nullptr, nullptr, nullptr, nullptr), KVRELAY_NONE);
	EXPECT_EQ(KVRelay_Destroy(), KVRELAY_NONE);
	ASSERT_EQ(KVRelay_Create("127.0.0.1", Nat.Port(), 0, "Alice", KVMANAGER_PRODUCT_ID, "GH3PCC1.0", 25),
	          KVRELAY_OK);
	EXPECT_EQ(KVRelay_Create("127.0.0.1", Nat.Port(), 0, "Alice", KVMANAGER_PRODUCT_ID, "GH3PCC1.0", 25),
	          KVRELAY_EXISTS);
	ASSERT_EQ(KVRelay_Start(&Id, nullptr, nullptr, nullptr, nullptr), KVRELAY_OK);
	EXPECT_EQ(Id, 1);
	EXPECT_EQ(KVRelay_GetSocketState(Id), 0);
	EXPECT_EQ(KVRelay_Process(), KVRELAY_OK);
	EXPECT_EQ(KVRelay_GetSocketState(Id), 1) << "the port request went out";
	ASSERT_TRUE(Eventually([&] {
		KVRelay_Process();
		return KVRelay_GetSocketState(Id) == 2;
	}));
	EXPECT_EQ(Nat.LastUser(), "Alice");

	EXPECT_EQ(KVRelay_Destroy(), KVRELAY_OK);

	// Nothing answers the handshake: the connect ends with the protocol's
	// time-out on a clock that moves at every look.
	uint16_t Closed = 0;
	{
		TestService::LocalNat Gone;
		Closed = Gone.Port();
	}
	GClockTicks = true;
	EXPECT_EQ(KVRelay_Create("127.0.0.1", Closed, 0, "Alice", KVMANAGER_PRODUCT_ID, "GH3PCC1.0", 25),
	          KVRELAY_FAILED);
	GClockTicks = false;
	EXPECT_EQ(KVRelay_Process(), KVRELAY_NONE) << "a failed client is not kept";
}

TEST_F(OnlineRelayTest, TheManagerLearnsItsPublicAddressThroughTheNatServer)
{
	FManager M(Host, true);
	ASSERT_TRUE(LogIn(M));
	EXPECT_EQ(M.GetRelayState(), KVRELAY_STATE_WAIT);
	const uint32_t LoggedInAt = M.GetFrameCounter();
	ASSERT_TRUE(RunUntil(M, [&] { return M.GetRelayState() == KVRELAY_STATE_CONNECTING; }));
	EXPECT_GE(M.GetFrameCounter() - LoggedInAt, uint32_t(KVMANAGER_RELAY_WAIT_FRAMES) - 1);
	EXPECT_TRUE(M.IsRelayThreadRunning());

	M.CreateRelay(); // the relay-connect thread's step
	ASSERT_EQ(M.GetRelayState(), KVRELAY_STATE_CREATED);
	M.CreateRelay();
	EXPECT_EQ(M.GetRelayState(), KVRELAY_STATE_CREATED) << "a later step changes nothing";

	char Address[KVROOM_ADDRESS_SIZE] = {};
	uint16_t Port = 0;
	ASSERT_TRUE(RunUntil(M, [&] { return M.GetPublicAddress(Address, sizeof(Address), &Port) && Port == GamePort; }));
	EXPECT_STREQ(Address, "127.0.0.1");
	EXPECT_EQ(M.GetRelayState(), KVRELAY_STATE_RUNNING);
	EXPECT_FALSE(M.IsRelayThreadRunning()) << "the thread that made the client is gone";
	EXPECT_EQ(Nat.Requests(), 1);
	EXPECT_EQ(Nat.KeepAlives(), 1);
	EXPECT_EQ(Nat.LastUser(), "Alice");

	for (int Frame = 0; Frame < 20; ++Frame)
		M.Tick();
	EXPECT_EQ(Nat.KeepAlives(), 1) << "no keep-alive before its time";
	GClock += KVRELAY_KEEPALIVE_SECONDS + 1;
	ASSERT_TRUE(RunUntil(M, [&] { return Nat.KeepAlives() == 2; }));

	M.Logout();
	EXPECT_EQ(M.GetRelayState(), KVRELAY_STATE_IDLE);
	EXPECT_EQ(KVRelay_Process(), KVRELAY_NONE);
	EXPECT_FALSE(M.GetPublicAddress(Address, sizeof(Address), &Port));
}

// The same with the worker threads running: the relay-connect thread makes
// the client while the frames go on, and logging out ends it.
TEST_F(OnlineRelayTest, TheRelayConnectThreadMakesTheClientBesideTheFrames)
{
	FManager M(Host);
	M.SetUserName("Alice");
	M.SetPassword("secret");
	ASSERT_TRUE(M.StartLogin());
	ASSERT_TRUE(RunUntil(M, [&] { return M.GetLoginState() == KVLOGIN_CONNECTED; }, false));
	ASSERT_TRUE(M.RequestLoginState(KVLOGIN_LOGIN));
	char Address[KVROOM_ADDRESS_SIZE] = {};
	uint16_t Port = 0;
	ASSERT_TRUE(RunUntil(
	    M, [&] { return M.GetPublicAddress(Address, sizeof(Address), &Port) && Port == GamePort; }, false));
	EXPECT_STREQ(Address, "127.0.0.1");
	M.Logout();
	EXPECT_FALSE(M.IsRelayThreadRunning());
}

// A NAT server that never answers holds the relay-connect thread in its
// connect; logging out cuts the connect short instead of waiting for its
// time-out (the library's clock stands still here, so a wait would never end).
TEST_F(OnlineRelayTest, LoggingOutEndsAConnectThatGetsNoAnswer)
{
	uint16_t Silent = 0;
	const int Sink = ::socket(AF_INET, SOCK_DGRAM, 0);
	sockaddr_in A{};
	A.sin_family = AF_INET;
	A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t Length = sizeof(A);
	ASSERT_EQ(::bind(Sink, reinterpret_cast<sockaddr*>(&A), sizeof(A)), 0);
	ASSERT_EQ(::getsockname(Sink, reinterpret_cast<sockaddr*>(&A), &Length), 0);
	Silent = ntohs(A.sin_port);
	Discovery.SetAnswer(TestService::LocalDiscovery::ServersText({{"127.0.0.1", Service.RouterPort()}},
	                                                             {{"127.0.0.1", Silent}}, {}));
	FManager M(Host);
	M.SetUserName("Alice");
	M.SetPassword("secret");
	ASSERT_TRUE(M.StartLogin());
	ASSERT_TRUE(RunUntil(M, [&] { return M.GetLoginState() == KVLOGIN_CONNECTED; }, false));
	ASSERT_TRUE(M.RequestLoginState(KVLOGIN_LOGIN));
	ASSERT_TRUE(RunUntil(M, [&] { return M.GetRelayState() == KVRELAY_STATE_CONNECTING; }, false));
	// The handshake reached the silent server: the connect is under way.
	ASSERT_TRUE(Eventually([&] {
		uint8_t Byte[64];
		return ::recv(Sink, Byte, sizeof(Byte), MSG_DONTWAIT) > 0;
	}));
	M.Logout();
	EXPECT_FALSE(M.IsRelayThreadRunning());
	EXPECT_EQ(M.GetRelayState(), KVRELAY_STATE_IDLE);
	::close(Sink);
}

// No NAT server answers: three rounds fail, then the relay gives up for the
// login and the own address falls back on nothing the relay said.
TEST_F(OnlineRelayTest, TheRelayGivesUpAfterThreeFailedRounds)
{
	uint16_t Closed = 0;
	{
		TestService::LocalNat Gone;
		Closed = Gone.Port();
	}
	Discovery.SetAnswer(TestService::LocalDiscovery::ServersText({{"127.0.0.1", Service.RouterPort()}},
	                                                             {{"127.0.0.1", Closed}}, {}));
	FManager M(Host, true);
	ASSERT_TRUE(LogIn(M));
	for (int Round = 0; Round < 3; ++Round)
	{
		SCOPED_TRACE(Round);
		ASSERT_TRUE(RunUntil(M, [&] { return M.GetRelayState() == KVRELAY_STATE_CONNECTING; }));
		GClockTicks = true;
		M.CreateRelay();
		GClockTicks = false;
		EXPECT_EQ(M.GetRelayState(), Round < 2 ? KVRELAY_STATE_RETRY : KVRELAY_STATE_IDLE);
	}
	ASSERT_TRUE(RunUntil(M, [&] { return !M.IsRelayThreadRunning(); }));
	for (int Frame = 0; Frame < 60; ++Frame)
		M.Tick();
	EXPECT_EQ(M.GetRelayState(), KVRELAY_STATE_IDLE);
}
} // namespace
} // namespace OnlineTest
