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
