#include "core/Base/Format.h"
#include "core/Base/CharFunctions.h"
#include "CoreTestSupport.h"

#include <gtest/gtest.h>

using coretest::Narrow;

TEST(Format, ConversionsMatchTheCLibraryForms)
{
	TCHAR B[256];
	EXPECT_EQ(appSprintf(B, TEXT("%d|%i|%4d|%-4d|%04d|%+d"), 7, -7, 42, 42, 42, 5), 22);
	EXPECT_EQ(Narrow(B), "7|-7|  42|42  |0042|+5");

	appSprintf(B, TEXT("%x %X %08X %u %o"), 255, 255, 0xBEEFu, 4294967295u, 8);
	EXPECT_EQ(Narrow(B), "ff FF 0000BEEF 4294967295 10");
	appSprintf(B, TEXT("%lld %I64d %llu"), -9000000000ll, 1234567890123ll, 18446744073709551615ull);
	EXPECT_EQ(Narrow(B), "-9000000000 1234567890123 18446744073709551615");
	appSprintf(B, TEXT("%.2f %5.1f %e %g"), 3.14159, 2.0, 1500.0, 0.5f);
	EXPECT_EQ(Narrow(B), "3.14   2.0 1.500000e+03 0.5");
	appSprintf(B, TEXT("[%s] [%hs] [%5s] [%-5s] [%.2s] [%c]"), TEXT("wide"), "narrow", TEXT("ab"), TEXT("ab"), TEXT("abcdef"), TEXT('Z'));
	EXPECT_EQ(Narrow(B), "[wide] [narrow] [   ab] [ab   ] [ab] [Z]");
	appSprintf(B, TEXT("%d%%"), 50);
	EXPECT_EQ(Narrow(B), "50%");
	appSprintf(B, TEXT("%*d|%-*d"), 5, 1, 3, 2);
	EXPECT_EQ(Narrow(B), "    1|2  ");
}

TEST(Format, MissingArgumentsAndNullTextAreSafe)
{
	TCHAR B[64];
	appSprintf(B, TEXT("%s %d %s"), static_cast<const TCHAR*>(nullptr));
	EXPECT_EQ(Narrow(B), "(null) 0 (null)");
	// The int argument INT_MIN must not overflow when negated.
	appSprintf(B, TEXT("%d"), INT32_MIN);
	EXPECT_EQ(Narrow(B), "-2147483648");
}

TEST(Format, CutsToTheBufferAndReportsIt)
{
	TCHAR B[8];
	EXPECT_EQ(appSprintf(B, TEXT("%s"), TEXT("0123456789")), -1);
	EXPECT_EQ(Narrow(B), "0123456");
	EXPECT_EQ(appSprintf(B, TEXT("%d"), 12), 2);
	// Characters above 255 pass through unchanged.
	appSprintf(B, TEXT("%s"), u"\u20AC");
	EXPECT_EQ(B[0], 0x20AC);
}
