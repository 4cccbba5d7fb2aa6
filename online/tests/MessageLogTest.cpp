// The message log against a folder of its own and the library's manual clock:
// the type and lobby sub-type filter, the line formats, the secrets of the
// account requests kept out of the file, and the 12-hour rotation.
#include "online/KVClock.h"
#include "online/KVMessageTypes.h"
#include "online/clDataList.h"
#include "online/clKVMessage.h"
#include "online/clMessageLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace
{
uint32_t GLogClock = 0;
uint32_t LogClock() { return GLogClock; }

class MessageLogTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// 2026-03-04 05:06:07 UTC.
		GLogClock = 1772600767u;
		KVClock_SetSource(&LogClock);
		char Template[] = "/tmp/kvlog-XXXXXX";
		ASSERT_NE(::mkdtemp(Template), nullptr);
		Folder = Template;
		Path = Folder + "/service.log";
	}
	void TearDown() override
	{
		KVClock_SetSource(nullptr);
		std::filesystem::remove_all(Folder);
	}
	static std::string Read(const std::string& File)
	{
		std::ifstream In(File);
		std::stringstream S;
		S << In.rdbuf();
		return S.str();
	}
	static clDataList Texts(std::initializer_list<const char*> Items)
	{
		clDataList L;
		for (const char* T : Items)
			L.AddString(T);
		return L;
	}
	std::string Folder;
	std::string Path;
};

TEST_F(MessageLogTest, TheFilterPassesListedTypesAndLobbyMessagesOnlyWithTheirSubType)
{
	clMessageLog Log(Path.c_str(), 1, 1, "38,102,209,23");
	clDataList Lobby23;
	Lobby23.AddString("23");
	clDataList Lobby24;
	Lobby24.AddString("24");
	struct Case
	{
		uint8_t Type;
		const clDataList* Body;
		bool Written;
	} Cases[] = {
	    {KV_LOGIN, nullptr, true},
	    {KV_PING, nullptr, false},
	    {KV_LOBBY_MSG, &Lobby23, true},
	    {KV_LOBBY_MSG, &Lobby24, false},
	};
	for (const Case& C : Cases)
	{
		clDataList Empty;
		EXPECT_EQ(Log.Passes(C.Type, C.Body ? C.Body : &Empty), C.Written) << int(C.Type);
		// Skipped or not, the call reports the message as handled.
		EXPECT_TRUE(Log.KVMessageLog(1, "n", "", "T", C.Type, KVMOD_ROUTER, C.Body));
	}
	const std::string Text = Read(Path);
	EXPECT_NE(Text.find("[LOGIN]"), std::string::npos);
	EXPECT_EQ(Text.find("[PING]"), std::string::npos);
	int Lines = 0;
	for (char C : Text)
		Lines += C == '\n';
	EXPECT_EQ(Lines, 2);
	// Without a filter every type passes; the filter of 209 alone lets no lobby message through.
	clMessageLog Open(nullptr, 1, 0);
	EXPECT_TRUE(Open.Passes(KV_PING, nullptr));
	clMessageLog OnlyLobby(nullptr, 1, 0, "209");
	EXPECT_FALSE(OnlyLobby.Passes(KV_LOBBY_MSG, &Lobby23));
}

TEST_F(MessageLogTest, LinesCarryTheUtcStampTagModuleAndNameAndLevelsBelowTheThresholdWriteNothing)
{
	{
		clMessageLog Log(Path.c_str(), 5, 1);
		EXPECT_FALSE(Log.Echoes());
		EXPECT_FALSE(Log.LogText(4, "PROXY", "", "INFO", "below"));
		EXPECT_TRUE(Log.LogText(5, "", "fallback", "INFO", "Logged in"));
		const clDataList Body = Texts({"a"});
		EXPECT_TRUE(Log.KVMessageLog(5, "", "alt", "SND", KV_PLAYERINFO, KVMOD_LOBBY, &Body));
		EXPECT_TRUE(Log.KVMessageLog(5, "me", "", "SND", KV_PLAYERINFO, KVMOD_CLIENT, &Body));
		const clKVMessage Message(nullptr, KV_PLAYERINFO, 0, 8, 11, &Body);
		EXPECT_TRUE(Log.LogMessage(5, "PROXY", "", "RCV", Message));
	}
	std::istringstream Lines(Read(Path));
	std::string Line;
	const char* Expected[] = {
	    "[04/03/2026, 05:06:07] [INFO] [fallback] [Logged in]",
	    "[04/03/2026, 05:06:07] [SND] [LOBBY] [alt] [PLAYERINFO] ",
	    "[04/03/2026, 05:06:07] [SND] [] [me] [PLAYERINFO] ",
	    "[04/03/2026, 05:06:07] [RCV] [PROXY] [PLAYERINFO] ",
	};
	for (const char* Want : Expected)
	{
		ASSERT_TRUE(std::getline(Lines, Line));
		EXPECT_EQ(Line.substr(0, std::string(Want).size()), Want);
	}
	EXPECT_FALSE(std::getline(Lines, Line));
	// Only the user may read the lines.
	struct stat Info{};
	ASSERT_EQ(::stat(Path.c_str(), &Info), 0);
	EXPECT_EQ(Info.st_mode & 0777, 0600u);
	// A level of 0 or below is the threshold's size, with echo on.
	clMessageLog Echoing(nullptr, -3, 0);
	EXPECT_TRUE(Echoing.Echoes());
	EXPECT_EQ(Echoing.GetThreshold(), 3);
	EXPECT_FALSE(Echoing.HasFile());
}

TEST_F(MessageLogTest, AccountRequestsAreWrittenWithTheirSecretsReplaced)
{
	struct Case
	{
		uint8_t Type;
		clDataList Body;
		const char* Kept;
	} Cases[] = {
	    {KV_LOGIN, Texts({"Alice", "hunter22", "1.0"}), "Alice"},
	    {KV_MODIFYUSER, Texts({"", "hunter22", "", ""}), "MODIFYUSER"},
	    {KV_NEWUSERREQUEST, Texts({"GH3", "Alice", "hunter22", "", ""}), "Alice"},
	};
	{
		clMessageLog Log(Path.c_str(), 1, 1);
		for (const Case& C : Cases)
		{
			EXPECT_TRUE(Log.KVMessageLog(1, "n", "", "SND", C.Type, KVMOD_ROUTER, &C.Body));
			const clKVMessage Message(nullptr, C.Type, 0, 8, 1, &C.Body);
			EXPECT_TRUE(Log.LogMessage(1, "n", "", "SND", Message));
		}
	}
	const std::string Text = Read(Path);
	EXPECT_EQ(Text.find("hunter22"), std::string::npos) << Text;
	for (const Case& C : Cases)
		EXPECT_NE(Text.find(C.Kept), std::string::npos) << C.Kept;
	EXPECT_NE(Text.find("1.0"), std::string::npos) << "the version text is no secret";
	// The caller's body is left as it was.
	EXPECT_EQ(std::string(Cases[0].Body.GetItem(1) ? static_cast<const clDataStr*>(Cases[0].Body.GetItem(1))->c_str() : ""),
	          "hunter22");
}

TEST_F(MessageLogTest, AfterTwelveHoursTheFileRotatesAndTheFifthIsTheOldestKept)
{
	clMessageLog Log(Path.c_str(), 1, 1);
	ASSERT_TRUE(Log.LogText(1, "n", "", "T", "gen0"));
	GLogClock += KVLOG_ROTATION_SECONDS;
	ASSERT_TRUE(Log.LogText(1, "n", "", "T", "still0")) << "exactly 12 hours is not past the time";
	EXPECT_FALSE(std::filesystem::exists(Path + ".1"));
	for (int Generation = 1; Generation <= 6; ++Generation)
	{
		GLogClock += KVLOG_ROTATION_SECONDS + 1;
		ASSERT_TRUE(Log.LogText(1, "n", "", "T", ("gen" + std::to_string(Generation)).c_str()));
	}
	EXPECT_NE(Read(Path).find("gen6"), std::string::npos);
	EXPECT_NE(Read(Path + ".1").find("gen5"), std::string::npos);
	EXPECT_NE(Read(Path + ".5").find("gen1"), std::string::npos);
	EXPECT_FALSE(std::filesystem::exists(Path + ".6"));
	EXPECT_EQ(Read(Path + ".5").find("gen0"), std::string::npos) << "the oldest went";
}

TEST_F(MessageLogTest, AFileThatCannotBeOpenedLeavesALogThatOnlyEchoes)
{
	const std::string Missing = Folder + "/no/such/folder/x.log";
	clMessageLog Log(Missing.c_str(), 0, 0);
	EXPECT_FALSE(Log.HasFile());
	testing::internal::CaptureStdout();
	EXPECT_TRUE(Log.LogText(0, "n", "", "T", "shown"));
	EXPECT_NE(testing::internal::GetCapturedStdout().find("[shown]"), std::string::npos);
}
} // namespace
