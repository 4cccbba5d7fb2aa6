/*
 * Pins down how String, the text formatter and the hex and width conversions treat their edge
 * cases, such as null text, a source inside the target, full buffers and characters that do not
 * fit in a byte. Two rules run through the String tests: GetCount is the size of the block with
 * its terminator while GetLength counts characters, and a null String compares equal to an empty
 * one but can still be told apart by IsNull. Results mostly go through Narrow so that they can be
 * compared with plain literals.
 */
#include "replication/Core/MemoryManager.h"
#include "replication/Core/String.h"
#include "replication/Core/TextFormat.h"
#include "ReplicationTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Replication;
using ReplicationTest::Narrow;

TEST(ReplicationString, NullAndEmptyCompareEqualAndNeitherIsSmaller) {
    // The cast picks the wide constructor; a bare nullptr would fit the narrow one just as well.
    String null(static_cast<const WChar*>(nullptr));
    String empty(u"");
    EXPECT_TRUE(null.IsNull());
    EXPECT_FALSE(empty.IsNull());
    EXPECT_TRUE(null == empty);
    EXPECT_FALSE(null < empty);
    EXPECT_FALSE(empty < null);
    EXPECT_EQ(null.GetLength(), 0u);
    EXPECT_EQ(empty.GetLength(), 0u);
    EXPECT_EQ(String().GetCount(), 1u);
}

TEST(ReplicationString, ComparisonIsCaseSensitiveAndByCodeUnit) {
    EXPECT_FALSE(String(u"abc") == String(u"ABC"));
    EXPECT_TRUE(String(u"ABC") < String(u"abc"));
    EXPECT_TRUE(String(u"ab") < String(u"abc"));
    EXPECT_FALSE(String(u"abc") < String(u"abc"));
    // As whole units 0x00E9 is below 0x0100. Comparing low bytes first would see 0xE9 against 0x00
    // and give the opposite.
    EXPECT_TRUE(String(u"\u00e9") < String(u"\u0100"));
}

// Each String has its own buffer, so assigning to a leaves b as it was. The count of 6 is five
// characters and the terminator.
TEST(ReplicationString, CopiesOwnTheirCharacters) {
    String a(u"hello");
    String b(a);
    EXPECT_NE(a.CStr(), b.CStr());
    EXPECT_EQ(b.GetCount(), 6u);
    a = u"x";
    EXPECT_EQ(Narrow(b), "hello");
}

// Assigning a text to itself, as an object or through its own character pointer, must keep the
// same buffer. Freeing the old one first would leave the source dangling.
TEST(ReplicationString, SelfAssignmentLeavesTextUntouched) {
    String a(u"keep");
    const WChar* before = a.CStr();
    String& alias = a;
    a = alias;
    EXPECT_EQ(a.CStr(), before);
    a = a.CStr();
    EXPECT_EQ(a.CStr(), before);
    EXPECT_EQ(Narrow(a), "keep");
}

// The source lies in the buffer being replaced, so it has to be copied before that buffer is freed
// or overwritten.
TEST(ReplicationString, AssigningATextInsideItselfIsSafe) {
    String a(u"abcdef");
    a = a.CStr() + 2;
    EXPECT_EQ(Narrow(a), "cdef");
}

struct ConcatCase { const char16_t* left; const char16_t* right; const char* expected; };

class ReplicationStringConcat : public ::testing::TestWithParam<ConcatCase> {};

// A null side counts as empty text, and the joined String is not null in any of the cases.
TEST_P(ReplicationStringConcat, JoinsAsTheRulesSay) {
    const ConcatCase& c = GetParam();
    String left(c.left);
    String joined = left + c.right;
    EXPECT_EQ(Narrow(joined), c.expected);
    EXPECT_FALSE(joined.IsNull());
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplicationStringConcat,
                         ::testing::Values(ConcatCase{nullptr, u"x", "x"}, ConcatCase{u"x", nullptr, "x"},
                                           ConcatCase{u"x", u"", "x"}, ConcatCase{u"ab", u"cd", "abcd"}));

TEST(ReplicationString, LeftClampsToTheLength) {
    String s(u"abcdef");
    EXPECT_EQ(Narrow(s.Left(3)), "abc");
    EXPECT_EQ(Narrow(s.Left(100)), "abcdef");
    EXPECT_EQ(Narrow(s.Left(0)), "");
    EXPECT_FALSE(s.Left(0).IsNull());
}

// Reserve takes a count that includes the terminator and starts over with empty text, so
// characters must be written after it, not before.
TEST(ReplicationString, ReserveDiscardsTheCharacters) {
    String s(u"abc");
    s.Reserve(50);
    EXPECT_EQ(s.GetLength(), 0u);
    EXPECT_EQ(s.GetCount(), 50u);
}

TEST(ReplicationString, FormatCutsAt4095Characters) {
    String big;
    big.Reserve(5001);
    WChar* w = big.GetWritableBuffer();
    for (int i = 0; i < 5000; ++i) w[i] = u'a' + (i % 26);
    // The buffer is filled by hand, so the terminator must be written too, in the last of the 5001
    // places.
    w[5000] = 0;
    String s;
    s.Format(u"%s", big.CStr());
    EXPECT_EQ(s.GetLength(), 4095u);
    // Index 4094 is the last character kept: 4094 % 26 is 12, an 'm'.
    EXPECT_EQ(s.CStr()[4094], u'a' + (4094 % 26));
}

TEST(ReplicationString, FormatHandlesNumbersTextsAndWidths) {
    String s;
    // %s takes wide text and %S narrow text. 3000000000 does not fit a signed 32-bit number, and
    // the last value, minus 2 to the power of 40, needs all of lld.
    s.Format(u"%d|%5d|%-4s|%x|%X|%u|%.2f|%S|%c|%%|%lld", -7, 42, u"ab", 255u, 255u, 3000000000u, 1.5,
             "nar", 'Z', static_cast<long long>(-1) << 40);
    EXPECT_EQ(Narrow(s), "-7|   42|ab  |ff|FF|3000000000|1.50|nar|Z|%|-1099511627776");
}

// Widths and precisions given through "*" come from the caller's arguments;
// the extreme ones once overran the rebuilt conversion spec.
TEST(ReplicationString, StarWidthAndPrecisionAreBounded) {
    struct Case {
        const WChar* format;
        int width;
        int precision;
        std::size_t length;   // of the value 7 formatted so
    };
    // A negative width means left-aligned, and a negative precision means none. Width -5 with
    // precision 2 gives "+07" and two spaces, 5 characters; 0 and 0 give "+7", 2 characters.
    // INT_MIN has no positive int counterpart, so that width cannot simply be negated.
    const Case cases[] = {
        {u"%#+0*.*lld", INT_MAX, INT_MAX, 511},          // cut by the per-conversion scratch
        {u"%#+0*.*lld", INT_MIN, 3, 511},                // left-aligned, at most the bound
        {u"%-+ #0+-*.*lld", 10, INT_MIN, 10},             // every flag slot used, no precision
        {u"%-+ #0+-*.*lld", -2147483647, -2147483647, 511},
        {u"%+0*.*lld", 5, -1, 5},                        // negative precision: none
        {u"%+*.*lld", -5, 2, 5},
        {u"%+*.*lld", 0, 0, 2},
    };
    for (const Case& c : cases) {
        WChar out[8192];
        // The value has to be a long long, since each format reads it with lld.
        const std::size_t n = FormatText(out, 8192, c.format, c.width, c.precision, 7ll);
        EXPECT_EQ(n, c.length) << Narrow(c.format) << " " << c.width << " " << c.precision;
    }
    WChar out[64];
    // Widths -4 and -3 pad on the right, and precision -1 sets no limit, so "xyz" comes out whole.
    FormatText(out, 64, u"[%-*d][%*s][%.*s]", -4, 1, -3, u"a", -1, u"xyz");
    EXPECT_EQ(Narrow(out), "[1   ][a  ][xyz]");
}

// 0xE9 fits in a byte and is kept; 0x0100 does not and becomes '?'.
TEST(ReplicationString, NarrowConversionRoundTripsLatin1AndReplacesTheRest) {
    String s(u"A\u00e9\u0100z");
    char* narrow = s.ToNarrow();
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(std::string(narrow), std::string("A\xe9?z"));
    // The count sits in the four bytes before the text: four characters and the terminator make 5.
    EXPECT_EQ(*reinterpret_cast<uint32*>(narrow - 4), 5u);
    String back(narrow);
    EXPECT_EQ(back.CStr()[1], u'\u00e9');   // a high byte widens, never sign-extends
    String::FreeNarrow(narrow);
    String::FreeNarrow(nullptr);
    EXPECT_EQ(String(static_cast<const WChar*>(nullptr)).ToNarrow(), nullptr);
    EXPECT_TRUE(String(static_cast<const char*>(nullptr)).IsNull());
}

TEST(ReplicationString, CopyBlockHasCountAndCharacters) {
    String s(u"abc");
    EXPECT_EQ(s.GetCount(), 4u);
    // The returned pointer lies behind the stored count and is not the start of the block, so the
    // block must go back through FreeWide.
    WChar* raw = String::AllocateWide(10);
    EXPECT_EQ(*reinterpret_cast<uint32*>(reinterpret_cast<unsigned char*>(raw) - 4), 10u);
    String::FreeWide(raw);
}

TEST(ReplicationText, HexConversions) {
    const uint8 bytes[] = {0x0A, 0xFF};
    WChar text[5];
    // Two bytes make four digits plus a terminator, so a capacity of 5 is enough and 4 is refused.
    ASSERT_TRUE(BytesToHex(bytes, 2, text, 5));
    EXPECT_EQ(Narrow(text), "0AFF");
    EXPECT_FALSE(BytesToHex(bytes, 2, text, 4));
    uint8 back[2] = {0, 0};
    ASSERT_TRUE(HexToBytes(u"0AFF", back, 2));
    EXPECT_EQ(back[0], 0x0A);
    EXPECT_EQ(back[1], 0xFF);
    EXPECT_FALSE(HexToBytes(u"0AFF", back, 1));
    // Lower-case digits are refused, and the 0x11 shows that the failed call has not written to
    // the output.
    uint8 lower[1] = {0x11};
    EXPECT_FALSE(HexToBytes(u"ff", lower, 1));
    EXPECT_EQ(lower[0], 0x11);
    ASSERT_TRUE(HexToBytes(u"0A1", back, 2));   // an odd last digit is ignored
    EXPECT_EQ(back[0], 0x0A);
}

// The capacity includes the terminator: 4 places hold "abc", 3 hold "xy".
TEST(ReplicationText, WideAndNarrowHelpersTerminateWithinCapacity) {
    WChar wide[4];
    ToWide("abcdef", wide, 4);
    EXPECT_EQ(Narrow(wide), "abc");
    char narrow[3];
    ToNarrow(u"xyz", narrow, 3);
    EXPECT_EQ(std::string(narrow), "xy");
}
