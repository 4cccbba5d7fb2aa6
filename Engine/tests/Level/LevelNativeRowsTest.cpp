// The level's and its actors' natives in the registration table: each fixed
// index is held by its own handler once the placeholders are bound around it,
// and its row names the class, the exec name and the module that defines it.
#include "EngineTestSupport.h"

#include "core/Object/NativeRegistry.h"
#include "core/Object/NativeTables.h"

#include <cstring>
#include <gtest/gtest.h>

TEST(LevelNativeRows, EveryServedIndexHasItsOwnHandlerAndANamedRow)
{
	appRegisterNativePlaceholders();
	const INT Served[] = {
		// Sounds and the lock-step session.
		264, 1600, 1601, 1602, 1603, 1604, 1605, 1606, 1607, 1608, 1609, 1610, 1611, 1614, 1618, 1619, 1622, 1624, 1625,
		1626, 1627, 1629, 1632, 1668, 1688, 1690, 1691, 1698, 1975, 1657, 1658,
		// Utilities and noise.
		549, 550, 551, 552, 233, 1180, 1501, 1125, 1616, 2514, 1199, 1190, 1102, 512,
		// The game's lists.
		1404, 1422, 1403, 1415, 1317, 1318,
		// The priority list and the forwarding natives.
		1514, 1515, 1130, 1131, 1132, 1133, 3082, 3083, 1233, 1231, 1419, 1110,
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
