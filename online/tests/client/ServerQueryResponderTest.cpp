// The server-browser answers over loopback UDP, with the library's
// millisecond clock in the test's hand: ping, game id, status with its
// sections and parts, verification only from a master server, the next free
// query port, the heartbeats and their doubling interval, and the budget a
// single source may draw.
#include "OnlineTestSupport.h"
#include "ServiceTestSupport.h"

#include "online/ServerQueryResponder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace OnlineTest
{
namespace
{
using FBytes = std::vector<uint8_t>;

// Opens a UDP socket on loopback. Port 0 lets the system choose a free one, reported through
// Bound. On failure the socket is closed and -1 returned, so a caller can treat a taken port as a
// reason to skip.
int UdpOn(uint16_t Port, uint16_t* Bound = nullptr)
{
	const int Handle = ::socket(AF_INET, SOCK_DGRAM, 0);
	sockaddr_in A{};
	A.sin_family = AF_INET;
	A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	A.sin_port = htons(Port);
	if (Handle < 0 || ::bind(Handle, reinterpret_cast<sockaddr*>(&A), sizeof(A)) != 0)
	{
		if (Handle >= 0)
			::close(Handle);
		return -1;
	}
	// Reads the address back from the socket, because with port 0 the structure still holds 0
	// after bind.
	socklen_t Length = sizeof(A);
	::getsockname(Handle, reinterpret_cast<sockaddr*>(&A), &Length);
	if (Bound)
		*Bound = ntohs(A.sin_port);
	return Handle;
}

// The hosted game as the responder's callbacks see it. They are plain function pointers and find
// the object through User, so changing InRoom or Rules takes effect with the next query, without
// registering again.
struct FHosted
{
	bool InRoom = true;
	int Rules = 2;
	static void Status(void* User)
	{
		if (static_cast<FHosted*>(User)->InRoom)
			ServerQueryResponder_AddStatus("Mine", "Mission", "Quarry", "1.05", true, 1, 2);
	}
	static void Rules_(void* User)
	{
		const FHosted& H = *static_cast<FHosted*>(User);
		if (!H.InRoom)
			return;
		ServerQueryResponder_AddRule("Mode", "Coop");
		// The count includes "Mode", hence the start at 1: Rules = 2 adds "Mode" and "R1". Each
		// further rule has a 200-character value, which is how the tests make an answer large.
		for (int I = 1; I < H.Rules; ++I)
			ServerQueryResponder_AddRule(("R" + std::to_string(I)).c_str(), std::string(200, 'v').c_str());
	}
	// The five empty fields appear as five bytes of value 1 after the name in the answer.
	static void Players(void*) { ServerQueryResponder_AddPlayer("Alice", "", "", "", "", ""); }
};

class ServerQueryResponderTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Budgets and heartbeats run on this clock, so they move only when a test changes
		// GClockMs.
		KVClock_SetMsSource(&ManualClockMs);
		Browser = UdpOn(0);
		ASSERT_GE(Browser, 0);
		FServerQueryAnswers Answers;
		Answers.WantStatus = &FHosted::Status;
		Answers.WantRules = &FHosted::Rules_;
		Answers.WantPlayers = &FHosted::Players;
		Answers.User = &Hosted;
		ServerQueryResponder_SetAnswers(Answers);
		ServerQueryResponder_SetMasterServers("127.0.0.1", "", "127.0.0.1");
	}
	void TearDown() override
	{
		ServerQueryResponder_Close();
		// Takes back the pointer to Hosted, which is destroyed with the fixture while the
		// responder's state is global.
		ServerQueryResponder_SetAnswers(FServerQueryAnswers());
		::close(Browser);
		KVClock_SetMsSource(nullptr);
	}
	void Send(const std::string& Query)
	{
		sockaddr_in A{};
		A.sin_family = AF_INET;
		A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		// The port is asked for on each send, since it depends on how the test started the
		// responder.
		A.sin_port = htons(ServerQueryResponder_QueryPort());
		::sendto(Browser, Query.data(), Query.size(), 0, reinterpret_cast<sockaddr*>(&A), sizeof(A));
	}
	// The next datagram for the browser, polling the responder meanwhile.
	static FBytes Next(int Socket)
	{
		FBytes Out;
		// The responder does its work inside Poll, on this same thread, so the loop alternates
		// between driving it and looking at the socket without blocking. If nothing arrives in
		// time the result is empty.
		Eventually([&] {
			ServerQueryResponder_Poll();
			pollfd P{Socket, POLLIN, 0};
			if (::poll(&P, 1, 0) != 1)
				return false;
			Out.resize(4096);
			const ssize_t Got = ::recv(Socket, Out.data(), Out.size(), 0);
			Out.resize(Got > 0 ? static_cast<size_t>(Got) : 0);
			return true;
		});
		return Out;
	}
	// Sends the query, then a game-id query: the first answer shows whether
	// the query got one, without waiting for a silence.
	FBytes AnswerTo(const std::string& Query)
	{
		Send(Query);
		Send("g");
		FBytes First = Next(Browser);
		// A leading 'G' after another kind of query means that the query itself got no answer.
		// This needs a non-empty query.
		if (First.size() >= 1 && First[0] == 'G' && Query[0] != 'g')
			return {};
		// Takes the game-id answer off the socket, or the next call would mistake it for its own.
		// It removes one datagram, so AnswerTo suits answers that fit in a single part.
		Next(Browser);
		return First;
	}
	static std::string Text(const FBytes& B) { return std::string(B.begin(), B.end()); }

	int Browser = -1;
	FHosted Hosted;
};

// The answer's items after "EYE1": strings (length byte + 1) and single bytes;
// the end of the rules and an empty string are alike, a byte 1.
std::vector<std::string> Items(const FBytes& Answer)
{
	// The answer must have at least 8 bytes, four of header and four of token; with fewer than
	// four the subtraction for End would wrap around. Callers check the size or know the answer to
	// be long enough.
	std::vector<std::string> Out;
	size_t I = 4;
	const size_t End = Answer.size() - 4; // the reply token
	while (I < End)
	{
		const uint8_t L = Answer[I];
		// 0x3F is taken as the flags byte before a player, so a string of 62 characters would be
		// misread here. The tests' strings are far shorter or 200 long.
		if (L == 1 || L == 0x3F)
		{
			Out.push_back(L == 1 ? "<1>" : "<flags>");
			++I;
			continue;
		}
		// The length byte counts itself: "testid" is stored as 7 and six characters, so the text
		// runs from I + 1 to I + 7 and the next item starts at I + 7.
		Out.push_back(std::string(Answer.begin() + I + 1, Answer.begin() + I + L));
		I += L;
	}
	return Out;
}

TEST_F(ServerQueryResponderTest, QueriesGetTheirAnswers)
{
	ASSERT_EQ(ServerQueryResponder(40000, true, nullptr, 0, "ghilc", 0x5A17C3E9u, 0x0BADF00Du), 1);
	// The query port is the game port plus an offset: 40000 + 123.
	EXPECT_EQ(ServerQueryResponder_QueryPort(), 40123);
	struct Case
	{
		std::string Query;
		std::string Answer; // empty: none
	} Cases[] = {
	    {"p1234", "P1234"},
	    {"p" + std::string(18, 'x'), "P" + std::string(18, 'x')},
	    {"p" + std::string(19, 'x'), ""},
	    {"g", "Gghilc"},
	    {"vABCDEFG", ""},
	    {"vABCDEFGHI", ""},
	    {"x", ""},
	};
	// A ping is echoed with a capital P up to 19 bytes in all; 20 bytes get nothing. A
	// verification query needs exactly eight bytes after the 'v', so seven and nine are both
	// refused.
	for (const Case& C : Cases)
		EXPECT_EQ(Text(AnswerTo(C.Query)), C.Answer) << C.Query;
	const FBytes Verified = AnswerTo("vABCDEFGH");
	ASSERT_EQ(Verified.size(), 5u);
	EXPECT_EQ(Verified[0], 'V');
	// The two numbers must be the ones given at the start above, as the answer is computed from
	// them and the eight bytes sent.
	const uint32_t Expected = ServerQueryResponder_Verify(reinterpret_cast<const uint8_t*>("ABCDEFGH"), 0x5A17C3E9u,
	                                                      0x0BADF00Du);
	// The four bytes come lowest first. The last one is widened before its shift, because a byte
	// of 0x80 or more shifted by 24 would not fit a signed int.
	EXPECT_EQ(Verified[1] | Verified[2] << 8 | Verified[3] << 16 | uint32_t(Verified[4]) << 24, Expected);
}

TEST_F(ServerQueryResponderTest, VerificationIsAnsweredOnlyToAMasterServersOwnAddress)
{
	// The same first three bytes are not enough.
	ServerQueryResponder_SetMasterServers("127.0.0.2", "", "127.0.0.2");
	ASSERT_EQ(ServerQueryResponder_Start(40000, true, nullptr), 1);
	EXPECT_EQ(Text(AnswerTo("vABCDEFGH")), "");
	// Without the register flag pings are not answered.
	ASSERT_EQ(ServerQueryResponder_Start(40000, false, nullptr), 1);
	EXPECT_EQ(Text(AnswerTo("p1")), "");
}

TEST_F(ServerQueryResponderTest, AStatusAnswerCarriesItsSectionsAndSplitsIntoParts)
{
	ASSERT_EQ(ServerQueryResponder(40000, false, nullptr, 0, "testid", 1, 2), 1);
	Send("s");
	const FBytes One = Next(Browser);
	// Guards the header and token reads that follow, here and in Items.
	ASSERT_GE(One.size(), 8u);
	EXPECT_EQ(Text(FBytes(One.begin(), One.begin() + 4)), "EYE1");
	// The game's id and port come first (40000, not the query port), then the status fields with
	// true written as "1", the rules in pairs, the end byte, and the player with a flags byte in
	// front.
	EXPECT_EQ(Items(One), (std::vector<std::string>{"testid", "40000", "Mine", "Mission", "Quarry", "1.05", "1", "1",
	                                                "2", "Mode", "Coop", "R1", std::string(200, 'v'), "<1>",
	                                                "<flags>", "Alice", "<1>", "<1>", "<1>", "<1>", "<1>"}));
	// With the room gone: no status, no rules, the end byte and the players.
	Hosted.InRoom = false;
	Send("s");
	const FBytes Gone = Next(Browser);
	EXPECT_EQ(Items(Gone), (std::vector<std::string>{"testid", "40000", "<1>", "<flags>", "Alice", "<1>", "<1>", "<1>", "<1>", "<1>"}));
	// The token is the last four bytes of a datagram and is taken from the end, because the length
	// in front of it varies.
	const auto TokenOf = [](const FBytes& B) { return FBytes(B.end() - 4, B.end()); };
	EXPECT_NE(TokenOf(One), TokenOf(Gone)) << "every status answer has a new token";

	Hosted.InRoom = true;
	// Eight long rules of 204 bytes each, 1632 in all, no longer fit in one part. The first part
	// is filled to its limit before the token is added.
	Hosted.Rules = 9;
	Send("s");
	const FBytes First = Next(Browser);
	const FBytes Second = Next(Browser);
	EXPECT_EQ(First.size(), KVSQR_PART_SIZE + 4u);
	ASSERT_GE(Second.size(), 8u);
	EXPECT_EQ(Text(FBytes(Second.begin(), Second.begin() + 4)), "EYE2");
	// Parts of one answer share the token, while separate answers differ, so a receiver can tell
	// which parts belong together.
	EXPECT_EQ(TokenOf(First), TokenOf(Second));
}

TEST_F(ServerQueryResponderTest, OneSourceDrawsAtMostItsBudgetEachSecond)
{
	Hosted.Rules = 6; // about 1.1 kB an answer
	ASSERT_EQ(ServerQueryResponder_Start(40000, false, nullptr), 1);
	int Answered = 0;
	// The clock stands still, so the six queries fall into one second. Three answers of about 1.1
	// kB go out, and the other three queries are met with silence.
	for (int I = 0; I < 6; ++I)
		Answered += AnswerTo("s").empty() ? 0 : 1;
	EXPECT_EQ(Answered, 3);
	GClockMs += 1000;
	EXPECT_FALSE(AnswerTo("s").empty()) << "a new second, a new budget";
}

TEST_F(ServerQueryResponderTest, ATakenQueryPortMovesUpAndTheHeartbeatsCarryIt)
{
	// Polling before any start has to be harmless: it returns 0 and leaves a reason in LastError.
	EXPECT_EQ(ServerQueryResponder_Poll(), 0);
	EXPECT_STREQ(ServerQueryResponder_LastError(), "not initialized");
	uint16_t Taken = 0;
	// The system picks the port to block, and the game port is worked out backwards from it. With
	// 41000 taken, the game port is 40877, the preferred query port is 41000, and the responder
	// has to move on to 41001.
	const int Blocker = UdpOn(0, &Taken);
	ASSERT_GE(Blocker, 0);
	// Heartbeats go to a fixed port, so the test has to own it to see them.
	const int Master = UdpOn(KVSQR_MASTER_PORT);
	if (Master < 0)
	{
		::close(Blocker);
		GTEST_SKIP() << "the master servers' port is taken on this machine";
	}
	ASSERT_EQ(ServerQueryResponder(static_cast<uint16_t>(Taken - KVSQR_QUERY_PORT_OFFSET), true, nullptr, 0, "beatid",
	                               1, 2),
	          1);
	EXPECT_EQ(ServerQueryResponder_QueryPort(), Taken + 1);
	const std::string Beat = "\\hb\\" + std::to_string(Taken + 1) + "\\beatid";
	EXPECT_EQ(Text(Next(Master)), Beat) << "the first poll beats at once";
	// The intervals double: 15 s, then 30 s.
	const uint32_t Waits[] = {15000, 30000, 60000};
	for (uint32_t Wait : Waits)
	{
		// Stops one millisecond short of the interval, then adds the last one, so each beat is
		// shown to be due at exactly 15000, 30000 and 60000 ms after the one before.
		GClockMs += Wait - 1;
		ServerQueryResponder_Poll();
		pollfd P{Master, POLLIN, 0};
		// Waits 50 ms of real time, so that a beat sent too early has time to arrive and be
		// noticed.
		EXPECT_EQ(::poll(&P, 1, 50), 0) << "not due before " << Wait;
		GClockMs += 1;
		EXPECT_EQ(Text(Next(Master)), Beat);
	}
	::close(Master);
	::close(Blocker);
}
} // namespace
} // namespace OnlineTest
