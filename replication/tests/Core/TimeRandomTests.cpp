/*
 * Checks the arithmetic behind deadlines, clock conversion and scaling, then the random sources
 * and the byte layout, text and order of socket addresses. Many of the time cases sit at the end
 * of a range, where the result must be clamped and not wrap around. Two special values recur: a
 * Time of 0 as a deadline means none, and 0xFFFFFFFF as a timeout in milliseconds means unlimited.
 * The clock hook is shared by whatever reads the layer time, so the test that installs one takes
 * it out again.
 */
#include "replication/Core/Platform.h"
#include "replication/Core/RandomGenerator.h"
#include "replication/Core/SocketAddress.h"
#include "replication/Core/Time.h"
#include "ReplicationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace Replication;
using ReplicationTest::Narrow;

// TimeUntil turns a deadline of 0 into 0xFFFFFFFF and FromTimeout does the reverse, so "unlimited"
// survives in both directions. A deadline already past gives 0 and does not wrap to a huge wait.
TEST(ReplicationTime, DeadlinesAndTimeouts) {
    EXPECT_EQ(Time::TimeUntil(Time(0)), 0xFFFFFFFFu);
    const Time now = Time::GetSystemTime();
    EXPECT_EQ(Time::TimeUntil(Time(now.GetValue() - 1)), 0u);
    EXPECT_TRUE(Time::IsDue(Time(now.GetValue() - 1)));
    EXPECT_EQ(Time::FromTimeout(0xFFFFFFFFu).GetValue(), 0u);
    EXPECT_TRUE(Time::IsDue(Time::FromTimeout(0)));
    // Some time passes between the two calls, so the result is checked against a range and not
    // against 5000 itself.
    const uint32 left = Time::TimeUntil(Time::FromTimeout(5000));
    EXPECT_GT(left, 4000u);
    EXPECT_LE(left, 5000u);
    // A deadline further than 32 bits of milliseconds is not "unlimited".
    EXPECT_EQ(Time::TimeUntil(Time(now.GetValue() + (1ull << 40))), 0xFFFFFFFEu);
}

TEST(ReplicationTime, ClockIsMonotonicAndInstallable) {
    const Time a = Time::GetSystemTime();
    Platform::Sleep(15);
    const Time b = Time::GetSystemTime();
    // Each reading is in whole milliseconds, so a sleep of 15 can show up as a difference of 14.
    EXPECT_GE(Time::Difference(b, a), 14);
    Time::SetClockHook([]() -> uint64 { return 123456; });
    EXPECT_EQ(Time::GetLayerTime().GetValue(), 123456u);
    Time::SetClockHook(nullptr);
    EXPECT_NE(Time::GetLayerTime().GetValue(), 123456u);
}

// Ten years are 315360000 seconds. At 10,000,000 counts a second, multiplying the whole count by
// 1000000 before dividing would give about 3.2e21, far beyond the 1.8e19 that fits in 64 bits.
TEST(ReplicationTime, CounterConversionsDoNotOverflowOverLongUptimes) {
    const uint64 f = Time::GetCounterFrequency();
    const uint64 tenYears = 10ull * 365 * 24 * 3600;
    EXPECT_EQ(Time::CounterToMilliseconds(tenYears * f), tenYears * 1000);
    // Half a second of counts must come out as 500000 microseconds, which shows that the part
    // below a second is not lost.
    EXPECT_EQ(Time::CounterToMicroseconds(tenYears * f + f / 2), tenYears * 1000000 + 500000);
}

// Holds one value and factor with the three expected results. Divide leaves the value alone for
// factors of 1 or less, so 1000 by 0.5 stays 1000, while 1000 by 1.5 is 666.67 and rounds to 667.
// Multiply stops at 0 for negative factors and at ~0ull when the product is too large.
struct ScaleCase { uint64 value; float factor; uint64 multiply; uint64 divide; uint64 scale; };
class ReplicationTimeScaling : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ReplicationTimeScaling, MultiplyDivideAndScale) {
    const ScaleCase& c = GetParam();
    EXPECT_EQ(Time(c.value).Multiply(c.factor).GetValue(), c.multiply);
    EXPECT_EQ(Time(c.value).Divide(c.factor).GetValue(), c.divide);
    EXPECT_EQ(Time(c.value).Scale(c.factor).GetValue(), c.scale);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplicationTimeScaling,
    ::testing::Values(ScaleCase{1000, 1.5f, 1500, 667, 1500}, ScaleCase{1000, 2.5f, 2500, 400, 2500},
                      ScaleCase{1000, 2.0f, 2000, 500, 2000}, ScaleCase{1000, 1.0f, 1000, 1000, 1000},
                      ScaleCase{1000, 0.5f, 500, 1000, 500}, ScaleCase{1000, 0.0f, 0, 1000, 0},
                      // Out-of-range factors clamp instead of converting wildly.
                      ScaleCase{1000, -2.0f, 0, 1000, 0},
                      ScaleCase{1ull << 40, 3.0f, 3ull << 40, (1ull << 40) / 3, 3ull << 40},
                      ScaleCase{~0ull, 4.0f, ~0ull, ~0ull / 4, ~0ull}));

// NaN fails every ordered comparison, so a clamp made of < and > alone would let it through to an
// integer conversion that C++ leaves undefined. It must give 0, while infinity ends at the largest
// value.
TEST(ReplicationTime, NanAndInfinityClamp) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(Time(1000).Multiply(nan).GetValue(), 0u);
    EXPECT_EQ(Time(1000).Scale(nan).GetValue(), 0u);
    EXPECT_EQ(Time(1000).Multiply(inf).GetValue(), ~0ull);
    EXPECT_EQ(ClampToInt32(1e20), INT32_MAX);
    EXPECT_EQ(ClampToInt32(-1e20), INT32_MIN);
}

// 70 minus 500 would wrap to a huge unsigned number; it has to stop at 0.
TEST(ReplicationTime, AddingMillisecondsStopsAtZero) {
    Time t(100);
    t.AddMilliseconds(-30);
    EXPECT_EQ(t.GetValue(), 70u);
    t.AddMilliseconds(-500);
    EXPECT_EQ(t.GetValue(), 0u);
    EXPECT_EQ(Time(5).PlusMilliseconds(10).GetValue(), 15u);
}

// Fixes the exact output, so a change to the algorithm or the seeding shows here even if the
// numbers still look random.
TEST(ReplicationRandom, ReferenceSequenceForSeed4357) {
    RandomGenerator g;
    g.Seed(4357);
    EXPECT_EQ(g.NextWord(), 0xD13C8AF5u);
    EXPECT_EQ(g.NextWord(), 0xFFC27482u);
    EXPECT_EQ(g.NextWord(), 0x82A6958Bu);
}

TEST(ReplicationRandom, NewGeneratorIsSeededWithOneAndSameSeedsAgree) {
    RandomGenerator fresh, one;
    one.Seed(1);
    for (int i = 0; i < 1300; ++i) ASSERT_EQ(fresh.NextWord(), one.NextWord()) << i;
    RandomGenerator a, b;
    a.Seed(98765);
    b.Seed(98765);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Next(1000), b.Next(1000));
    EXPECT_EQ(a.Next(1), 0u);
    // A limit of 1 leaves only 0 to draw. A limit of 0 must give 0 as well, where a plain modulo
    // would divide by zero.
    EXPECT_EQ(a.Next(0), 0u);
}

TEST(ReplicationRandom, PlatformDrawsStayInRange) {
    Platform::SeedRandom(7);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(Platform::Random(1), 0u);
        const float f = Platform::RandomFloat(2.0f);
        EXPECT_GE(f, 0.0f);
        EXPECT_LT(f, 2.0f);
    }
    // Both buffers start as zeros, so they would still match if nothing were written. Two random
    // draws of 32 bytes match by chance once in 2 to the power of 256.
    unsigned char key[32] = {};
    unsigned char again[32] = {};
    ASSERT_TRUE(Platform::FillSecureRandom(key, sizeof(key)));
    ASSERT_TRUE(Platform::FillSecureRandom(again, sizeof(again)));
    EXPECT_NE(std::memcmp(key, again, sizeof(key)), 0);
}

// The bytes follow sockaddr_in: family 2 with its low byte first, the port, the address, then
// eight zero bytes. GetAddress returns the address with 10 in the top byte, and the low half of
// the key is the port as a plain number.
TEST(ReplicationSocketAddress, LayoutAndTexts) {
    SocketAddress a;
    ASSERT_TRUE(a.SetAddress(u"10.0.0.2"));
    a.SetPort(9103);
    const uint8* b = a.GetBytes();
    EXPECT_EQ(b[0], 2);
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[2], 0x23);   // 9103 = 0x238F, network order
    EXPECT_EQ(b[3], 0x8F);
    EXPECT_EQ(b[4], 10);
    EXPECT_EQ(b[7], 2);
    for (int i = 8; i < 16; ++i) EXPECT_EQ(b[i], 0);
    WChar text[32];
    a.ToText(text, 32);
    EXPECT_EQ(Narrow(text), "10.0.0.2:9103");
    EXPECT_EQ(a.GetAddress(), 0x0A000002u);
    EXPECT_EQ(a.GetKey() & 0xFFFFFFFFull, 9103u);
}

TEST(ReplicationSocketAddress, SpecialAndResolvedAddresses) {
    SocketAddress a;
    EXPECT_TRUE(a.SetAddress(u"255.255.255.255"));
    EXPECT_EQ(a.GetAddress(), 0xFFFFFFFFu);
    EXPECT_TRUE(a.SetAddress(u"127.0.0.1"));
    EXPECT_EQ(a.GetAddress(), 0x7F000001u);
    EXPECT_TRUE(a.SetLocalhost());
    // Only the top byte is compared, since the whole 127 block is loopback.
    EXPECT_EQ(a.GetAddress() >> 24, 127u);
    // The .invalid ending is reserved for names that do not resolve.
    EXPECT_FALSE(a.SetAddress(u"no-such-host.invalid"));
    EXPECT_EQ(a.GetAddress(), 0xFFFFFFFFu);
}

TEST(ReplicationSocketAddress, EqualityAndOrder) {
    // a and b differ only in the port, which then decides their order. For c the expected result
    // is computed from the keys, because 200 in the top byte makes a signed number negative, while
    // in the lowest byte it does not.
    SocketAddress a(u"10.0.0.1", 5), b(u"10.0.0.1", 6), c(u"200.0.0.1", 1);
    EXPECT_TRUE(a == SocketAddress(u"10.0.0.1", 5));
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a < b);
    // The high half compares as a signed number of the stored form.
    EXPECT_EQ(a < c, static_cast<int32>(a.GetKey() >> 32) < static_cast<int32>(c.GetKey() >> 32));
}
