// Every native index the gameplay library serves is held by its own handler,
// not by the stand-in that reports a missing native, once the placeholders
// have been bound around it.
#include "GameplayTestSupport.h"

#include "core/Object/NativeRegistry.h"
#include "core/Object/NativeTables.h"

TEST(GameplayNatives, EveryServedIndexHasItsOwnHandler)
{
	appRegisterNativePlaceholders();
	const INT Served[] = {
		1000, 1002, 1003, 1004, 1040, 1041, 1045, 1046, 1077, 1252, 1253, 1258, 1259, 1270, 1280, 1281, 1282, 1283, 1401, 1528, 1529, 1530, 1532, 1534, 1599, 1654,
		1840, 1841, 1842, 1843, 1844, 1845, 1846, 1847, 1848, 1849, 1850,
		2000, 2001, 2002, 2003, 2004, 2005, 2006, 2010, 2050, 2051, 2070, 2090, 2091, 2200, 2345, 2346, 2508, 2525, 3463, 3464, 3465,
	};
	for (INT Index : Served)
	{
		EXPECT_NE(GNativeFunctions[Index], &execBadToken) << Index;
		EXPECT_EQ(appNativePlaceholderRow(GNativeFunctions[Index]), -1) << Index;
		// Each is an index the compiled packages call, as the registration table lists it.
		EXPECT_NE(appFindNativeRegistration(Index), nullptr) << Index;
	}
}
