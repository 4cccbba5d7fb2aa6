// The menus' function layer: the client's life cycle and guards, the name
// rules, texts without an 8-bit form, and the session search filters of the
// accounts ini.
#include "OnlineHostFake.h"

#include "online/COnlineServiceManager.h"
#include "online/OnlineClient.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace OnlineTest
{
namespace
{
class OnlineClientTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		char Template[] = "/tmp/online-client-XXXXXX";
		ASSERT_NE(::mkdtemp(Template), nullptr);
		Folder = Template;
		Host.CommonFolder = Folder;
	}
	void TearDown() override
	{
		OnlineClient_Shutdown();
		::unlink((Folder + "/VelAccounts.ini").c_str());
		::rmdir(Folder.c_str());
	}
	std::string Folder;
	FOnlineHostFake Host;
};

TEST_F(OnlineClientTest, TheClientIsMadeOnceAndItsGuardsHoldWithoutIt)
{
	EXPECT_TRUE(OnlineClient_Logout()) << "nothing to log out of";
	EXPECT_FALSE(OnlineClient_IsLoggedIn());
	EXPECT_FALSE(OnlineClient_StartLogin());
	OnlineClient_Tick();

	ASSERT_TRUE(OnlineClient_Create(Host));
	COnlineServiceManager* First = OnlineClient_GetManager();
	ASSERT_NE(First, nullptr);
	EXPECT_TRUE(OnlineClient_Create(Host));
	EXPECT_EQ(OnlineClient_GetManager(), First) << "no second manager";
	EXPECT_EQ(COnlineServiceManager::GetCurrent(), First);
	EXPECT_FALSE(OnlineClient_RequestLogin()) << "not connected yet";

	char16_t Text[KVMANAGER_ERROR_TEXT_SIZE] = u"kept";
	OnlineClient_GetErrorText(4, 1, Text, KVMANAGER_ERROR_TEXT_SIZE);
	EXPECT_EQ(std::u16string(Text), u"kept");
	OnlineClient_GetErrorText(0, 2, Text, KVMANAGER_ERROR_TEXT_SIZE);
	EXPECT_EQ(std::u16string(Text), u"Localization\\PreGame_PC/AUTHENTICATION/ErrorRouterPasswordNotCorrect");

	EXPECT_TRUE(OnlineClient_Shutdown());
	EXPECT_EQ(OnlineClient_GetManager(), nullptr);
	EXPECT_EQ(COnlineServiceManager::GetCurrent(), nullptr);
}

// The lobby, room, friends and chat functions forward to the manager: in no
// lobby and without friends they send nothing; the callbacks they set are
// the manager's (a set lobby callback replays the list at once); the room
// operation words read as the manager has them; a room name or kicked name
// with no 8-bit form is refused.
TEST_F(OnlineClientTest, LobbyRoomFriendsAndChatFunctionsReachTheManager)
{
	EXPECT_FALSE(OnlineClient_IsInLobby());
	EXPECT_EQ(OnlineClient_GetLobbyCount(), 0);
	EXPECT_FALSE(OnlineClient_JoinLobby(1)) << "no client";
	ASSERT_TRUE(OnlineClient_Create(Host));
	COnlineServiceManager* M = OnlineClient_GetManager();
	M->LobbyNew(0, "Hall", 10, 1, 0, 0, 0, "", "", "", nullptr, 0, 100, 3, 0);
	EXPECT_EQ(OnlineClient_GetLobbyCount(), 1);
	struct FSeen
	{
		std::string Lines;
	} Seen;
	OnlineClient_SetLobbyCallback(&Seen, [](void* U, uint32_t G, const char* Name, uint32_t A) {
		static_cast<FSeen*>(U)->Lines += std::to_string(G) + Name + std::to_string(A) + ";";
	});
	EXPECT_EQ(Seen.Lines, "10Hall3;");

	EXPECT_FALSE(OnlineClient_IsInLobby()) << "the lobby login has not answered";
	EXPECT_FALSE(OnlineClient_RefreshRoomList());
	EXPECT_FALSE(OnlineClient_CreateRoom(u"Den", u"", nullptr, 0));
	EXPECT_FALSE(OnlineClient_JoinRoom(5, ""));
	EXPECT_FALSE(OnlineClient_StartGame());
	EXPECT_FALSE(OnlineClient_FinishGame());
	EXPECT_FALSE(OnlineClient_RequestFriendList());
	EXPECT_FALSE(OnlineClient_AddFriend("Bob"));
	EXPECT_FALSE(OnlineClient_PagePlayer("Bob", "hi"));
	EXPECT_FALSE(OnlineClient_SendChat("hi"));
	EXPECT_FALSE(OnlineClient_IsIgnored("Bob"));
	EXPECT_FALSE(OnlineClient_InviteFriend("Bob"));
	EXPECT_FALSE(OnlineClient_IsJoiningOwnRoom());
	EXPECT_FALSE(OnlineClient_IsRoomOperationPending());
	char Address[KVROOM_ADDRESS_SIZE] = {};
	uint16_t Port = 0;
	EXPECT_FALSE(OnlineClient_GetPublicAddress(Address, &Port));

	M->LobbyLoginResult('&', 0);
	M->LobbyJoinResult('&', 0, "", 10, 1);
	ASSERT_TRUE(OnlineClient_IsInLobby()) << "the started client's lobby";
	uint32_t Group = 0, Server = 0, ValueA = 0;
	char Name[KVROOM_NAME_SIZE] = {};
	ASSERT_TRUE(OnlineClient_GetCurrentLobby(&Group, &Server, &ValueA, Name));
	EXPECT_EQ(Group, 10u);
	EXPECT_STREQ(Name, "Hall");
	EXPECT_FALSE(OnlineClient_CreateRoom(u"D\u0101n", u"", nullptr, 0)) << "no 8-bit form";
	M->RoomCreateResult('&', 0, "Den", 7, 1);
	EXPECT_TRUE(OnlineClient_IsJoiningOwnRoom());
	EXPECT_TRUE(OnlineClient_IsRoomOperationPending());
	EXPECT_FALSE(OnlineClient_KickPlayer(u"B\u0101b"));
	M->RoomJoinResult('&', 0, "", 7, 1);
	EXPECT_FALSE(OnlineClient_IsRoomOperationPending());
	uint32_t Room = 0;
	ASSERT_TRUE(OnlineClient_GetCurrentRoom(&Room, nullptr, nullptr, Name, nullptr, 0));
	EXPECT_EQ(Room, 7u);
}

// Two passwords that differ only in characters above 255 would narrow to
// the same bytes: such a text is refused and the stored one kept.
TEST_F(OnlineClientTest, ATextWithoutAnEightBitFormIsRefused)
{
	ASSERT_TRUE(OnlineClient_Create(Host));
	EXPECT_TRUE(OnlineClient_SetUserName(u"Alice"));
	EXPECT_FALSE(OnlineClient_SetUserName(u"Al\u0100ce"));
	char16_t Name[16] = {};
	OnlineClient_GetUserName(Name, 16);
	EXPECT_EQ(std::u16string(Name), u"Alice");
	EXPECT_TRUE(OnlineClient_SetPassword(u"caf\u00e9"));
	EXPECT_FALSE(OnlineClient_SetPassword(u"pa\u4e00ss"));
	EXPECT_FALSE(OnlineClient_IsValidName(u"pa\u4e00ss", true));
}

TEST_F(OnlineClientTest, NamesFollowTheirRules)
{
	struct FCase
	{
		const char16_t* Text;
		bool Password;
		bool Valid;
	};
	const FCase Cases[] = {
	    {u"a", false, false},
	    {u"ab", false, true},
	    {u"abcdefghijklmno", false, true},
	    {u"abcdefghijklmnop", false, false},
	    {u"1abc", false, false},
	    {u"a_b-c.d", false, true},
	    {u"a b", false, false},
	    {u"pass word 123456", true, true},
	    {u"pass word 1234567", true, false},
	    {u"1a", true, true},
	    {u"ab\tc", true, false},
	};
	for (const FCase& Case : Cases)
		EXPECT_EQ(OnlineClient_IsValidName(Case.Text, Case.Password), Case.Valid)
		    << std::string(Case.Text, Case.Text + std::char_traits<char16_t>::length(Case.Text));
	EXPECT_TRUE(OnlineClient_IsNameChar(u'_', false));
	EXPECT_FALSE(OnlineClient_IsNameChar(u' ', false));
	EXPECT_TRUE(OnlineClient_IsNameChar(u' ', true));
	EXPECT_FALSE(OnlineClient_IsNameChar(0x7F, true));
}

TEST_F(OnlineClientTest, SearchFiltersAreSavedAndTheLoadStopsAtTheFirstMissingNumber)
{
	ASSERT_TRUE(OnlineClient_Create(Host));
	OnlineClient_SaveSearchFilters(1, 2, 3, 4, u"Night run");
	int32_t V = 0, D = 0, Mi = 0, Mo = 0;
	char16_t Name[33] = u"old";
	OnlineClient_LoadSearchFilters(&V, &D, &Mi, &Mo, Name);
	EXPECT_EQ(V, 1);
	EXPECT_EQ(D, 2);
	EXPECT_EQ(Mi, 3);
	EXPECT_EQ(Mo, 4);
	EXPECT_EQ(std::u16string(Name), u"Night run");

	{
		std::ofstream Partial(Folder + "/VelAccounts.ini", std::ios::trunc);
		Partial << "[SEARCHFILTERS]\nVoice=7\nDifficulty=8\nMode=9\nName=x\n";
	}
	V = D = Mi = Mo = -1;
	std::u16string Kept = u"kept";
	std::copy(Kept.begin(), Kept.end() + 1, Name);
	OnlineClient_LoadSearchFilters(&V, &D, &Mi, &Mo, Name);
	EXPECT_EQ(V, 7);
	EXPECT_EQ(D, 8);
	EXPECT_EQ(Mi, -1);
	EXPECT_EQ(Mo, -1) << "the load stopped at the missing mission";
	EXPECT_EQ(std::u16string(Name), u"kept");
}
} // namespace
} // namespace OnlineTest
