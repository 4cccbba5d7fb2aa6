/*
 * Pins down the string helpers: comparison and lower-casing, bounded copy and append, and decimal
 * parsing. The limit given to copy and append is the size of the whole destination, terminator
 * included. Text that gets cut leaves a warning, which the tests count.
 */
#include "SndTestSupport.h"
#include "sound/SndString.h"

#include <cstring>

namespace
{
class SndStringTest : public SndTest
{
};
const char* const Truncated = "Could not copy entirely source into destination string.";
} // namespace

TEST_F(SndStringTest, CaseInsensitiveCompareFoldsAsciiOnly)
{
	EXPECT_EQ(SND_fn_lStriCmp("Bank01", "BANK01"), 0);
	EXPECT_LT(SND_fn_lStriCmp("a", "ab"), 0);
	EXPECT_GT(SND_fn_lStriCmp("ab", "a"), 0);
	// The result is the difference of the folded characters, here 'b' - 'a' = 1.
	EXPECT_EQ(SND_fn_lStriCmp("b", "A"), 1);
	// 0xC9 and 0xE9 differ by 0x20 but are never folded; as signed bytes.
	EXPECT_EQ(SND_fn_lStriCmp("\xC9", "\xE9"), static_cast<signed char>(0xC9) - static_cast<signed char>(0xE9));
	char Text[] = "MiXeD\xC9_01";
	EXPECT_EQ(SND_fn_lStrLwr(Text), Text);
	EXPECT_STREQ(Text, "mixed\xC9_01");
}

TEST_F(SndStringTest, BoundedCopyReportsTruncation)
{
	char Buffer[8];
	std::memset(Buffer, 'x', sizeof(Buffer));
	SND_fn_vStrncpy(Buffer, "0123456789", 8);
	EXPECT_STREQ(Buffer, "0123456");
	EXPECT_EQ(CountReports(SND_ERR_WARNING, Truncated), 1);
	SND_fn_vStrncpy(Buffer, "abc", 8);
	EXPECT_STREQ(Buffer, "abc");
	EXPECT_EQ(Buffer[7], 0); // padded
	// Still only the report of the cut copy; text that fits adds none.
	EXPECT_EQ(SndReports().size(), 1u);
	// A size of 0 leaves the buffer untouched, without even a terminator.
	SND_fn_vStrncpy(Buffer, "zzz", 0);
	EXPECT_STREQ(Buffer, "abc");
}

TEST_F(SndStringTest, BoundedAppend)
{
	char Buffer[8] = "abc";
	SND_fn_vStrncat(Buffer, "de", 8);
	EXPECT_STREQ(Buffer, "abcde");
	EXPECT_TRUE(SndReports().empty());
	// Five letters are in place and the eighth byte is for the terminator, so only "fg" still
	// fits.
	SND_fn_vStrncat(Buffer, "fghij", 8);
	EXPECT_STREQ(Buffer, "abcdefg");
	EXPECT_EQ(CountReports(SND_ERR_WARNING, Truncated), 1);
	SND_fn_vStrncat(Buffer, "x", 8); // already full: nothing, no report
	EXPECT_STREQ(Buffer, "abcdefg");
	EXPECT_EQ(SndReports().size(), 1u);
}

TEST_F(SndStringTest, ParseDecimal)
{
	// Parsing stops at the first character that is not a digit.
	EXPECT_EQ(SND_fn_lParseDecimalSnd("-12x"), -12);
	EXPECT_EQ(SND_fn_lParseDecimalSnd("x"), 0);
	EXPECT_EQ(SND_fn_lParseDecimalSnd(""), 0);
	EXPECT_EQ(SND_fn_lParseDecimalSnd("44100"), 44100);
	// This is 2^32 + 1, of which 32 bits keep 1.
	EXPECT_EQ(SND_fn_lParseDecimalSnd("4294967297"), 1); // wraps, no overflow check
}
