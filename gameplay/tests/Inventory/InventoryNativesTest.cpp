// The inventory's and the weapon's native indices are each held by their own
// handler once the placeholders have been bound around them.
#include "InventoryTestSupport.h"

#include "core/Object/NativeRegistry.h"
#include "core/Object/NativeTables.h"

TEST(InventoryNatives, EveryServedIndexHasItsOwnHandler)
{
	appRegisterNativePlaceholders();
	const INT Served[] = {1050, 1051, 1052, 1053, 1054, 1210, 1211, 1212, 1213, 1214, 1215, 1216, 1217};
	for (INT Index : Served)
	{
		EXPECT_NE(GNativeFunctions[Index], &execBadToken) << Index;
		EXPECT_EQ(appNativePlaceholderRow(GNativeFunctions[Index]), -1) << Index;
		EXPECT_NE(appFindNativeRegistration(Index), nullptr) << Index;
	}
}
