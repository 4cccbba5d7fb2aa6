// The level's and its actors' natives in the registration table: each fixed
// index is held by its own handler once the placeholders are bound around it,
// and its row names the class, the exec name and the module that defines it.
#include "EngineTestSupport.h"

#include "core/Object/NativeRegistry.h"
#include "core/Object/NativeTables.h"
#include "engine/Session/SessionNatives.h"

#include <cstring>
#include <string>
#include <gtest/gtest.h>

TEST(LevelNativeRows, EveryServedIndexHasItsOwnHandlerAndANamedRow)
{
	appRegisterNativePlaceholders();
	const INT Served[] = {
		// Sounds and the lock-step session.
		264, 1600, 1601, 1602, 1603, 1604, 1605, 1606, 1607, 1608, 1609, 1610, 1611, 1614, 1618, 1619, 1622, 1624, 1625,
		1626, 1627, 1629, 1632, 1668, 1688, 1690, 1691, 1698, 1975, 1657, 1658,
		// Utilities and noise.
		549, 550, 551, 552, 233, 1180, 1501, 1125, 1616, 2514, 1199, 1190, 1102, 512, 2120,
		// The game's lists.
		1404, 1422, 1403, 1415, 1317, 1318,
		// The priority list and the forwarding natives.
		1514, 1515, 1130, 1131, 1132, 1133, 3082, 3083, 1233, 1231, 1232, 1234, 1419, 1110, 1229, 1184, 1104,
		// The level information and the player controller.
		1382, 1383, 1384, 1385, 1386, 1387, 1541, 2520, 544, 546,
	};
	for (INT Index : Served)
	{
		EXPECT_NE(GNativeFunctions[Index], &execBadToken) << Index;
		EXPECT_EQ(appNativePlaceholderRow(GNativeFunctions[Index]), -1) << Index;
		const FNativeRegistrationRow* Row = appFindNativeRegistration(Index);
		ASSERT_NE(Row, nullptr) << Index;
		EXPECT_NE(Row->ClassName, nullptr) << Index;
		EXPECT_NE(Row->NativeName, nullptr) << Index;
		ASSERT_NE(Row->Module, nullptr) << Index;
		EXPECT_STREQ(Row->Module, "Engine") << Index;
	}
}

TEST(LevelNativeRows, NativesBoundByNameFindTheirOwnHandlers)
{
	const struct { const char16_t* Class; const char16_t* Name; } Named[] = {
		{u"ALevelInfo", u"execGetLocalURL"}, {u"ALevelInfo", u"execGetAddressURL"},
		{u"APlayerController", u"execSetViewTarget"}, {u"APlayerController", u"execGetEntryLevel"},
		{u"APlayerController", u"execGetDefaultURL"}, {u"APlayerController", u"execConsoleCommand"},
		{u"APlayerController", u"execClientTravel"}, {u"APlayerController", u"execCopyToClipboard"},
		{u"APlayerController", u"execPasteFromClipboard"}, {u"AActor", u"execConsoleCommand"},
	};
	for (const auto& N : Named)
	{
		const FNativeRegistrationRow* Row = appFindNativeRegistration(N.Class, N.Name);
		ASSERT_NE(Row, nullptr) << enginetest::Narrow(N.Name);
		ASSERT_NE(Row->Module, nullptr);
		EXPECT_STREQ(Row->Module, "Engine");
		const std::u16string Symbol = std::u16string(u"int") + N.Class + N.Name;
		FNativeHandler* Own = static_cast<FNativeHandler*>(appFindSessionNativeSymbol(Symbol.c_str()));
		ASSERT_NE(Own, nullptr) << enginetest::Narrow(Symbol.c_str());
		EXPECT_EQ(appNativePlaceholderRow(*Own), -1);
	}
}
