// The native indices the pattern library and the AI manager serve are held by their own
// handlers, not by the stand-in that reports a missing native.
#include "core/Object/NativeRegistry.h"
#include "core/Object/NativeTables.h"

#include <gtest/gtest.h>

TEST(PatternNatives, EveryServedIndexHasItsOwnHandler)
{
	appRegisterNativePlaceholders();
	for (INT Index : {2178, 1672, 1810, 1811, 1812, 1813, 1814})
	{
		EXPECT_NE(GNativeFunctions[Index], &execBadToken) << Index;
		EXPECT_EQ(appNativePlaceholderRow(GNativeFunctions[Index]), -1) << Index;
		EXPECT_NE(appFindNativeRegistration(Index), nullptr) << Index;
	}
}
