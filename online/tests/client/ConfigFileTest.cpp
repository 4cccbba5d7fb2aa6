#include "online/clConfigFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
struct FLookup
{
	const char* Section;
	const char* Key;
	bool Found;
	const char* Value;
};

struct FConfigCase
{
	const char* Name;
	const char* Text;
	FLookup Lookups[3];
};

const FConfigCase ConfigCases[] = {
	{"CarriageReturnEndsTheValue", "[S]\nkey=value\r\n", {{"S", "key", true, "value"}}},
	{"TrailingBlanksGoLeadingStay", "[S]\nkey= v  \t\n", {{"S", "key", true, " v"}}},
	{"BlankBeforeEqualsIsPartOfTheKey", "[S]\nkey =v\n", {{"S", "key", false, ""}, {"S", "key ", true, "v"}}},
	{"IndentedHeaderWithTrailingText", "  [S] tail\nk=1\n", {{"S", "k", true, "1"}}},
	{"OpenBracketWithoutCloseIsNoHeader", "[S]\n[T\nk=1\n", {{"S", "k", true, "1"}, {"T", "k", false, ""}}},
	{"OnlyColumnOneComments", "[S]\n#a=1\n #b=2\n", {{"S", "#a", false, ""}, {"S", " #b", true, "2"}}},
	{"DuplicateSectionReplacesTheEarlier", "[S]\na=1\n[S]\nb=2\n", {{"S", "a", false, ""}, {"S", "b", true, "2"}}},
	{"KeysAfterAnEmptyHeaderAreIgnored", "[]\na=1\n", {{"", "a", false, ""}}},
	{"KeysBeforeAnyHeaderAreIgnored", "a=1\n[S]\n", {{"S", "a", false, ""}}},
	{"LookupsAreCaseSensitive", "[servers]\nRouterIP0=1.2.3.4\n", {{"Servers", "RouterIP0", false, ""}}},
	{"AZeroEndsTheText", "[S]\na=1\0b=2\n", {{"S", "a", true, "1"}, {"S", "b", false, ""}}},
	{"OverLongValuesAreSkipped",
	 "[S]\na=xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
	 "xxxxxxxxxxxxxxxxxxxxxxxxx\nb=ok\n",
	 {{"S", "a", false, ""}, {"S", "b", true, "ok"}}},
};

class ConfigCaseTest : public ::testing::TestWithParam<FConfigCase>
{
};

TEST_P(ConfigCaseTest, ParsesAsTheRulesSay)
{
	clConfigFile Config;
	ASSERT_TRUE(Config.LoadFromMemory(GetParam().Text));
	for (const FLookup& Lookup : GetParam().Lookups)
	{
		if (!Lookup.Section)
			break;
		char Out[64] = "unset";
		EXPECT_EQ(Config.GetString(Lookup.Section, Lookup.Key, "", Out, sizeof(Out)), Lookup.Found)
			<< "[" << Lookup.Section << "] " << Lookup.Key;
		EXPECT_STREQ(Out, Lookup.Value) << Lookup.Key;
	}
}

INSTANTIATE_TEST_SUITE_P(Syntax, ConfigCaseTest, ::testing::ValuesIn(ConfigCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ConfigFileTest, ServerAddressesByKindAndIndex)
{
	clConfigFile_Free();
	int32_t Port = 7;
	char Address[KVCONFIG_ADDRESS_SIZE];
	EXPECT_FALSE(clConfigFile_GetServerAddress(KVSERVER_ROUTER, 0, Address, &Port));
	ASSERT_TRUE(clConfigFile_Load("[Servers]\nRouterIP0=10.0.0.1\nRouterPort0=40000\nRouterIP1=router.example\n"
	                              "NATServerPort0=7781\nIRCIP0=irc.example\nIRCPort0=6667x\n"));
	EXPECT_TRUE(clConfigFile_GetServerAddress(KVSERVER_ROUTER, 0, Address, &Port));
	EXPECT_STREQ(Address, "10.0.0.1");
	EXPECT_EQ(Port, 40000);
	EXPECT_TRUE(clConfigFile_GetServerAddress(KVSERVER_ROUTER, 1, Address, &Port));
	EXPECT_EQ(Port, 0); // address without its port
	EXPECT_FALSE(clConfigFile_GetServerAddress(KVSERVER_NAT, 0, Address, &Port)); // port without its address
	EXPECT_EQ(Port, 0);
	EXPECT_TRUE(clConfigFile_GetServerAddress(KVSERVER_IRC, 0, Address, &Port));
	EXPECT_EQ(Port, 6667);
	EXPECT_FALSE(clConfigFile_GetServerAddress(1, 0, Address, &Port));
	EXPECT_FALSE(clConfigFile_GetServerAddress(5, 0, Address, &Port));
	EXPECT_EQ(clConfigFile_GetInt("Servers", "RouterPort0", 3), 40000);
	EXPECT_EQ(clConfigFile_GetInt("Servers", "Missing", 3), 3);
	clConfigFile_Free();
	EXPECT_EQ(clConfigFile_GetInt("Servers", "RouterPort0", 3), 0);
	char Text[8];
	EXPECT_FALSE(clConfigFile_GetString("Servers", "RouterIP0", "", Text, sizeof(Text)));
}

TEST(ConfigFileTest, CanonicalWriterKeepsCreationOrderAndReadsBack)
{
	clConfigFile Config;
	Config.LoadFromMemory("[B]\nz=1\na=2\n[A]\nk=v\n");
	Config.SetString("B", "z", "3"); // keeps its place
	Config.SetInt("C", "n", -4);
	EXPECT_EQ(std::string(Config.ToText().c_str()), "[B]\nz=3\na=2\n\n[A]\nk=v\n\n[C]\nn=-4\n\n");
	const auto Path = std::filesystem::temp_directory_path() / "online-config-test.txt";
	ASSERT_TRUE(Config.Save(Path.c_str()));
	clConfigFile Again;
	ASSERT_TRUE(Again.LoadFromFile(Path.c_str()));
	EXPECT_EQ(Again.ToText(), Config.ToText());
	std::filesystem::remove(Path);
	EXPECT_FALSE(Config.Save("/nonexistent-folder/x.txt"));
	clConfigFile Missing;
	EXPECT_FALSE(Missing.LoadFromFile("/nonexistent-folder/x.txt"));
	EXPECT_TRUE(Missing.empty());
}
} // namespace
