// The engine's glue of the online client: settings copied at start and
// written back on the main thread, the client installed in the engine's
// services, ticked through them, and stopped with its router thread joined.
#include "core/Core.h"
#include "engine/Session/EngineServices.h"
#include "netbridge/Bridge/SessionInfo.h"
#include "online/COnlineRecords.h"
#include "online/COnlineServiceManager.h"
#include "online/OnlineClient.h"
#include "online/game/FEngineOnlineHost.h"
#include "online/game/GameOnlineClient.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
std::u16string WidePath(const std::filesystem::path& Path)
{
	std::u16string Out;
	for (char C : Path.string())
		Out.push_back(static_cast<char16_t>(static_cast<unsigned char>(C)));
	return Out;
}

class GameOnlineClientTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Dir = std::filesystem::temp_directory_path() /
		      ("gh_online_game_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
		       ::testing::UnitTest::GetInstance()->current_test_info()->name());
		std::filesystem::create_directories(Dir);
		// The loop-back address: a login gets no further than its discovery
		// request and never leaves the machine.
		std::ofstream(Dir / "System.ini") << "[VELNET]\r\nDiscovery=127.0.0.1\r\nProxyAddress=\r\n\r\n[Other]\r\nKey=1\r\n";
		std::ofstream(Dir / "User.ini") << "";
		SavedConfig = GConfig;
		SavedFiles = GFileManager;
		GFileManager = &Files;
		SystemIni = WidePath(Dir / "System.ini");
		UserIni = WidePath(Dir / "User.ini");
		Cache.Init(SystemIni.c_str(), UserIni.c_str(), 1);
		GConfig = &Cache;
	}
	void TearDown() override
	{
		appStopGameOnlineClient();
		GConfig = SavedConfig;
		GFileManager = SavedFiles;
		std::error_code Ignored;
		std::filesystem::remove_all(Dir, Ignored);
	}

	std::u16string IniValue(const char16_t* Section, const char16_t* Key)
	{
		TCHAR Value[256] = {};
		return GConfig->GetString(Section, Key, Value, 256) ? std::u16string(Value) : std::u16string(u"<none>");
	}

	std::filesystem::path Dir;
	std::u16string SystemIni, UserIni;
	FFileManagerWindows Files;
	FConfigCacheIni Cache;
	FConfigCache* SavedConfig = nullptr;
	FFileManager* SavedFiles = nullptr;
};

TEST_F(GameOnlineClientTest, HostReadsItsSectionsAndWritesBackOnlyOnFlush)
{
	FEngineOnlineHost Host({"VELNET"}, "1.2.3");
	char Text[64] = "unchanged";
	ASSERT_TRUE(Host.GetSetting("VELNET", "Discovery", Text, sizeof(Text)));
	EXPECT_STREQ(Text, "127.0.0.1");
	ASSERT_TRUE(Host.GetSetting("VELNET", "ProxyAddress", Text, sizeof(Text)));
	EXPECT_STREQ(Text, "");
	// A missing key, and a section the host was not given, are missing.
	std::strcpy(Text, "unchanged");
	EXPECT_FALSE(Host.GetSetting("VELNET", "Nothing", Text, sizeof(Text)));
	EXPECT_FALSE(Host.GetSetting("Other", "Key", Text, sizeof(Text)));
	EXPECT_STREQ(Text, "unchanged");
	// Cut to the caller's buffer, always ended.
	char Small[5];
	ASSERT_TRUE(Host.GetSetting("VELNET", "Discovery", Small, sizeof(Small)));
	EXPECT_STREQ(Small, "127.");
	EXPECT_STREQ(Host.GetVersionText(), "1.2.3");

	// The router thread writes; the ini changes only on the main thread's flush.
	Host.SetSetting("VELNET", "Discovery", "other.example:80");
	ASSERT_TRUE(Host.GetSetting("VELNET", "Discovery", Text, sizeof(Text)));
	EXPECT_STREQ(Text, "other.example:80");
	EXPECT_EQ(IniValue(u"VELNET", u"Discovery"), u"127.0.0.1");
	Host.FlushSettings();
	EXPECT_EQ(IniValue(u"VELNET", u"Discovery"), u"other.example:80");
}

// The room's settings carry the menus' session record: its password is
// read ended whatever the record holds, and hosting writes the address and
// port into it without touching the rest.
TEST_F(GameOnlineClientTest, TheSessionRecordInTheRoomSettingsIsReadAndWritten)
{
	FEngineOnlineHost Host({"VELNET"}, "1.2.3");
	GameDataBlock Block;
	GameNet::FNetSessionInfo Info;
	std::memcpy(Info.Password, u"pw\u0101", 8);
	Info.Mission = 4;
	std::memcpy(Block.Session(), static_cast<const void*>(&Info), sizeof(Info));
	char Password[KVROOM_PASSWORD_SIZE] = {};
	Host.GetSessionPassword(Block.Session(), Password, sizeof(Password));
	EXPECT_STREQ(Password, "pw\x7F");
	for (auto& C : Info.Password)
		C = u'x';
	std::memcpy(Block.Session(), static_cast<const void*>(&Info), sizeof(Info));
	Host.GetSessionPassword(Block.Session(), Password, sizeof(Password));
	EXPECT_EQ(std::string(Password), std::string(15, 'x'));

	Host.SetSessionAddress(Block.Session(), "10.1.2.3", 9103);
	GameNet::FNetSessionInfo Back;
	std::memcpy(static_cast<void*>(&Back), Block.Session(), sizeof(Back));
	EXPECT_EQ(std::u16string(Back.Address), u"10.1.2.3");
	EXPECT_EQ(Back.Port, 9103u);
	EXPECT_EQ(Back.Mission, 4);
	Host.SetSessionURL("10.1.2.3", 0);
	EXPECT_EQ(Host.GetSessionURL(), "rudp:/10.1.2.3:0");

	// Published, the record keeps all but its password; a short block is left alone.
	Host.RemoveSessionPassword(Block.Session(), KVGAMEDATA_SESSION_SIZE);
	Host.GetSessionPassword(Block.Session(), Password, sizeof(Password));
	EXPECT_STREQ(Password, "");
	std::memcpy(static_cast<void*>(&Back), Block.Session(), sizeof(Back));
	EXPECT_EQ(std::u16string(Back.Address), u"10.1.2.3");
	EXPECT_EQ(Back.Mission, 4);
	std::memcpy(Block.Session(), static_cast<const void*>(&Info), sizeof(Info));
	Host.RemoveSessionPassword(Block.Session(), sizeof(Info) - 1);
	Host.GetSessionPassword(Block.Session(), Password, sizeof(Password));
	EXPECT_EQ(std::string(Password), std::string(15, 'x'));
}

TEST_F(GameOnlineClientTest, StartInstallsTheClientWithoutReachingTheNetworkAndStopRemovesIt)
{
	FEngineOnlineClient* StandIn = appEngineServices().Online;
	ASSERT_TRUE(appStartGameOnlineClient());
	EXPECT_TRUE(appStartGameOnlineClient()); // once only
	ASSERT_NE(appEngineServices().Online, StandIn);
	COnlineServiceManager* Manager = OnlineClient_GetManager();
	ASSERT_NE(Manager, nullptr);
	EXPECT_EQ(Manager->GetLoginState(), KVLOGIN_IDLE);
	EXPECT_FALSE(Manager->IsRouterThreadRunning());
	EXPECT_EQ(Manager->GetDiscoveryHost()[0], '\0'); // discovery is not even read before a login

	// The engine's frame reaches the client through its service.
	appEngineServices().Online->Tick();
	appEngineServices().Online->Tick();
	EXPECT_EQ(Manager->GetFrameCounter(), 2u);

	appStopGameOnlineClient();
	EXPECT_EQ(appEngineServices().Online, StandIn);
	EXPECT_EQ(OnlineClient_GetManager(), nullptr);
	appStopGameOnlineClient(); // again: nothing to do
	EXPECT_EQ(appEngineServices().Online, StandIn);
}

TEST_F(GameOnlineClientTest, EngineExitJoinsARunningLogin)
{
	ASSERT_TRUE(appStartGameOnlineClient());
	COnlineServiceManager* Manager = OnlineClient_GetManager();
	ASSERT_NE(Manager, nullptr);
	ASSERT_TRUE(OnlineClient_StartLogin());
	EXPECT_TRUE(Manager->IsRouterThreadRunning());
	// What the engine's exit does: log out, then shut the client down. The
	// manager, and with it the router thread, is gone once Shutdown returns.
	appEngineServices().Online->Logout();
	appEngineServices().Online->Shutdown();
	EXPECT_EQ(OnlineClient_GetManager(), nullptr);
	EXPECT_FALSE(OnlineClient_IsLoggedIn());
	appStopGameOnlineClient();
}
} // namespace
