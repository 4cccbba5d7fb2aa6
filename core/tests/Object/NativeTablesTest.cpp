/*
 * Checks two static tables, the native registrations and the static classes, by their totals, by
 * position and by look-up. The totals are written out as numbers, so adding or removing a row
 * means changing them here too. The loops walk the rows by position and compare what they gather
 * with those totals, while the look-up tests search by index or name and compare the row found
 * with known values. The tests only read the tables and keep no state between them, so they can
 * run in any order.
 */
#include "core/Object/NativeTables.h"
#include "CoreTestSupport.h"

#include <gtest/gtest.h>
#include <cstring>
#include <set>
#include <string>
#include <utility>

using coretest::Wide;

TEST(NativeTables, RegistrationCountsAndIndexRules)
{
	const INT Count = appNativeRegistrationCount();
	// The totals split this number in two ways: 877 rows with an index and 60 without, or 482 rows
	// with a name and 455 without. Both pairs add up to 937.
	ASSERT_EQ(Count, 937);
	// Lowest starts at the largest value and Highest below any valid index, so the first indexed
	// row replaces both.
	INT ByName = 0, Named = 0, Lowest = MAXINT, Highest = -1;
	std::set<INT> Indices;
	// The key is class and function together, since different classes may register a function of
	// the same name.
	std::set<std::pair<std::string, std::string>> Names;
	for (INT i = 0; i < Count; ++i)
	{
		const FNativeRegistrationRow* Row = appNativeRegistrationAt(i);
		ASSERT_NE(Row, nullptr);
		// The name checks come before the index check, whose continue would otherwise skip them
		// for rows that have no index.
		if (Row->NativeName)
		{
			++Named;
			ASSERT_NE(Row->ClassName, nullptr) << Row->NativeName;
			EXPECT_EQ(std::strncmp(Row->NativeName, "exec", 4), 0) << Row->NativeName;
			EXPECT_TRUE(Names.insert({ Row->ClassName, Row->NativeName }).second) << Row->NativeName;
		}
		if (Row->Index == INDEX_NONE)
		{
			++ByName;
			// Every registration without an index must be findable by its name.
			EXPECT_NE(Row->NativeName, nullptr);
			continue;
		}
		ASSERT_GE(Row->Index, 0);
		// 4096 is also the first index that appRegisterNative refuses, so an index that passes has
		// a slot in the handler table.
		ASSERT_LT(Row->Index, 4096);
		EXPECT_TRUE(Indices.insert(Row->Index).second) << "index registered twice: " << Row->Index;
		Lowest = Row->Index < Lowest ? Row->Index : Lowest;
		Highest = Row->Index > Highest ? Row->Index : Highest;
	}
	EXPECT_EQ(ByName, 60);
	EXPECT_EQ((INT)Indices.size(), 877);
	EXPECT_EQ(Named, 482);
	EXPECT_EQ(Count - Named, 455);
	EXPECT_EQ(Lowest, 233);
	EXPECT_EQ(Highest, 3972);
	// Positions run from 0 to 936; one step outside at either end gives null.
	EXPECT_EQ(appNativeRegistrationAt(-1), nullptr);
	EXPECT_EQ(appNativeRegistrationAt(Count), nullptr);
}

TEST(NativeTables, FindRegistrationByIndex)
{
	struct FCase { INT Index; const char* Class; const char* Native; } const Cases[] = {
		{ 233, "AActor", "execError" },
		{ 548, "AActor", "execFastTrace" },
		{ 3971, "AActor", "execAutonomousPhysics" },
		{ 308, "AZoneInfo", "execZoneActors" },
		{ 1315, "UCanvas", "execSetDrawColor" },
		{ 3013, "UECanvas", "execGetNbStringLines" },
		{ 534, "AController", "execPickAnyTarget" },
		{ 2901, "UWeather", "execSetPreset" },
		{ 3972, "AActor", "execResetBoneAttachment" },
		{ 2178, nullptr, nullptr },
	};
	for (const FCase& C : Cases)
	{
		const FNativeRegistrationRow* Row = appFindNativeRegistration(C.Index);
		ASSERT_NE(Row, nullptr) << C.Index;
		EXPECT_EQ(Row->Index, C.Index);
		// EXPECT_STREQ takes two null pointers as equal, which lets the case of index 2178 check
		// for a row that has neither a class nor a function name.
		EXPECT_STREQ(Row->ClassName, C.Class) << C.Index;
		EXPECT_STREQ(Row->NativeName, C.Native) << C.Index;
	}
	// Every fixed index found through the sorted look-up is the row that holds it.
	for (INT i = 0; i < appNativeRegistrationCount(); ++i)
	{
		const FNativeRegistrationRow* Row = appNativeRegistrationAt(i);
		if (Row->Index != INDEX_NONE)
		{
			// The pointers are compared, so the look-up must return the very row of the table.
			// This works because no index occurs twice.
			EXPECT_EQ(appFindNativeRegistration(Row->Index), Row);
		}
	}
	// 232 and 3973 lie just outside the lowest and highest index, 234 and 999 are gaps between
	// them, and the rest lie further out.
	const INT Missing[] = { -1, 0, 232, 234, 999, 3973, 4095, 4096, MAXINT };
	for (INT M : Missing)
		EXPECT_EQ(appFindNativeRegistration(M), nullptr) << M;
}

TEST(NativeTables, FindRegistrationByName)
{
	struct FCase { const char16_t* Class; const char16_t* Native; INT Index; } const Cases[] = {
		{ u"AActor", u"execSleep", 256 },
		{ u"aactor", u"execSleep", 256 },  // class names ignore case
		{ u"AActor", u"execConsoleCommand", INDEX_NONE },
		{ u"APlayerController", u"execConsoleCommand", INDEX_NONE },
		{ u"UInteraction", u"execConsoleCommand", INDEX_NONE },
		{ u"UGHTarskInteractionMPGame", u"execStaticInit", INDEX_NONE },
		{ u"APlayerController", u"execUpdateURL", 546 },
	};
	for (const FCase& C : Cases)
	{
		const FNativeRegistrationRow* Row = appFindNativeRegistration(C.Class, C.Native);
		ASSERT_NE(Row, nullptr);
		EXPECT_EQ(Row->Index, C.Index);
		// The table keeps narrow text while the look-up takes wide text, so the name is widened
		// before the comparison.
		EXPECT_EQ(Wide(Row->NativeName), std::u16string(C.Native));
	}
	// The same function name in another class is another registration.
	EXPECT_NE(appFindNativeRegistration(u"AActor", u"execConsoleCommand"),
		appFindNativeRegistration(u"APlayerController", u"execConsoleCommand"));
	// Symbols bind by exact text.
	EXPECT_EQ(appFindNativeRegistration(u"AActor", u"EXECSLEEP"), nullptr);
	// The function exists under AActor; asking for it under another class must not find that row.
	EXPECT_EQ(appFindNativeRegistration(u"AController", u"execSleep"), nullptr);
	// The low byte of U+0100 is zero. A comparison that cut each character to eight bits would see
	// the end of the text there and wrongly match execSleep.
	EXPECT_EQ(appFindNativeRegistration(u"AActor", u"execSleep\u0100"), nullptr);
	EXPECT_EQ(appFindNativeRegistration(nullptr, u"execSleep"), nullptr);
	EXPECT_EQ(appFindNativeRegistration(u"AActor", nullptr), nullptr);
}

TEST(NativeTables, StaticClassCountsByPackage)
{
	// The nine package counts below add up to this number, so a row filed under any other package
	// makes the total fall short.
	ASSERT_EQ(appStaticClassCount(), 448);
	struct FCase { const char* Package; INT Count; } const Cases[] = {
		{ "Engine", 215 }, { "Tessera", 100 }, { "TesseraGameplay", 116 }, { "TesseraAI", 8 },
		{ "TesseraMenus", 3 }, { "WinDrv", 3 }, { "Window", 1 }, { "D3DDrv", 1 }, { "AuroAudio", 1 },
	};
	std::set<std::string> Names;
	INT Total = 0;
	for (const FCase& C : Cases)
	{
		INT Found = 0;
		for (INT i = 0; i < appStaticClassCount(); ++i)
			if (std::strcmp(appStaticClassAt(i)->Package, C.Package) == 0)
				++Found;
		// Package names are compared by exact text, so Window and WinDrv are counted apart.
		EXPECT_EQ(Found, C.Count) << C.Package;
		Total += Found;
	}
	EXPECT_EQ(Total, 448);  // no row outside the nine packages
	for (INT i = 0; i < appStaticClassCount(); ++i)
	{
		const FStaticClassRow* Row = appStaticClassAt(i);
		EXPECT_TRUE(Names.insert(Row->Name).second) << Row->Name;
		EXPECT_TRUE(Row->Name[0] == 'A' || Row->Name[0] == 'U') << Row->Name;
		// The within class must be recorded for each row, whereas a null super class is tolerated
		// and counted in the chain test.
		EXPECT_NE(Row->WithinName, nullptr) << Row->Name;
	}
	EXPECT_EQ(appStaticClassAt(-1), nullptr);
	EXPECT_EQ(appStaticClassAt(448), nullptr);
}

TEST(NativeTables, FindStaticClassByName)
{
	// Package and module are separate columns: AEAIPawn and AELight share the package Tessera but
	// come from the modules game and gameplay. The name in lower case shows that the search
	// ignores case.
	struct FCase { const char16_t* Name; const char* Package; const char* Super; const char* Within; const char* Module; } const Cases[] = {
		{ u"AActor", "Engine", "UObject", "UObject", "Engine" },
		{ u"aplayercontroller", "Engine", "AController", "UObject", "Engine" },
		{ u"UGameEngine", "Engine", "UEngine", "UObject", "Engine" },
		{ u"UEngine", "Engine", "USubsystem", "UObject", "Engine" },
		{ u"UTextureFactory", "Engine", "UFactory", "UObject", "Engine" },
		{ u"UServerCommandlet", "Engine", "UCommandlet", "UObject", "Engine" },
		{ u"AEAIPawn", "Tessera", "AEPawn", "UObject", "game" },
		// A class of the gameplay library filed under the package it shares with the game's pawns.
		{ u"AELight", "Tessera", "ALight", "UObject", "gameplay" },
		{ u"UWindowsViewport", "WinDrv", "UViewport", "UWindowsClient", "windows" },
		{ u"UWinJoystickMgr", "WinDrv", "UObject", "UWindowsClient", "windows" },
		{ u"UGHX_water_material", "Engine", "URenderedMaterial", "UObject", "Engine" },
		{ u"UGHTarskInteractionSPGame", "TesseraMenus", "UGHTarskInteraction", "UObject", "menus" },
	};
	for (const FCase& C : Cases)
	{
		const FStaticClassRow* Row = appFindStaticClass(C.Name);
		// The checks that follow read through the row, so a miss has to end the test here.
		ASSERT_NE(Row, nullptr);
		EXPECT_STREQ(Row->Package, C.Package) << Row->Name;
		EXPECT_STREQ(Row->SuperName, C.Super) << Row->Name;
		EXPECT_STREQ(Row->WithinName, C.Within) << Row->Name;
		EXPECT_STREQ(Row->Module, C.Module) << Row->Name;
	}
	EXPECT_EQ(appFindStaticClass(u"Actor"), nullptr);  // the prefix letter is part of the name
	EXPECT_EQ(appFindStaticClass(u"UObject"), nullptr); // core classes register with the core
	// The bridge hands the table its own class, which it can only do through a row.
	ASSERT_NE(appFindStaticClass(u"UnZanthe"), nullptr);
	EXPECT_STREQ(appFindStaticClass(u"UnZanthe")->Module, "netbridge");
	EXPECT_EQ(appFindStaticClass(u""), nullptr);
	EXPECT_EQ(appFindStaticClass(nullptr), nullptr);
}

TEST(NativeTables, SuperAndWithinChainsEndInCoreClasses)
{
	INT Unrecorded = 0;
	for (INT i = 0; i < appStaticClassCount(); ++i)
	{
		const FStaticClassRow* Row = appStaticClassAt(i);
		if (!Row->SuperName)
			++Unrecorded;
		const ANSICHAR* Within = Row->WithinName;
		// The within class may be a core class or another row of the table, as UWindowsClient is
		// for the viewport.
		EXPECT_TRUE(appIsCoreRootClass(Within) || appFindStaticClass(Wide(Within).c_str())) << Row->Name;

		const FStaticClassRow* Cur = Row;
		INT Steps = 0;
		for (;;)
		{
			// An unrecorded super class ends the walk without a failure; the row that lacks it is
			// counted above when its own turn comes.
			if (!Cur->SuperName)
				break;
			// This must come before the search, because core classes such as UObject have no row
			// and would be reported as missing.
			if (appIsCoreRootClass(Cur->SuperName))
				break;
			const FStaticClassRow* Next = appFindStaticClass(Wide(Cur->SuperName).c_str());
			ASSERT_NE(Next, nullptr) << Row->Name << ": super " << Cur->SuperName << " not in the table";
			// Among 448 rows a chain without a loop makes at most 447 moves, so a 448th move means
			// that some row was visited twice.
			ASSERT_LT(++Steps, appStaticClassCount()) << Row->Name << ": super chain loops";
			Cur = Next;
		}
	}
	// Actor classes reach UObject through AActor.
	for (const char16_t* Name : { u"AEAIPawn", u"ACamera", u"ADefaultPhysicsVolume" })
	{
		const FStaticClassRow* Cur = appFindStaticClass(Name);
		ASSERT_NE(Cur, nullptr);
		// The walk also stops when a row is missing or its super class is unrecorded. The two
		// checks after it tell those endings from the wanted one.
		while (Cur && Cur->SuperName && std::strcmp(Cur->SuperName, "AActor") != 0)
			Cur = appFindStaticClass(Wide(Cur->SuperName).c_str());
		ASSERT_NE(Cur, nullptr) << "chain left the table before AActor";
		EXPECT_STREQ(Cur->SuperName, "AActor");
	}
	// Classes whose super class is still unrecorded; this only ever goes down.
	EXPECT_LE(Unrecorded, 2);
}
