/*
 * Runs the friends client against the test service and compares the recorded callback texts.
 * Results arrive as events while the fixture pumps, so PumpUntilEvents comes before an event is
 * read. Events pile up during a test: counts and indexes are totals since its start, and an extra
 * early event shifts the later ones.
 */
#include "ServiceTestSupport.h"

using namespace OnlineTest;

TEST_F(ServiceFixture, FriendsLoginAddPageAndPeerData)
{
	LogIn();
	Friends.LoginFriends(0, 0);
	ASSERT_TRUE(PumpUntilEvents(1));
	EXPECT_EQ(Recorder.Events[0], "FriendsLogin 38");

	// A successful add gives two events, the result and then the friend's state, so the total goes
	// from 1 to 3. The failed add of Nobody gives one, 39 with code 8.
	Friends.AddFriend("Partner", "Glasshollow 3", 0);
	ASSERT_TRUE(PumpUntilEvents(3));
	EXPECT_EQ(Recorder.Events[1], "AddFriend 38 Partner");
	EXPECT_EQ(Recorder.Events[2], "Friend Partner 1 Glasshollow 3 127.0.0.1");
	Friends.AddFriend("Nobody", "", 0);
	ASSERT_TRUE(PumpUntilEvents(4));
	EXPECT_EQ(Recorder.Events[3], "AddFriend 39 8");

	Friends.PagePlayer("Partner", "hello");
	ASSERT_TRUE(PumpUntilEvents(6));
	EXPECT_EQ(Recorder.Events[4], "PageResult 38 Partner");
	EXPECT_EQ(Recorder.Events[5], "Pager Partner re: hello");
	Friends.PagePlayer("Nobody", "hello");
	ASSERT_TRUE(PumpUntilEvents(7));
	EXPECT_EQ(Recorder.Events[6], "PageResult 39 7 Nobody");

	const std::string Data(2516, 'd');
	Friends.PeerPlayer("Partner", reinterpret_cast<const uint8_t*>(Data.data()), static_cast<uint32_t>(Data.size()));
	ASSERT_TRUE(PumpUntilEvents(9));
	EXPECT_EQ(Recorder.Events[7], "PeerResult 38 Partner");
	EXPECT_EQ(Recorder.Events[8], "Peer Partner " + Data);
}

TEST_F(ServiceFixture, IgnoreListCodes)
{
	LogIn();
	EXPECT_EQ(Friends.AddIgnoreFriend(""), KVFRIENDS_NO_NAME);
	EXPECT_EQ(Friends.AddIgnoreFriend(nullptr), KVFRIENDS_NO_NAME);
	EXPECT_EQ(Service.Count(79), 0);
	// The rows depend on their order, as each starts from the list the previous one left. The last
	// puts Partner back for the list request below.
	const struct
	{
		bool Add;
		const char* Name;
		uint32_t Code;
	} Cases[] = {
		{true, "Partner", KVFRIENDS_OK},
		{true, "Partner", KVFRIENDS_ERROR_14},   // already ignored
		{true, "Nobody", KVFRIENDS_ERROR_13},    // unknown player
		{false, "Nobody", KVFRIENDS_ERROR_OTHER}, // 14 on removal is no special case
		{false, "Partner", KVFRIENDS_OK},
		{true, "Partner", KVFRIENDS_OK},
	};
	size_t Expected = 0;
	for (const auto& Case : Cases)
	{
		// The return value covers the call itself; the row's code arrives later in the event.
		EXPECT_EQ(Case.Add ? Friends.AddIgnoreFriend(Case.Name) : Friends.DelIgnoreFriend(Case.Name), KVFRIENDS_OK);
		ASSERT_TRUE(PumpUntilEvents(++Expected));
		EXPECT_EQ(Recorder.Events.back(),
		          std::string(Case.Add ? "Ignore " : "Unignore ") + std::to_string(Case.Code) + " " + Case.Name);
	}
	Friends.RequestIgnoreList();
	ASSERT_TRUE(PumpUntilEvents(Expected + 2));
	EXPECT_EQ(Recorder.Events[Expected], "IgnoreList " + std::to_string(KVFRIENDS_OK));
	EXPECT_EQ(Recorder.Events[Expected + 1], "Ignored Partner");
	EXPECT_EQ(Service.Ignored("Alice"), std::vector<std::string>{"Partner"});
}
