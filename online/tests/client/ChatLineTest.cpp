// Chat lines: the builder's shape and limits, line breaks in a player's text
// that must not start a command of their own, and the reader on well-formed
// and broken lines.
#include "online/clChatLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::string Build(const char* Command, const std::vector<std::string>& Params, bool* Ok = nullptr)
{
	std::vector<const char*> Pointers;
	for (const std::string& P : Params)
		Pointers.push_back(P.c_str());
	ExtAlloc::string Out;
	const bool Built =
	    clChatLine_Build(Command, Pointers.data(), static_cast<uint32_t>(Pointers.size()), Out);
	if (Ok)
		*Ok = Built;
	return Built ? std::string(Out.c_str()) : "<refused>";
}

TEST(ChatLineTest, LinesHaveTheirShapeAndLimits)
{
	EXPECT_EQ(Build("QUIT", {}), "QUIT\r\n");
	EXPECT_EQ(Build("QUIT", {"I QUIT"}), "QUIT :I QUIT\r\n");
	EXPECT_EQ(Build("USER", {"u", "+i", "0", "Full Name"}), "USER u +i 0 :Full Name\r\n");
	EXPECT_EQ(Build("MODE", std::vector<std::string>(16, "x")), "<refused>") << "at most 15 parameters";

	// The last parameter is cut to fit 510 characters; a middle one that
	// does not fit refuses the line.
	const std::string Long(600, 'a');
	const std::string Cut = Build("PRIVMSG", {"#c", Long});
	EXPECT_EQ(Cut.size(), 512u);
	EXPECT_EQ(Cut.substr(0, 13), "PRIVMSG #c :a");
	EXPECT_EQ(Cut.substr(510), "\r\n");
	EXPECT_EQ(Build("PRIVMSG", {Long, "x"}), "<refused>");
	EXPECT_EQ(Build("PRIVMSG", {std::string(499, 'b'), "x"}).size(), 512u) << "exactly 510 is allowed";
	EXPECT_EQ(Build("PRIVMSG", {std::string(500, 'b'), "x"}).substr(508), " :\r\n") << "the last is cut to nothing";
	EXPECT_EQ(Build("PRIVMSG", {std::string(501, 'b'), "x"}), "<refused>");
}

// A player's text with a line break would otherwise end the line early and
// send whatever follows as a command of its own.
TEST(ChatLineTest, LineBreaksNeverReachTheWire)
{
	EXPECT_EQ(Build("PRIVMSG", {"#LobbyGrp1.2", "hi\r\nQUIT :bye"}), "PRIVMSG #LobbyGrp1.2 :hiQUIT :bye\r\n");
	EXPECT_EQ(Build("NICK", {"ev\nil"}), "NICK :evil\r\n");
	EXPECT_EQ(Build("JO\rIN", {"#c"}), "JOIN :#c\r\n");
}

TEST(ChatLineTest, TheReaderSplitsPrefixCommandAndParameters)
{
	struct FCase
	{
		std::string Line;
		bool Ok;
		std::string Prefix, Command;
		std::vector<std::string> Params;
	};
	const FCase Cases[] = {
	    {":nick!user@host PRIVMSG #LobbyGrp1.2 :hello there", true, "nick", "PRIVMSG",
	     {"#LobbyGrp1.2", "hello there"}},
	    {"  PING :srv", true, "", "PING", {"srv"}},
	    {":srv 366 me #c :End", true, "srv", "366", {"me", "#c", "End"}},
	    {"", false, "", "", {}},
	    {"   ", false, "", "", {}},
	    {":prefixonly", false, "prefixonly", "", {}},
	    {std::string("PING a\0b c", 10), true, "", "PING", {"a"}},
	    {"CMD :", true, "", "CMD", {""}},
	};
	for (const FCase& Case : Cases)
	{
		clChatLine Line;
		ASSERT_EQ(clChatLine_Parse(Case.Line.data(), Case.Line.size(), Line), Case.Ok) << Case.Line;
		if (!Case.Ok)
			continue;
		EXPECT_EQ(Line.Prefix.c_str(), Case.Prefix);
		EXPECT_EQ(Line.Command.c_str(), Case.Command);
		ASSERT_EQ(Line.Count, Case.Params.size()) << Case.Line;
		for (size_t I = 0; I < Case.Params.size(); ++I)
			EXPECT_EQ(Line.Params[I].c_str(), Case.Params[I]);
	}

	// Past 15 parameters the rest is not read; a line longer than a frame
	// can hold is refused.
	std::string Many = "CMD";
	for (int I = 0; I < 20; ++I)
		Many += " p" + std::to_string(I);
	clChatLine Line;
	ASSERT_TRUE(clChatLine_Parse(Many.data(), Many.size(), Line));
	EXPECT_EQ(Line.Count, KVCHAT_MAX_PARAMS);
	EXPECT_EQ(Line.Params[14].c_str(), std::string("p14"));
	const std::string Huge(9000, 'a');
	EXPECT_FALSE(clChatLine_Parse(Huge.data(), Huge.size(), Line));
}
} // namespace
