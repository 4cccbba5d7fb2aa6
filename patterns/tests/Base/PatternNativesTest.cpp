// The native indices the pattern library and the AI manager serve are held by their own
// handlers, not by the stand-in that reports a missing native; and the pattern classes
// are registered as the package's other native classes are.
#include "ObjectSystemFixture.h"

#include "patterns/Civilian/BaseCivilian.h"
#include "patterns/Soldier/BaseSoldier.h"

#include "ai/Search/SearchManager.h"
#include "core/Base/Strings.h"
#include "core/Object/NativeRegistry.h"
#include "core/Object/NativeTables.h"

#include <gtest/gtest.h>

// Registers the placeholder handlers and then checks each listed index three ways: its slot is not
// the bad-token handler, the handler sits in there belongs to no placeholder row, and the index
// has a registration. The second test walks a table of classes and compares each one's flags,
// configuration name, superclass and outer package with its row. Neither test runs a native; both
// read only what registration left in the tables and class objects.
TEST(PatternNatives, EveryServedIndexHasItsOwnHandler)
{
	appRegisterNativePlaceholders();
	for (INT Index : {1485, 2179, 2180, 1613, 2232, 2234, 1333, 1334, 1336, 3054, 3471, 1443, 1416, 1427, 1428, 1429, 1430, 1431, 1432, 1434, 1435, 1448, 2235, 2239, 2258, 2328, 2270, 2271, 2330, 2329, 2332, 2241, 2252, 2236, 2267, 1437, 2226, 2339, 3487, 3495, 2262, 2273, 2333, 2223, 1445, 2246, 2247, 2248, 2249, 2254, 2256, 2257, 2259, 1410, 1426, 1442, 2268, 3466, 1447, 2178, 1672, 1400, 1808, 2321, 2404, 1810, 1811, 1812, 1813, 1814, 1561, 1562, 1563, 1566, 1580, 1523, 3498, 1685, 1588, 1674, 2104, 2101, 1510, 2323, 1197, 1198, 1230, 1235, 1237, 1238, 1239, 1412, 1413, 1675, 2112, 1590, 3478, 1463, 1475, 2284, 2326, 2324, 3473, 1569, 3480, 2242, 1560, 1481, 1494, 3506, 1573, 2378, 1574, 1468, 1466, 1464, 1556, 3455, 2296, 1409, 1411, 1462, 1472, 1474, 1480, 1487, 2231, 2243, 2255, 2294, 2297, 3457, 3462, 1683, 1682, 2282, 3483, 2111, 1490, 2113, 1673, 1571, 1519, 2103, 2109, 1595, 1504, 1684, 1522, 1592, 2108, 1598, 1572, 1482, 2295, 2325, 1570, 1441, 2225, 2240, 2263})
	{
		EXPECT_NE(GNativeFunctions[Index], &execBadToken) << Index;
		EXPECT_EQ(appNativePlaceholderRow(GNativeFunctions[Index]), -1) << Index;
		EXPECT_NE(appFindNativeRegistration(Index), nullptr) << Index;
	}
}

namespace
{
	using PatternClassesTest = coretest::ObjectSystemTest;

	TEST_F(PatternClassesTest, ThePatternClassesAreNativeClassesOfTheirPackageWithTheSystemConfiguration)
	{
		struct FRow
		{
			UClass* Class;
			UClass* Super;
			const TCHAR* Package;
		};
		// A class moved to another parent or package needs its row changed here, since both are
		// compared exactly.
		const FRow Rows[] = {
			{ABasePattern::StaticClass(), AEPattern::StaticClass(), TEXT("TesseraAI")},
			{ABaseCivilian::StaticClass(), ABasePattern::StaticClass(), TEXT("TesseraAI")},
			{ABaseSoldier::StaticClass(), ABaseCivilian::StaticClass(), TEXT("TesseraAI")},
			{AEPattern::StaticClass(), AActor::StaticClass(), TEXT("Tessera")},
			{UESearchManager::StaticClass(), UObject::StaticClass(), TEXT("Tessera")},
		};
		for (INT i = 0; i < static_cast<INT>(sizeof(Rows) / sizeof(Rows[0])); ++i)
		{
			const FRow& R = Rows[i];
			// The lines below dereference the class, so a null one has to end the test here
			// instead of merely being counted as a failure.
			ASSERT_NE(nullptr, R.Class);
			// The whole flag word is compared, so an extra flag fails the row just as a lost one
			// does.
			EXPECT_EQ(0x4084004u, R.Class->GetFlags()) << "row " << i;
			EXPECT_EQ(FName(TEXT("System")), R.Class->ConfigName) << "row " << i;
			EXPECT_EQ(R.Super, R.Class->GetSuperClass()) << "row " << i;
			ASSERT_NE(nullptr, R.Class->GetOuter());
			EXPECT_EQ(FString(R.Package), FString(R.Class->GetOuter()->GetName())) << "row " << i;
		}
	}
}
