// The chat lobby client against a chat server stand-in on loopback: the
// login and its MODE, PING and the challenge answered by the client itself,
// frames split and joined, messages and actions by target, name lists in
// deliveries of 50, the sends and their limits, the reconnect rule and a
// broken frame. Both sides are pumped by the test on one thread.
#include "KVChatKeys.h"
#include "OnlineTestSupport.h"
#include "ServiceTestSupport.h"
#include "service/LocalChat.h"

#include "online/KVChat.h"

#include <cstdio>
#include <cstring>

namespace OnlineTest
{
namespace
{
std::vector<std::string> GChatEvents;

void AddChatEvent(const std::string& Text) { GChatEvents.push_back(Text); }
std::string Num(int32_t V) { return std::to_string(V); }

void OnError(const char* Text) { AddChatEvent(std::string("Error ") + Text); }
void OnServerReply(const char* Text) { AddChatEvent(std::string("Reply ") + Text); }
void OnLogin() { AddChatEvent("Login"); }
void OnAway() { AddChatEvent("Away"); }
void OnBack() { AddChatEvent("Back"); }
void OnQuit(const char* Nick, const char* Reason) { AddChatEvent(std::string("Quit ") + Nick + " " + Reason); }
void OnJoin(const char* Nick, int32_t First, int32_t Second)
{
	AddChatEvent(std::string("Join ") + Nick + " " + Num(First) + " " + Num(Second));
}
void OnPart(const char* Nick, int32_t First, int32_t Second, const char* Reason)
{
	AddChatEvent(std::string("Part ") + Nick + " " + Num(First) + " " + Num(Second) + " [" + Reason + "]");
}
void OnNames(int32_t First, int32_t Second, const char* const* Names, uint32_t Count)
{
	std::string Text = "Names " + Num(First) + " " + Num(Second) + " " + Num(int32_t(Count));
	if (Count)
		Text += std::string(" ") + Names[0] + ".." + Names[Count - 1];
	AddChatEvent(Text);
}
std::string Style(int32_t Colour, int32_t Size, int32_t S1, int32_t S2, const char* Font)
{
	return Num(Colour) + "/" + Num(Size) + "/" + Num(S1) + "/" + Num(S2) + "/" + Font;
}
void OnPublic(const char* Nick, const char* Name, int32_t First, int32_t Second, const char* Text, int32_t Colour,
              int32_t Size, int32_t S1, int32_t S2, const char* Font)
{
	AddChatEvent(std::string("Public ") + Nick + " " + Name + " " + Num(First) + "." + Num(Second) + " " + Text + " " +
	             Style(Colour, Size, S1, S2, Font));
}
void OnPublicAction(const char* Nick, const char* Name, int32_t First, int32_t Second, const char* Text,
                    int32_t Colour, int32_t Size, int32_t S1, int32_t S2, const char* Font)
{
	AddChatEvent(std::string("PublicAction ") + Nick + " " + Name + " " + Num(First) + "." + Num(Second) + " " +
	             Text + " " + Style(Colour, Size, S1, S2, Font));
}
void OnPrivate(const char* Nick, const char* Name, const char* Text, int32_t Colour, int32_t Size, int32_t S1,
               int32_t S2, const char* Font)
{
	AddChatEvent(std::string("Private ") + Nick + " " + Name + " " + Text + " " + Style(Colour, Size, S1, S2, Font));
}
void OnPrivateAction(const char* Nick, const char* Name, const char* Text, int32_t Colour, int32_t Size, int32_t S1,
                     int32_t S2, const char* Font)
{
	AddChatEvent(std::string("PrivateAction ") + Nick + " " + Name + " " + Text + " " +
	             Style(Colour, Size, S1, S2, Font));
}
void OnPlayerAway(const char* Nick, const char* Text) { AddChatEvent(std::string("PlayerAway ") + Nick + " " + Text); }

class ChatClientTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		GClockTicks = false;
		KVClock_SetSource(&ManualClock);
		GChatEvents.clear();
		ASSERT_TRUE(KVChat_Create("Alice Smith"));
		KVChat_SetErrorCallback(&OnError);
		KVChat_SetServerReplyCallback(&OnServerReply);
		KVChat_SetLoginCallback(&OnLogin);
		KVChat_SetAwayCallback(&OnAway);
		KVChat_SetBackCallback(&OnBack);
		KVChat_SetQuitCallback(&OnQuit);
		KVChat_SetJoinCallback(&OnJoin);
		KVChat_SetPartCallback(&OnPart);
		KVChat_SetChannelNameListCallback(&OnNames);
		KVChat_SetPublicMessageCallback(&OnPublic);
		KVChat_SetPublicActionCallback(&OnPublicAction);
		KVChat_SetPrivateMessageCallback(&OnPrivate);
		KVChat_SetPrivateActionCallback(&OnPrivateAction);
		KVChat_SetPlayerAwayCallback(&OnPlayerAway);
	}
	void TearDown() override
	{
		KVChat_Destroy();
		KVClock_SetSource(nullptr);
	}

	// Connects and logs in as "alice"; the server's welcome is answered.
	void ConnectAndLogIn()
	{
		ASSERT_TRUE(KVChat_Connect("127.0.0.1", Server.Port()));
		ASSERT_TRUE(KVChat_Login("alice", "alice", "Alice Smith"));
		ASSERT_TRUE(ServerSees(2));
		Server.Take();
		Server.SendLine(":chat.test 001 alice :Welcome");
		ASSERT_TRUE(ServerSees(1));
		Server.Take();
		GChatEvents.clear();
	}
	// Pumps both sides until the server has received Count lines.
	bool ServerSees(size_t Count)
	{
		return Eventually([&] {
			KVChat_Process();
			Server.Pump();
			return Server.Lines().size() >= Count;
		});
	}
	// Pumps both sides until the client has raised Count events.
	bool ClientRaises(size_t Count)
	{
		return Eventually([&] {
			Server.Pump();
			KVChat_Process();
			return GChatEvents.size() >= Count;
		});
	}
	// Sends a line, then a marker the client reports, so that whatever the
	// line raised has arrived once the marker has.
	std::vector<std::string> EventsOf(const std::string& Line)
	{
		GChatEvents.clear();
		Server.SendLine(Line);
		Server.SendLine(":chat.test 306 alice :marker");
		EXPECT_TRUE(ClientRaises(1));
		EXPECT_TRUE(Eventually([&] {
			KVChat_Process();
			return !GChatEvents.empty() && GChatEvents.back() == "Away";
		}));
		std::vector<std::string> Out(GChatEvents.begin(), GChatEvents.end() - 1);
		GChatEvents.clear();
		return Out;
	}

	TestService::LocalChat Server;
};

TEST_F(ChatClientTest, LogsInAndAnswersPingAndTheChallengeByItself)
{
	ASSERT_TRUE(KVChat_Connect("127.0.0.1", Server.Port()));
	ASSERT_TRUE(KVChat_Login("alice", "alice", "Alice Smith"));
	ASSERT_TRUE(ServerSees(2));
	EXPECT_EQ(Server.Take(), (std::vector<std::string>{"NICK :alice", "USER alice +i 0 :Alice Smith"}));

	Server.SendLine(":chat.test 001 alice :Welcome");
	ASSERT_TRUE(ServerSees(1));
	EXPECT_EQ(Server.Take(), (std::vector<std::string>{"MODE alice :+i"}));
	EXPECT_EQ(GChatEvents, (std::vector<std::string>{"Login"}));

	Server.SendLine("PING :chat.test");
	ASSERT_TRUE(ServerSees(1));
	EXPECT_EQ(Server.Take(), (std::vector<std::string>{"PONG :chat.test"}));
	EXPECT_EQ(GChatEvents.size(), 1u) << "PING raises no callback";

	// The token is worked out here from the shared keys: each character of
	// nick, user and the number in hexadecimal, keyed and mapped.
	const uint32_t Number = 3735928559u;
	char Text[64];
	std::snprintf(Text, sizeof(Text), "alicealice%08x", Number);
	std::string Expected;
	for (size_t I = 0; Text[I]; ++I)
		Expected += KVChatAlphabet[(uint8_t(KVChatChallengeKey1[I % 36]) ^ uint8_t(KVChatChallengeKey2[I % 57]) ^
		                            uint8_t(Text[I])) %
		                           62];
	Server.SendLine("AUTH 3735928559");
	ASSERT_TRUE(ServerSees(1));
	EXPECT_EQ(Server.Take(), (std::vector<std::string>{"IAM :" + Expected}));
}

TEST_F(ChatClientTest, FramesSplitOverReadsWaitAndJoinedFramesAreBothRead)
{
	ConnectAndLogIn();
	const std::vector<uint8_t> First = Server.Frame(":bob!b@h QUIT :gone");
	const std::vector<uint8_t> Second = Server.Frame(":carol!c@h QUIT :away");
	// The first frame's head and part of its body; nothing can be read yet.
	Server.SendRaw(std::vector<uint8_t>(First.begin(), First.begin() + 5));
	ASSERT_TRUE(Eventually([&] { return KVChat_Process() && KVChat_GetClient()->ReceiveFifo.Count == 5; }))
	    << "the part is held back, not read";
	EXPECT_TRUE(GChatEvents.empty());
	// Its rest and the whole second frame in one write.
	std::vector<uint8_t> Rest(First.begin() + 5, First.end());
	Rest.insert(Rest.end(), Second.begin(), Second.end());
	Server.SendRaw(Rest);
	ASSERT_TRUE(ClientRaises(2));
	EXPECT_EQ(GChatEvents, (std::vector<std::string>{"Quit bob gone", "Quit carol away"}));
}

// What each received line raises, one table: messages and actions by target,
// the lobby-group channel's numbers, the replies and commands with handlers
// of their own, and the lines that must raise nothing.
TEST_F(ChatClientTest, ReceivedLinesRaiseTheirCallbacks)
{
	ConnectAndLogIn();
	const std::string Payload = "Bob B%255%9%1%0%Arial%hello %there";
	struct FCase
	{
		std::string Line;
		std::vector<std::string> Events;
	};
	const FCase Cases[] = {
	    {":bob!b@h PRIVMSG #LobbyGrp7.3 :" + Payload, {"Public bob Bob B 7.3 hello %there 255/9/1/0/Arial"}},
	    {":bob!b@h PRIVMSG #LobbyGrp7.3 :\x01" "ACTION " + Payload + "\x01",
	     {"PublicAction bob Bob B 7.3 hello %there 255/9/1/0/Arial"}},
	    {":bob!b@h PRIVMSG alice :" + Payload, {"Private bob Bob B hello %there 255/9/1/0/Arial"}},
	    {":bob!b@h PRIVMSG alice :\x01" "ACTION " + Payload + "\x01",
	     {"PrivateAction bob Bob B hello %there 255/9/1/0/Arial"}},
	    {":bob!b@h PRIVMSG #PrvGroup4 :" + Payload, {}},
	    {":bob!b@h PRIVMSG alice :\x01VERSION " + Payload + "\x01", {}},
	    {":bob!b@h PRIVMSG alice :Bob%255%9%1%Arial%five fields", {}},
	    {":bob!b@h PRIVMSG alice :Bob%2x5%9%1%0%Arial%bad number", {}},
	    {":bob!b@h PRIVMSG alice :%255%9%1%0%Arial%no name", {}},
	    // A display name longer than the field is cut to it.
	    {":bob!b@h PRIVMSG alice :ABCDEFGHIJKLMNOPQRST%1%2%3%4%F%t", {"Private bob ABCDEFGHIJKLMNO t 1/2/3/4/F"}},
	    {":bob!b@h JOIN #LobbyGrp7.3", {"Join bob 7 3"}},
	    {":bob!b@h JOIN #PrvGroup4", {}},
	    {":bob!b@h PART #LobbyGrp7.3 :bye", {"Part bob 7 3 [bye]"}},
	    {":bob!b@h PART #LobbyGrpx", {"Part bob -1 -1 []"}},
	    {":bob!b@h QUIT", {}},
	    {"ERROR :closing link", {"Error closing link"}},
	    {"ERROR", {}},
	    {":chat.test 301 alice bob :at lunch", {"PlayerAway bob at lunch"}},
	    {":chat.test 305 alice :back", {"Back"}},
	    {":chat.test 372 alice :- motd line", {"Reply - motd line"}},
	    {":chat.test 433 alice bob :nick in use", {}},
	    {":bob!b@h TOPIC #LobbyGrp7.3 :new topic", {"Reply #LobbyGrp7.3 new topic"}},
	    {":bob!b@h FROBNICATE x", {"Reply x"}},
	    {":bob!b@h NICK bobby", {}},
	};
	for (const FCase& Case : Cases)
		EXPECT_EQ(EventsOf(Case.Line), Case.Events) << Case.Line;
}

TEST_F(ChatClientTest, AfterItsOwnNickChangesPrivateMessagesFollowTheNewNick)
{
	ConnectAndLogIn();
	const std::string Payload = "Bob%1%2%3%4%F%hi";
	EXPECT_EQ(EventsOf(":carol!c@h NICK alicia"), std::vector<std::string>{}) << "another's nick";
	EXPECT_EQ(EventsOf(":bob!b@h PRIVMSG alicia :" + Payload), std::vector<std::string>{});
	EventsOf(":alice!a@h NICK alicia");
	EXPECT_STREQ(KVChat_GetClient()->GetNick(), "alicia");
	EXPECT_EQ(EventsOf(":bob!b@h PRIVMSG alicia :" + Payload),
	          std::vector<std::string>{"Private bob Bob hi 1/2/3/4/F"});
	EXPECT_EQ(EventsOf(":bob!b@h PRIVMSG alice :" + Payload), std::vector<std::string>{});
}

TEST_F(ChatClientTest, NameListsArriveInDeliveriesOfFifty)
{
	ConnectAndLogIn();
	std::string Many;
	for (int I = 0; I < 120; ++I)
		Many += (I % 3 == 0 ? "@n" : "n") + std::to_string(I) + " ";
	EXPECT_EQ(EventsOf(":chat.test 353 alice #LobbyGrp5.2 :" + Many),
	          (std::vector<std::string>{"Names 5 2 50 n0..n49", "Names 5 2 50 n50..n99"}));
	EXPECT_EQ(EventsOf(":chat.test 366 alice #LobbyGrp5.2 :End"),
	          (std::vector<std::string>{"Names 5 2 20 n100..n119"}));

	// No names reply before the end: an empty list.
	EXPECT_EQ(EventsOf(":chat.test 366 alice #LobbyGrp6.1 :End"), (std::vector<std::string>{"Names 6 1 0"}));
	// A list for another channel closes the one being gathered; names are
	// cut to their slot and lose one leading mark.
	EventsOf(":chat.test 353 alice #LobbyGrp5.2 :+verylongname12 b");
	EXPECT_EQ(EventsOf(":chat.test 353 alice #LobbyGrp8.8 :c"), (std::vector<std::string>{"Names 5 2 2 verylongna..b"}));
	EXPECT_EQ(EventsOf(":chat.test 366 alice #LobbyGrp9.9 :End"),
	          (std::vector<std::string>{"Names 8 8 1 c..c", "Names 9 9 0"}));
	// A private group's names are gathered but never delivered as a lobby's.
	EXPECT_EQ(EventsOf(":chat.test 353 alice #PrvGroup3 :x y"), std::vector<std::string>{});
	EXPECT_EQ(EventsOf(":chat.test 366 alice #PrvGroup3 :End"), std::vector<std::string>{});
	EXPECT_EQ(EventsOf(":chat.test 353 alice #other :x y"), std::vector<std::string>{});
}

TEST_F(ChatClientTest, SendsCarryTheirCommandsAndStyledPayloads)
{
	ConnectAndLogIn();
	KVChat_SetTextColor(255);
	KVChat_SetTextSize(12);
	KVChat_SetTextStyle1(1);
	KVChat_SetTextStyle2(2);
	KVChat_SetFontName("Mono");
	EXPECT_EQ(KVChat_GetTextSize(), 12);
	EXPECT_STREQ(KVChat_GetFontName(), "Mono");
	const std::string Text256(256, 'x');
	EXPECT_FALSE(KVChat_SendToPlayer("bob", (Text256 + "y").c_str())) << "257 characters";

	ASSERT_TRUE(KVChat_JoinLobbyChannel(3, 7));
	ASSERT_TRUE(KVChat_SendToLobbyChannel(3, 7, "hi all"));
	ASSERT_TRUE(KVChat_ActionToPlayer("bob", "waves"));
	ASSERT_TRUE(KVChat_SendToPlayer("bob", Text256.c_str()));
	ASSERT_TRUE(KVChat_JoinPrivateGroup(4, "k3y"));
	ASSERT_TRUE(KVChat_SendToPrivateGroup(4, "psst"));
	ASSERT_TRUE(KVChat_LeavePrivateGroup(4));
	ASSERT_TRUE(KVChat_LeaveChannel(3, 7, "I LEAVE"));
	ASSERT_TRUE(KVChat_IgnorePlayer("bob"));
	ASSERT_TRUE(KVChat_UnignorePlayer("bob"));
	ASSERT_TRUE(KVChat_SetAway("brb"));
	ASSERT_TRUE(KVChat_SetBack());
	// A player's text cannot start a command of its own.
	ASSERT_TRUE(KVChat_SendToPlayer("bob", "hi\r\nQUIT :forged"));
	ASSERT_TRUE(KVChat_Quit("I QUIT"));
	ASSERT_TRUE(ServerSees(14));
	EXPECT_EQ(Server.Take(), (std::vector<std::string>{
	                             "JOIN :#LobbyGrp7.3",
	                             "PRIVMSG #LobbyGrp7.3 :Alice Smith%255%12%1%2%Mono%hi all",
	                             "PRIVMSG bob :\x01" "ACTION Alice Smith%255%12%1%2%Mono%waves\x01",
	                             "PRIVMSG bob :Alice Smith%255%12%1%2%Mono%" + Text256,
	                             "JOIN #PrvGroup4 :k3y",
	                             "PRIVMSG #PrvGroup4 :Alice Smith%255%12%1%2%Mono%psst",
	                             "PART :#PrvGroup4",
	                             "PART #LobbyGrp7.3 :I LEAVE",
	                             "SILENCE :+bob!*@*",
	                             "SILENCE :-bob!*@*",
	                             "AWAY :brb",
	                             "AWAY",
	                             "PRIVMSG bob :Alice Smith%255%12%1%2%Mono%hiQUIT :forged",
	                             "QUIT :I QUIT",
	                         }));
	EXPECT_EQ(KVChat_GetClient()->GetChannelKey("#PrvGroup4"), std::string("k3y"));
	EXPECT_FALSE(KVChat_SendToPlayer("bob", "after quit")) << "the link is closed";
	EXPECT_TRUE(Eventually([&] {
		Server.Pump();
		return Server.ClientClosed();
	}));
}

// The same server again: refused for 20 seconds after the last connect
// unless still connected; another server closes the link first.
TEST_F(ChatClientTest, AReconnectToTheSameServerWaitsTwentySeconds)
{
	ASSERT_TRUE(KVChat_Connect("127.0.0.1", Server.Port()));
	EXPECT_TRUE(KVChat_Connect("127.0.0.1", Server.Port())) << "still connected";
	ASSERT_TRUE(KVChat_Disconnect());
	GClock += KVCHAT_RECONNECT_SECONDS - 1;
	EXPECT_FALSE(KVChat_Connect("127.0.0.1", Server.Port()));
	GClock += 1;
	EXPECT_TRUE(KVChat_Connect("127.0.0.1", Server.Port()));

	TestService::LocalChat Other;
	EXPECT_TRUE(KVChat_Connect("127.0.0.1", Other.Port()));
	EXPECT_TRUE(Eventually([&] {
		Server.Pump();
		return Server.ClientClosed();
	})) << "the first link was closed";
}

// A frame that cannot be read closes the link and the pump says so; so
// does a link the server closed.
TEST_F(ChatClientTest, ABrokenFrameOrAClosedLinkEndsTheConnection)
{
	const std::vector<std::vector<uint8_t>> Broken = {
	    {0x20, 0x00, 0x00},                           // longer than any line ever sent
	    {0x00, 0x05, 1, 2, 3, 4, 5},                  // not whole blocks
	    {0x00, 0x0A, 1, 2, 3, 4, 5, 6, 7, 8, 0x40, 0}, // claims more than it holds
	};
	for (const auto& Bytes : Broken)
	{
		ConnectAndLogIn();
		Server.SendRaw(Bytes);
		EXPECT_TRUE(Eventually([&] { return !KVChat_Process(); }));
		EXPECT_FALSE(KVChat_GetClient()->Connected);
		Server.DropClient();
		GClock += KVCHAT_RECONNECT_SECONDS;
	}
	ConnectAndLogIn();
	Server.DropClient();
	EXPECT_TRUE(Eventually([&] { return !KVChat_Process(); }));
}

TEST_F(ChatClientTest, TheDisplayNameIsKeptScrambled)
{
	char Name[16] = {};
	ASSERT_TRUE(KVChat_GetIdentity(Name));
	EXPECT_STREQ(Name, "Alice Smith");
	const char* Scrambled = KVChat_GetClient()->GetScrambledIdentity();
	EXPECT_EQ(std::strlen(Scrambled), 22u) << "two letters per byte";
	EXPECT_EQ(std::strstr(Scrambled, "Alice"), nullptr);
	for (const char* P = Scrambled; *P; ++P)
		EXPECT_NE(std::strchr(KVChatAlphabet, *P), nullptr);
	// A name past 15 characters keeps its first 15; every byte survives.
	ASSERT_TRUE(KVChat_SetIdentity("\xE9\xFF" "bcdefghijklmnopq"));
	ASSERT_TRUE(KVChat_GetIdentity(Name));
	EXPECT_STREQ(Name, "\xE9\xFF" "bcdefghijklmn");
}

TEST(ChatClientWithoutClientTest, EveryFunctionRefusesOrDoesNothing)
{
	EXPECT_EQ(KVChat_GetClient(), nullptr);
	EXPECT_FALSE(KVChat_Process());
	EXPECT_FALSE(KVChat_Connect("127.0.0.1", 1));
	EXPECT_FALSE(KVChat_Login("a", "b", "c"));
	EXPECT_FALSE(KVChat_SendToPlayer("bob", "x"));
	EXPECT_FALSE(KVChat_Quit("x"));
	char Name[16] = "kept";
	EXPECT_FALSE(KVChat_GetIdentity(Name));
	EXPECT_STREQ(Name, "kept");
	KVChat_SetTextColor(5);
	EXPECT_EQ(KVChat_GetTextColor(), 0);
	// Not connected: a send fails, and a login with an empty nick sends nothing.
	ASSERT_TRUE(KVChat_Create("x"));
	EXPECT_FALSE(KVChat_Create("y")) << "one client per process";
	EXPECT_FALSE(KVChat_SendToPlayer("bob", "x"));
	EXPECT_FALSE(KVChat_Login("", "user", "full"));
	KVChat_Destroy();
}

TEST(ChatNamesTest, ChannelNamesAndPayloadsReadBack)
{
	EXPECT_EQ(KVChat_LobbyChannelName(3, 7), "#LobbyGrp7.3");
	EXPECT_EQ(KVChat_PrivateGroupName(-2), "#PrvGroup-2");
	struct FCase
	{
		const char* Name;
		EChatChannel Kind;
		int32_t First, Second;
	};
	const FCase Cases[] = {
	    {"#LobbyGrp7.3", EChatChannel::LobbyGroup, 7, 3}, {"#LobbyGrp7", EChatChannel::LobbyGroup, 7, -1},
	    {"#LobbyGrp", EChatChannel::LobbyGroup, -1, -1},  {"#PrvGroup12", EChatChannel::PrivateGroup, -1, 12},
	    {"#GrpChnId5", EChatChannel::Group, -1, 5},       {"#lobbygrp1.2", EChatChannel::Other, -1, -1},
	    {"", EChatChannel::Other, -1, -1},
	};
	for (const FCase& Case : Cases)
	{
		int32_t First = 0, Second = 0;
		EXPECT_EQ(KVChat_ReadChannel(Case.Name, &First, &Second), Case.Kind) << Case.Name;
		EXPECT_EQ(First, Case.First) << Case.Name;
		EXPECT_EQ(Second, Case.Second) << Case.Name;
	}
	clChatPayload Payload;
	ASSERT_TRUE(KVChat_ReadPayload("N%-1%+2% 3%4%F%", Payload));
	EXPECT_EQ(Payload.Colour, -1);
	EXPECT_EQ(Payload.Style1, 3);
	EXPECT_STREQ(Payload.Text, "");
	EXPECT_FALSE(KVChat_ReadPayload("N%1%2%3%4%F", Payload)) << "no sixth '%'";
	EXPECT_FALSE(KVChat_ReadPayload("N%1%2%3%4%%text", Payload)) << "empty font";
}

TEST(ChatChannelKeysTest, KeysAreRecordedFoundAndCutOut)
{
	clGLIRCLib Client;
	EXPECT_TRUE(Client.AddChannelKey("#PrvGroup1", "one"));
	EXPECT_TRUE(Client.AddChannelKey("#PrvGroup11", "eleven"));
	EXPECT_TRUE(Client.AddChannelKey("#PrvGroup2", "abcdefghijklmnopqrstuvwxyz"));
	EXPECT_FALSE(Client.AddChannelKey("#PrvGroup3", "has#hash"));
	EXPECT_STREQ(Client.GetChannelKey("#PrvGroup11"), "eleven");
	EXPECT_STREQ(Client.GetChannelKey("#PrvGroup2"), "abcdefghijklmnopqrstuvwx") << "24 characters at most";
	Client.RemoveChannelKey("#PrvGroup1");
	EXPECT_STREQ(Client.GetChannelKey("#PrvGroup1"), "");
	EXPECT_STREQ(Client.GetChannelKey("#PrvGroup11"), "eleven");
	// The keys hold 2048 characters; what would not fit is not recorded.
	clGLIRCLib Full;
	int Added = 0;
	while (Full.AddChannelKey(("#PrvGroup" + std::to_string(Added)).c_str(), "0123456789"))
		++Added;
	EXPECT_GT(Added, 90);
	EXPECT_STREQ(Full.GetChannelKey(("#PrvGroup" + std::to_string(Added - 1)).c_str()), "0123456789");
	EXPECT_STREQ(Full.GetChannelKey(("#PrvGroup" + std::to_string(Added)).c_str()), "");
}
} // namespace
} // namespace OnlineTest
