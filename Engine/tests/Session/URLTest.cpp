// URLs: the parser's table of cases (hosts, ports, protocols, portals,
// options, invalid forms, travel against a base), parse-and-print round
// trips, options and their ini round trip, and the stored form.
#include "engine/Session/URL.h"

#include "core/Base/MemoryArchives.h"
#include "core/System/ConfigCache.h"
#include "core/System/FileManagerLinux.h"
#include "core/Base/CoreGlobals.h"
#include "../EngineTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

using enginetest::Narrow;

namespace
{
	// The FURL defaults are static members shared by the whole process, so each test starts from
	// the values set here and clears them afterwards. Without that, a result such as port 7777 or
	// map Entry.gh3 would depend on which test ran before.
	class URLTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			FURL::DefaultProtocol = TEXT("vortan");
			FURL::DefaultHost = TEXT("");
			FURL::DefaultPort = 7777;
			FURL::DefaultMap = TEXT("Entry.gh3");
			FURL::DefaultPortal = TEXT("");
			// The map extension is held in two forms, bare and with its dot. A change to one has
			// to be matched in the other and in the map texts of the cases below.
			FURL::DefaultMapExt = TEXT("gh3");
			FURL::DefaultMapExtension = TEXT(".gh3");
			FURL::DefaultSaveExt = TEXT("sav");
		}
		// The port is zeroed by its own statement, so the fixture does not rely on ClearDefaults
		// for it.
		void TearDown() override { FURL::ClearDefaults(); FURL::DefaultPort = 0; }
	};

	// Joins the options with commas in their stored order, so one string comparison checks their
	// number, spelling and order together. A URL without options gives an empty string.
	std::string Ops(const FURL& U)
	{
		std::string Out;
		for (INT i = 0; i < U.Op.Num(); ++i) Out += (i ? "," : "") + Narrow(U.Op(i));
		return Out;
	}

	// Text is the input and the other fields are what parsing must give. Printed is the normal
	// form and may differ from Text: "Level1/Start/" prints as "Level1#Start", and options written
	// after the portal move in front of it.
	struct FParseCase
	{
		const char* Text;
		UBOOL Valid;
		const char* Protocol;
		const char* Host;
		INT Port;
		const char* Map;
		const char* Portal;
		const char* Options;
		const char* Printed;
	};
}

TEST_F(URLTest, AbsoluteTextsParseIntoTheirPartsAndPrintBack)
{
	// Keys are compared whole, so in "Level1?A=1?AB=2" the second option does not replace the
	// first. With a repeated key the later value takes the earlier one's place: "Game=X?A=1?A=2"
	// ends as Game=X,A=2. A text with a host but no map gets the default map, except under another
	// protocol, where the map stays empty.
	const FParseCase Cases[] = {
		{"Level1", 1, "vortan", "", 7777, "Level1", "", "", "Level1"},
		{"   Level1", 1, "vortan", "", 7777, "Level1", "", "", "Level1"},
		// A repeated key keeps the last value; a repeated bare word stays once; an empty "?" adds nothing.
		{"Level1?Game=X?A=1?A=2", 1, "vortan", "", 7777, "Level1", "", "Game=X,A=2", "Level1?Game=X?A=2"},
		{"Level1?listen?listen??", 1, "vortan", "", 7777, "Level1", "", "listen", "Level1?listen"},
		{"Level1?A=1?AB=2", 1, "vortan", "", 7777, "Level1", "", "A=1,AB=2", "Level1?A=1?AB=2"},
		{"Level1#Start", 1, "vortan", "", 7777, "Level1", "Start", "", "Level1#Start"},
		{"Level1/Start", 1, "vortan", "", 7777, "Level1", "Start", "", "Level1#Start"},
		{"Level1/Start/", 1, "vortan", "", 7777, "Level1", "Start", "", "Level1#Start"},
		{"Level1?Game=X#Door?B", 1, "vortan", "", 7777, "Level1", "Door", "Game=X,B", "Level1?Game=X?B#Door"},
		// Only options: the default map.
		{"?Game=X", 1, "vortan", "", 7777, "Entry.gh3", "", "Game=X", "Entry.gh3?Game=X"},
		// The map extension and the save extension as whole words make a map, not a host.
		{"Level1.gh3", 1, "vortan", "", 7777, "Level1.gh3", "", "", "Level1.gh3"},
		{"Level1.GH3?x", 1, "vortan", "", 7777, "Level1.GH3", "", "x", "Level1.GH3?x"},
		{"Slot1.sav", 1, "vortan", "", 7777, "Slot1.sav", "", "", "Slot1.sav"},
		{"Level1.gh3x", 1, "vortan", "Level1.gh3x", 7777, "Entry.gh3", "", "", "Level1.gh3x/Entry.gh3"},
		// A plain link-file name is a map text too; with a folder, a port, after "//" or a longer extension it stays a host.
		{"Lobby.vortan", 1, "vortan", "", 7777, "Lobby.vortan", "", "", "Lobby.vortan"},
		{"Lobby.Vortan?Name=P", 1, "vortan", "", 7777, "Lobby.Vortan", "", "Name=P", "Lobby.Vortan?Name=P"},
		{"Lobby.vortanx", 1, "vortan", "Lobby.vortanx", 7777, "Entry.gh3", "", "", "Lobby.vortanx/Entry.gh3"},
		{"Lobby.vortan:7001", 1, "vortan", "Lobby.vortan", 7001, "Entry.gh3", "", "", "Lobby.vortan:7001/Entry.gh3"},
		{"vortan://Lobby.vortan", 1, "vortan", "Lobby.vortan", 7777, "Entry.gh3", "", "", "Lobby.vortan/Entry.gh3"},
		{"host.example.net/Lobby.vortan", 1, "vortan", "host.example.net", 7777, "Lobby.vortan", "", "", "host.example.net/Lobby.vortan"},
		{"http:Lobby.vortan", 1, "http", "Lobby.vortan", 7777, "", "", "", "http://Lobby.vortan/"},
		// Hosts and ports.
		{"server.example.net/Level1", 1, "vortan", "server.example.net", 7777, "Level1", "", "", "server.example.net/Level1"},
		{"server.example.net:7000/Level1", 1, "vortan", "server.example.net", 7000, "Level1", "", "", "server.example.net:7000/Level1"},
		{"server.example.net:7777/Level1", 1, "vortan", "server.example.net", 7777, "Level1", "", "", "server.example.net/Level1"},
		{"192.168.0.2:7001", 1, "vortan", "192.168.0.2", 7001, "Entry.gh3", "", "", "192.168.0.2:7001/Entry.gh3"},
		{"vortan://192.168.0.2:7001/Level1?Name=P", 1, "vortan", "192.168.0.2", 7001, "Level1", "", "Name=P", "192.168.0.2:7001/Level1?Name=P"},
		{"vortan://host.example.org/Level1/Door", 1, "vortan", "host.example.org", 7777, "Level1", "Door", "", "host.example.org/Level1#Door"},
		// Another protocol keeps its path as the map, with no portal.
		{"http://www.example.com/page/x", 1, "http", "www.example.com", 7777, "page/x", "", "", "http://www.example.com/page/x"},
		// A drive letter: a local file with the default protocol; a named portal survives.
		{"C:\\Maps\\Level1.gh3", 1, "vortan", "", 7777, "C:\\Maps\\Level1.gh3", "", "", "C:\\Maps\\Level1.gh3"},
		{"C:\\Maps\\Level1.gh3#Door?Game=X", 1, "vortan", "", 7777, "C:\\Maps\\Level1.gh3", "Door", "Game=X", "C:\\Maps\\Level1.gh3?Game=X#Door"},
		// Invalid forms give the default URL.
		{"", 0, "vortan", "", 7777, "Entry.gh3", "", "", "Entry.gh3"},
		{"Level1?Name=My Name", 0, "vortan", "", 7777, "Entry.gh3", "", "", "Entry.gh3"},
		{"Level1#My Door", 0, "vortan", "", 7777, "Entry.gh3", "", "", "Entry.gh3"},
		{"/Level1", 0, "vortan", "", 7777, "Entry.gh3", "", "", "Entry.gh3"},
		{"Level1/Start/More", 0, "vortan", "", 7777, "Entry.gh3", "", "", "Entry.gh3"},
		{"mailto:someone", 0, "vortan", "", 7777, "Entry.gh3", "", "", "Entry.gh3"},
		{"my host.example.net/Level1", 0, "vortan", "", 7777, "Entry.gh3", "", "", "Entry.gh3"},
	};
	for (const FParseCase& C : Cases)
	{
		SCOPED_TRACE(C.Text);
		// The null base means that nothing can be inherited: parts absent from the text come from
		// the static defaults.
		const FURL U(nullptr, enginetest::Wide(C.Text).c_str(), TRAVEL_Absolute);
		EXPECT_EQ(U.Valid, C.Valid);
		EXPECT_EQ(Narrow(U.Protocol), C.Protocol);
		EXPECT_EQ(Narrow(U.Host), C.Host);
		EXPECT_EQ(U.Port, C.Port);
		EXPECT_EQ(Narrow(U.Map), C.Map);
		EXPECT_EQ(Narrow(U.Portal), C.Portal);
		EXPECT_EQ(Ops(U), C.Options);
		// Without an argument ToString leaves out the default protocol and the default port, which
		// is why "server.example.net:7777/Level1" prints with no port while 7000 is kept.
		EXPECT_EQ(Narrow(U.ToString()), C.Printed);
		// An invalid text has already become the default URL, so parsing its printed form again
		// would say nothing about the text itself.
		if (!C.Valid) continue;
		// The printed form parses back into the same URL.
		const FURL Again(nullptr, *U.ToString(), TRAVEL_Absolute);
		EXPECT_TRUE(Again.Valid);
		// Printing the reparsed URL must give the same text once more, so the printed form is a
		// fixed point; the part checks below catch a text that matches but was split differently.
		EXPECT_EQ(Narrow(Again.ToString()), C.Printed);
		EXPECT_EQ(Narrow(Again.Host), C.Host);
		EXPECT_EQ(Again.Port, C.Port);
		EXPECT_EQ(Narrow(Again.Map), C.Map);
		EXPECT_EQ(Narrow(Again.Portal), C.Portal);
		EXPECT_EQ(Ops(Again), C.Options);
	}
}

TEST_F(URLTest, FullyQualifiedFormNamesTheProtocol)
{
	const FURL U(nullptr, TEXT("server.example.net:7000/Level1"), TRAVEL_Absolute);
	// With 1 the protocol is printed even when it is the default. A host brings the "//" with it,
	// while a local URL gets only the colon, as in "vortan:Level1".
	EXPECT_EQ(Narrow(U.ToString(1)), "vortan://server.example.net:7000/Level1");
	const FURL Local(nullptr, TEXT("Level1"), TRAVEL_Absolute);
	EXPECT_EQ(Narrow(Local.ToString(1)), "vortan:Level1");
	// Both URLs have the default protocol; what sets U apart is that it names a host and a port of
	// its own.
	EXPECT_TRUE(Local.IsLocalDefault());
	EXPECT_FALSE(U.IsLocalDefault());
}

TEST_F(URLTest, TextIsCutAt1024CharactersBeforeParsing)
{
	// The text has no separator and no dot, so all that is kept of it becomes the map and the
	// map's length shows the cut directly.
	std::u16string Long(3000, u'a');
	const FURL U(nullptr, Long.c_str(), TRAVEL_Absolute);
	EXPECT_TRUE(U.Valid);
	EXPECT_EQ(U.Map.Len(), 1024);
	// An option beyond the cut never arrives.
	std::u16string WithOption(1020, u'b');
	WithOption += u"?Game=X";
	const FURL Cut(nullptr, WithOption.c_str(), TRAVEL_Absolute);
	// The text is 1020 + 7 = 1027 characters long. The cut at 1024 keeps the question mark and
	// three letters, so a shortened bare word is left in place of Game=X.
	EXPECT_EQ(Ops(Cut), "Gam");
}

TEST_F(URLTest, TravelAgainstABase)
{
	// PUSH and load are the one-step options: they belong to the journey that led to this base and
	// must not show up in any result below. PUSH in capitals also shows that they are recognised
	// whatever their case.
	const FURL Base(nullptr, TEXT("server.example.net:7000/Level1?Name=P?PUSH?Team=1?load#Door"), TRAVEL_Absolute);
	// The table below builds on this base, so the test stops here if it did not parse.
	ASSERT_TRUE(Base.Valid);
	const FURL BaseWithout(nullptr, TEXT("Level1#Door"), TRAVEL_Absolute);
	// Base points at one of the two URLs above, which have to outlive the table. The protocol is
	// not among the expected parts.
	struct FTravelCase
	{
		const FURL* Base;
		const char* Text;
		ETravelType Type;
		UBOOL Valid;
		const char* Host;
		INT Port;
		const char* Map;
		const char* Portal;
		const char* Options;
	};
	// The order of the options shows where each came from. In a relative step the base's options
	// come first, and Team=2 replaces Team=1 in its old position. In an absolute one the text's
	// own come first and the base's follow: "Level2?Name=Q" gives Name=Q,Team=1. An invalid text
	// falls back to the default URL, not to the base.
	const FTravelCase Cases[] = {
		// Relative: the base's place, its options without the one-step ones.
		{&Base, "?Game=Y", TRAVEL_Relative, 1, "server.example.net", 7000, "Level1", "Door", "Name=P,Team=1,Game=Y"},
		{&Base, "?Team=2", TRAVEL_Relative, 1, "server.example.net", 7000, "Level1", "Door", "Name=P,Team=2"},
		// An empty relative step stays where the base is, with or without options.
		{&BaseWithout, "", TRAVEL_Relative, 1, "", 7777, "Level1", "Door", ""},
		{&Base, "", TRAVEL_Relative, 1, "server.example.net", 7000, "Level1", "Door", "Name=P,Team=1"},
		// Partial: a new place with the base's options.
		{&Base, "Level2", TRAVEL_Partial, 1, "", 7777, "Level2", "", "Name=P,Team=1"},
		// Absolute: only the identity options carry over, and an empty value takes the base's.
		{&Base, "Level2?Team=", TRAVEL_Absolute, 1, "", 7777, "Level2", "", "Team=1,Name=P"},
		{&Base, "Level2?Name=Q", TRAVEL_Absolute, 1, "", 7777, "Level2", "", "Name=Q,Team=1"},
		{&Base, "http://www.example.com/x", TRAVEL_Absolute, 1, "www.example.com", 7777, "x", "", ""},
		{&Base, "Level2?Bad Option", TRAVEL_Relative, 0, "", 7777, "Entry.gh3", "", ""},
	};
	for (const FTravelCase& C : Cases)
	{
		SCOPED_TRACE(std::string(C.Text) + " type " + std::to_string(C.Type));
		const FURL U(C.Base, enginetest::Wide(C.Text).c_str(), C.Type);
		EXPECT_EQ(U.Valid, C.Valid);
		EXPECT_EQ(Narrow(U.Host), C.Host);
		EXPECT_EQ(U.Port, C.Port);
		EXPECT_EQ(Narrow(U.Map), C.Map);
		EXPECT_EQ(Narrow(U.Portal), C.Portal);
		EXPECT_EQ(Ops(U), C.Options);
	}
}

TEST_F(URLTest, OptionQueries)
{
	FURL U(nullptr, TEXT("Level1?Name=Player?listen?Team=3"), TRAVEL_Absolute);
	// Bare words are matched without regard to case.
	EXPECT_TRUE(U.HasOption(TEXT("LISTEN")));
	// HasOption compares the whole entry, here "Name=Player", so an option with a value is not
	// found by its key alone.
	EXPECT_FALSE(U.HasOption(TEXT("Name")));
	// The key is passed with its equals sign and also matched without regard to case; the result
	// is the text after it, or the second argument if no entry has that key.
	EXPECT_EQ(Narrow(U.FindOptionValue(TEXT("name="), TEXT("none"))), "Player");
	EXPECT_EQ(Narrow(U.FindOptionValue(TEXT("Class="), TEXT("none"))), "none");
	U.AddOption(TEXT("team=4"));
	// The new text replaces the old entry in its position, spelling included, so Team=3 becomes
	// team=4 at the end of the list.
	EXPECT_EQ(Ops(U), "Name=Player,listen,team=4");
	// This word only starts like listen, so it is a new entry and replaces nothing.
	U.AddOption(TEXT("listenserver"));
	EXPECT_EQ(Ops(U), "Name=Player,listen,team=4,listenserver");
	EXPECT_TRUE(U.UsesDefaultProtocol());
}

TEST_F(URLTest, OptionsRoundTripThroughAnIniFile)
{
	enginetest::TempDir Dir;
	// The section has no Host line, and Name occurs twice under DefaultPlayer; both are checked
	// below.
	enginetest::WriteFile(Dir / "System.ini", "[URL]\r\nProtocol=vortan\r\nMap=Index.gh3\r\nMapExt=gh3\r\nSaveExt=sav\r\nPort=7100\r\n\r\n"
		"[DefaultPlayer]\r\nName=Player\r\nTeam=1\r\nName=Second\r\n");
	enginetest::WriteFile(Dir / "User.ini", "");
	FFileManagerWindows Files;
	FConfigCacheIni Cache;
	// Files and Cache live on this test's stack, so the global pointers must be put back before it
	// returns or later code would use dead objects. The checks in between are EXPECTs, which carry
	// on after a failure, so the restoring lines are still reached.
	FFileManager* SavedFiles = GFileManager;
	FConfigCache* SavedConfig = GConfig;
	GFileManager = &Files;
	const std::u16string SystemIni = enginetest::Wide(Dir / "System.ini"), UserIni = enginetest::Wide(Dir / "User.ini");
	Cache.Init(SystemIni.c_str(), UserIni.c_str(), 1);
	GConfig = &Cache;

	// Overwrites what SetUp stored: the port goes from 7777 to 7100 and the map from Entry.gh3 to
	// Index.gh3.
	FURL::InitDefaults();
	EXPECT_EQ(Narrow(FURL::DefaultMap), "Index.gh3");
	EXPECT_EQ(Narrow(FURL::DefaultMapExtension), ".gh3");
	EXPECT_EQ(FURL::DefaultPort, 7100);
	EXPECT_EQ(Narrow(FURL::DefaultHost), "");

	FURL U(nullptr, TEXT("Level1"), TRAVEL_Absolute);
	U.AddOptionsFromIni(TEXT("DefaultPlayer"), nullptr);
	// File order; the repeated key replaces the first.
	EXPECT_EQ(Ops(U), "Name=Second,Team=1");
	U.AddOption(TEXT("Team=5"));
	// Teamless begins with the key saved next, so it would be picked up if SaveOptionToIni matched
	// only the start of an option.
	U.AddOption(TEXT("Teamless=1"));
	U.SaveOptionToIni(TEXT("Team"), TEXT("NetPlayer"), nullptr);
	EXPECT_EQ(Narrow(Cache.GetStr(TEXT("NetPlayer"), TEXT("Team"))), "5");
	// Reading a key that was not written gives an empty text.
	EXPECT_EQ(Narrow(Cache.GetStr(TEXT("NetPlayer"), TEXT("Teamless"))), "");

	// TearDown calls ClearDefaults again, so it has to bear being run on defaults that are already
	// cleared.
	FURL::ClearDefaults();
	EXPECT_EQ(Narrow(FURL::DefaultMap), "");
	GConfig = SavedConfig;
	GFileManager = SavedFiles;
}

TEST_F(URLTest, StoredFormKeepsEveryField)
{
	FURL U(nullptr, TEXT("server.example.net:7000/Level1?Name=P?x#Door"), TRAVEL_Absolute);
	TArray<BYTE> Bytes;
	FMemoryWriter Writer(Bytes);
	Writer << U;
	// The target starts with another map and with Valid at 0, so the values compared below have to
	// come from the stored bytes.
	FURL Back(TEXT("Other"));
	Back.Valid = 0;
	FMemoryReader Reader(Bytes);
	Reader << Back;
	EXPECT_EQ(Narrow(Back.ToString(1)), Narrow(U.ToString(1)));
	EXPECT_EQ(Back.Port, 7000);
	// Valid is not part of the printed text and needs its own check.
	EXPECT_EQ(Back.Valid, 1u);
	// Protocol, host, map, portal, options, then port and valid as four bytes each.
	const INT Tail = Bytes.Num();
	// Guards the two look-ups counted back from the end.
	ASSERT_GT(Tail, 8);
	// The port is stored lowest byte first: 7000 is 0x1B58, so the byte eight from the end is
	// 0x58.
	EXPECT_EQ(Bytes(Tail - 8), 7000 & 0xFF);
	EXPECT_EQ(Bytes(Tail - 4), 1);
}
