#include "ServiceTestSupport.h"

#include "online/clConnectElem.h"
#include "online/clDataList.h"

using namespace OnlineTest;

TEST_F(ServiceFixture, HandshakeSetsUpTheEncipheredChannelOnce)
{
	ASSERT_TRUE(ConnectRouter());
	clConnectElem* Element = Router.GetElement();
	ASSERT_TRUE(Element->IsSecure());
	EXPECT_EQ(Service.Count(219), 1);
	// A second call answers at once and sends nothing.
	EXPECT_TRUE(Element->InitializeSecureTransmission());
	EXPECT_TRUE(Login.Login("Alice", "secret", "1.05", true));
	ASSERT_TRUE(PumpUntilEvents(1));
	EXPECT_EQ(Service.Count(219), 1);
	EXPECT_EQ(Recorder.Events.back(), "Login 38");
}

TEST_F(ServiceFixture, HandshakeTimesOutAfterFiveSecondsWithoutAnAnswer)
{
	Service.SetAnswerKeyExchange(false);
	GClockTicks = true; // each reading of the clock advances it a second
	const uint32_t Start = GClock;
	EXPECT_FALSE(ConnectRouter());
	EXPECT_GE(GClock - Start, 5u);
	ASSERT_NE(Router.GetElement(), nullptr);
	EXPECT_FALSE(Router.GetElement()->IsSecure());
	// Nothing enciphered goes out over a channel that never came up.
	EXPECT_FALSE(Router.SendEncrypted(102, 1, nullptr));
	clDataList Body;
	EXPECT_FALSE(Router.SendEncrypted(102, 1, &Body));
}

TEST_F(ServiceFixture, LoginFailureRowsCarryTheServiceCode)
{
	const struct
	{
		const char* User;
		const char* Password;
		const char* Version;
		const char* Expected;
	} Cases[] = {
		{"Nobody", "secret", "1.05", "Login 39 1"},
		{"Alice", "wrong", "1.05", "Login 39 2"},
		{"Alice", "secret", TestService::LocalService::OldVersion(), "Login 39 11"},
		{"Alice", "secret", "1.05", "Login 38"},
	};
	ASSERT_TRUE(ConnectRouter());
	for (const auto& Case : Cases)
	{
		Recorder.Events.clear();
		ASSERT_TRUE(Login.Login(Case.User, Case.Password, Case.Version, true));
		ASSERT_TRUE(PumpUntilEvents(1)) << Case.User;
		EXPECT_EQ(Recorder.Events.back(), Case.Expected) << Case.User << " " << Case.Password;
	}
}

TEST_F(ServiceFixture, WaitModuleLoginCompletesTheRoadAndASecondLoginIsRefused)
{
	LogIn();
	EXPECT_EQ(Service.Count(102), 1);
	EXPECT_EQ(Service.Count(93), 1);
	EXPECT_EQ(Service.Count(77), 1);
	EXPECT_EQ(Service.Count(219), 2); // the wait module runs the handshake anew

	// A second client with the same account while the first is on.
	CConnection Other;
	CMsgQueue OtherQueue;
	clLoginService OtherLogin;
	FRecorder OtherRecorder;
	OtherLogin.Attach(&Other, &OtherQueue);
	OtherLogin.SetCallbacks(&OtherRecorder);
	ASSERT_TRUE(OtherLogin.Connect("127.0.0.1", Service.RouterPort()));
	OtherLogin.Login("Alice", "secret", "1.05", true);
	ASSERT_TRUE(PumpUntil([&] {
		while (CCurMessage* Record = Other.TakeMessage())
			OtherQueue.Push(Record);
		Other.IsConnected();
		return OtherLogin.OnLogin();
	}));
	EXPECT_EQ(OtherRecorder.Events.back(), "Login 39 3");
}

TEST_F(ServiceFixture, PlayerInfoMessageOfTheDayAndSystemPage)
{
	LogIn();
	Service.SetMessageOfTheDay("first", "second");
	Login.RequestPlayerInfo("Alice");
	Login.RequestMOTD("int");
	ASSERT_TRUE(PumpUntilEvents(2));
	EXPECT_EQ(Recorder.Events[0], "Info 38 Alice nickAlice");
	EXPECT_EQ(Recorder.Events[1], "Motd 38 first|second");

	// A text one past its bound makes the whole answer unreadable.
	Service.SetMessageOfTheDay("ok", std::string(513, 'x'));
	Login.RequestMOTD("int");
	Login.RequestPlayerInfo("Nobody");
	ASSERT_TRUE(PumpUntilEvents(3));
	EXPECT_EQ(Recorder.Events[2], "Info 39  "); // a failure reads no texts

	Service.PushToAll(181, {TestService::Item::LE32(185), TestService::Item::T("maintenance")});
	ASSERT_TRUE(PumpUntilEvents(4));
	EXPECT_EQ(Recorder.Events[3], "Page 185 maintenance");
	EXPECT_EQ(Recorder.Events.size(), 4u);
}

TEST_F(ServiceFixture, AccountCreationAndChangeTravelEnciphered)
{
	ASSERT_TRUE(ConnectRouter());
	Login.CreateAccount("1.05", "Bob", "pw1", "", "", "", "");
	ASSERT_TRUE(PumpUntilEvents(1));
	EXPECT_EQ(Recorder.Events.back(), "Created 38");
	Login.CreateAccount("1.05", "Bob", "pw1", "", "", "", "");
	ASSERT_TRUE(PumpUntilEvents(2));
	EXPECT_EQ(Recorder.Events.back(), "Created 39 6");
	EXPECT_EQ(Service.LastPassword("Bob"), "pw1");
	Recorder.Events.clear();
	LogIn("Bob", "pw1");
	Login.ModifyAccount("pw2", "", "", "", "");
	ASSERT_TRUE(PumpUntilEvents(1));
	EXPECT_EQ(Recorder.Events.back(), "Modified 38");
	EXPECT_EQ(Service.LastPassword("Bob"), "pw2");
}

TEST_F(ServiceFixture, KeepAliveAfterIdleOncePerInterval)
{
	LogIn();
	Pump();
	EXPECT_EQ(Service.Count(58), 0);
	GClock += 31;
	Pump();
	ASSERT_TRUE(PumpUntil([&] { return Service.Count(58) == 1; }));
	// Within the next interval no second one.
	GClock += 10;
	for (int I = 0; I < 20; ++I)
		Pump();
	GClock += 15;
	Pump();
	Router.IsConnected();
	EXPECT_EQ(Service.Count(58), 1);
	GClock += 40;
	Pump();
	EXPECT_TRUE(PumpUntil([&] { return Service.Count(58) == 2; }));
}

TEST_F(ServiceFixture, ADropMidSessionRaisesExactlyOneDisconnection)
{
	LogIn();
	Service.DropAll();
	ASSERT_TRUE(PumpUntilEvents(1));
	for (int I = 0; I < 50; ++I)
		Pump();
	ASSERT_EQ(Recorder.Events.size(), 1u);
	EXPECT_EQ(Recorder.Events[0], "Disconnected");
	EXPECT_FALSE(Login.IsAttached());
	// Requests are refused while detached.
	EXPECT_FALSE(Login.JoinWaitModule());
	EXPECT_EQ(Friends.AddIgnoreFriend("Partner"), KVFRIENDS_NOT_ATTACHED);
}

TEST_F(ServiceFixture, AHeaderAnnouncingMoreThanTheLargestFrameDropsTheConnection)
{
	LogIn();
	// 3000001 bytes announced, class 0, type 38.
	Service.SendRawToAll({0x2D, 0xC6, 0xC1, 0x00, 0x26, 0x14, 0x00});
	ASSERT_TRUE(PumpUntilEvents(1));
	EXPECT_EQ(Recorder.Events[0], "Disconnected");
}

TEST_F(ServiceFixture, AnUnresolvableHostFailsTheConnect)
{
	EXPECT_FALSE(Login.Connect("no-such-host.invalid", 1));
	EXPECT_FALSE(Login.Connect("256.1.1.1", Service.RouterPort()));
	EXPECT_EQ(Service.Accepted(), 0);
}
