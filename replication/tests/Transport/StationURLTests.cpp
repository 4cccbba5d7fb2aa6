/*
 * Checks how StationURL parses and judges a string, reads values as numbers, bytes or socket
 * addresses, and rebuilds the string after an edit. Each test makes its own URLs and shares no
 * state with the others. Where a table is used, a row is one input with its expected outcome;
 * narrow table text is widened on the way in, and URL text is narrowed on the way out. Section 0
 * means the parameters before "#", section 1 those after it, and result codes are compared as
 * plain numbers.
 */
#include "replication/Core/SocketAddress.h"
#include "replication/Core/TextFormat.h"
#include "replication/Transport/StationURL.h"
#include "ReplicationTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Replication;
using ReplicationTest::Narrow;

namespace {
std::string Text(const StationURL& url) { return Narrow(url.GetURL()); }
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }
}  // namespace

TEST(ReplicationStationURL, ValidityTable) {
    struct Case {
        const char* text;
        bool valid;
        uint32 main;
        uint32 hash;
    };
    // One trailing ";" or a bare "#" is allowed and adds no parameter, but an empty item between
    // two, an empty key or value, a second "=" or a ":/" inside a value spoils the whole text. An
    // invalid URL counts 0 in both sections, even where some items were well formed.
    const Case cases[] = {
        {"rudp:/", true, 0, 0},
        {"rudp:/address=10.0.0.1;port=9103", true, 2, 0},
        {"rudp:/a=1;", true, 1, 0},
        {"rudp:/a=1#", true, 1, 0},
        {"rudp:/#", true, 0, 0},
        {"rudp:/#b=2", true, 0, 1},
        {"rudp:/a=1#b=2#c=3", true, 1, 1},     // the second "#" ends the list
        {"rudp:/a=1#b=2;#c=3", true, 1, 1},
        {"rudp:/a=1;#b=2", true, 1, 1},
        {"x-y_Z9:/k=v", true, 1, 0},
        {"rudp:/a=", false, 0, 0},
        {"rudp:/=1", false, 0, 0},
        {"rudp:/a=b=c", false, 0, 0},
        {"rudp:/a=1;;b=2", false, 0, 0},
        {"rudp:/a=x:/y", false, 0, 0},
        {"rudp:/a", false, 0, 0},
        {":/a=1", false, 0, 0},
        {"pr udp:/a=1", false, 0, 0},
        {"rudp", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        const std::u16string text = Wide(c.text);
        StationURL url(text.c_str());
        EXPECT_EQ(url.IsValid(), c.valid) << c.text;
        EXPECT_EQ(url.GetParamCount(0), c.main) << c.text;
        EXPECT_EQ(url.GetParamCount(1), c.hash) << c.text;
    }
    EXPECT_FALSE(StationURL(static_cast<const WChar*>(nullptr)).IsValid());
    const std::string longScheme(63, 's');
    // 63 characters is the longest scheme accepted; the next line has 64.
    EXPECT_TRUE(StationURL(Wide(longScheme + ":/a=1").c_str()).IsValid());
    EXPECT_FALSE(StationURL(Wide(longScheme + "s:/a=1").c_str()).IsValid());
}

TEST(ReplicationStationURL, TypedParametersAndSchemes) {
    StationURL fresh;
    EXPECT_EQ(Text(fresh), "rudp:/");
    EXPECT_EQ(fresh.GetPort(), 0);
    EXPECT_EQ(fresh.GetTransportType(), 1u);
    StationURL url(u"rudp:/address=10.0.0.1;port=9103;PID=-5;sid=300;pid=4");
    EXPECT_EQ(Narrow(url.GetAddress()), "10.0.0.1");
    EXPECT_EQ(url.GetPort(), 9103);
    EXPECT_EQ(url.GetPID(), -5);           // "pid" is another key
    // Cut to one byte: 300 - 256 = 44.
    EXPECT_EQ(url.GetSID(), 300 & 0xFF);
    // Reading stops at the first character that is no digit; a leading space and a minus sign are
    // taken, as the next line shows.
    EXPECT_EQ(StationURL(u"rudp:/port=12ab").GetPort(), 12);
    EXPECT_EQ(StationURL(u"rudp:/port= -7x").GetParamAsInteger(u"port"), -7);
    // Digits accumulate modulo 2^32.
    EXPECT_EQ(StationURL(u"rudp:/CID=4294967297").GetCID(), 1);
    EXPECT_EQ(StationURL(u"rudp:/CID=zz").GetCID(), 0);
    EXPECT_EQ(StationURL(u"rudps:/a=1").GetTransportType(), 2u);
    EXPECT_EQ(StationURL(u"udp:/a=1").GetTransportType(), 0u);
    // The scheme is compared by case here, while RUDPTransport::CanHandleURL accepts "RUDP".
    EXPECT_EQ(StationURL(u"RUDP:/a=1").GetTransportType(), 0u);
    // The flag is the bit of value 2: 3 has it, 1 does not.
    EXPECT_TRUE(StationURL(u"rudp:/type=3").IsTypeFlag2Set());
    EXPECT_FALSE(StationURL(u"rudp:/type=1").IsTypeFlag2Set());

    WChar scheme[8];
    EXPECT_EQ(url.GetScheme(scheme, 8).GetCode(), 0x00010001u);
    EXPECT_EQ(Narrow(scheme), "rudp");
    // "rudp" needs five units with its terminator, so four are too few. The checks after it show
    // that a null buffer, a URL made from null and a URL with bad text each have a code of their
    // own.
    EXPECT_EQ(url.GetScheme(scheme, 4).GetCode(), 0x8001000Fu);
    EXPECT_EQ(url.GetScheme(nullptr, 8).GetCode(), 0x8001000Au);
    EXPECT_EQ(StationURL(static_cast<const WChar*>(nullptr)).GetScheme(scheme, 8).GetCode(), 0x8001000Cu);
    EXPECT_EQ(StationURL(u"p q:/a=1").GetScheme(scheme, 8).GetCode(), 0x80050003u);
}

TEST(ReplicationStationURL, ParameterQueriesReportTheirCodes) {
    StationURL url(u"rudp:/a=1;b=22#a=9");
    WChar value[8];
    EXPECT_EQ(url.GetParamValue(u"a", value, 8, 0).GetCode(), 0x00010001u);
    EXPECT_EQ(Narrow(value), "1");
    // The same key may stand in both sections; the last argument chooses which one is read.
    EXPECT_EQ(url.GetParamValue(u"a", value, 8, 1).GetCode(), 0x00010001u);
    EXPECT_EQ(Narrow(value), "9");
    EXPECT_EQ(url.GetParamValue(u"b", value, 2, 0).GetCode(), 0x8001000Fu);
    EXPECT_EQ(url.GetParamValue(u"c", value, 8, 0).GetCode(), 0x80050004u);
    EXPECT_EQ(url.GetParamValue(nullptr, value, 8, 0).GetCode(), 0x8001000Au);
    EXPECT_EQ(StationURL(u"rudp:/a").GetParamValue(u"a", value, 8, 0).GetCode(), 0x80050003u);
    EXPECT_EQ(url.GetParamName(1, value, 8, 0).GetCode(), 0x00010001u);
    EXPECT_EQ(Narrow(value), "b");
    // Indexes count within a section, and the one after "#" has a single parameter, so index 1 is
    // past its end.
    EXPECT_EQ(url.GetParamName(1, value, 8, 1).GetCode(), 0x80010008u);
}

TEST(ReplicationStationURL, EditsRebuildTheText) {
    struct Case {
        const char* before;
        enum { Add, Set, Remove } edit;
        const char16_t* key;
        const char16_t* value;
        uint32 section;
        uint32 code;
        const char* after;
    };
    // Set gives every match the new value and adds the key if it is missing; Add appends even a
    // duplicate. The "#" comes and goes with the parameters behind it, a trailing ";" is not
    // doubled, and text after a second "#" is lost in the rebuild. A failed edit leaves the text
    // as it was.
    const Case cases[] = {
        {"rudp:/address=x", Case::Set, u"port", u"9103", 0, 0x00010001u, "rudp:/address=x;port=9103"},
        {"rudp:/address=x;port=9103", Case::Set, u"port", u"5", 0, 0x00010001u, "rudp:/address=x;port=5"},
        {"rudp:/a=1", Case::Add, u"k", u"v", 1, 0x00010001u, "rudp:/a=1#k=v"},
        {"rudp:/a=1#b=2", Case::Add, u"k", u"v", 0, 0x00010001u, "rudp:/a=1;k=v#b=2"},
        {"rudp:/#b=2", Case::Add, u"k", u"v", 0, 0x00010001u, "rudp:/k=v#b=2"},
        {"rudp:/a=1#b=2", Case::Add, u"k", u"v", 1, 0x00010001u, "rudp:/a=1#b=2;k=v"},
        {"rudp:/a=1;a=2", Case::Add, u"a", u"3", 0, 0x00010001u, "rudp:/a=1;a=2;a=3"},
        {"rudp:/a=1;b=2;a=3", Case::Set, u"a", u"7", 0, 0x00010001u, "rudp:/a=7;b=2;a=7"},
        {"rudp:/a=1#b=2", Case::Remove, u"a", nullptr, 0, 0x00010001u, "rudp:/#b=2"},
        {"rudp:/a=1#b=2", Case::Remove, u"b", nullptr, 1, 0x00010001u, "rudp:/a=1"},
        {"rudp:/b=2", Case::Remove, u"a", nullptr, 0, 0x80050004u, "rudp:/b=2"},
        {"rudp:/a=1#b=2#c=3", Case::Set, u"a", u"4", 0, 0x00010001u, "rudp:/a=4#b=2"},
        {"rudp:/a=1;", Case::Add, u"k", u"v", 0, 0x00010001u, "rudp:/a=1;k=v"},
        {"rudp:/a", Case::Add, u"k", u"v", 0, 0x80050003u, "rudp:/a"},
        {"rudp:/a=1", Case::Add, nullptr, u"v", 0, 0x8001000Au, "rudp:/a=1"},
        // A key or value that would change the structure is refused.
        {"rudp:/a=1", Case::Set, u"address", u"x;port=1", 0, 0x8001000Au, "rudp:/a=1"},
        {"rudp:/a=1", Case::Add, u"k#", u"v", 0, 0x8001000Au, "rudp:/a=1"},
        {"rudp:/a=1", Case::Add, u"k", u"a:/b", 0, 0x8001000Au, "rudp:/a=1"},
        {"rudp:/a=1", Case::Add, u"k", u"", 0, 0x8001000Au, "rudp:/a=1"},
    };
    for (const Case& c : cases) {
        const std::u16string text = Wide(c.before);
        StationURL url(text.c_str());
        Result r;
        if (c.edit == Case::Add) r = url.AddParam(c.key, c.value, c.section);
        else if (c.edit == Case::Set) r = url.SetParamValue(c.key, c.value, c.section);
        else r = url.RemoveParam(c.key, c.section);
        EXPECT_EQ(r.GetCode(), c.code) << c.before;
        EXPECT_EQ(Text(url), c.after) << c.before;
    }
}

TEST(ReplicationStationURL, TransportTypeKeepsTheMainParametersOnly) {
    StationURL url(u"rudp:/a=1#b=2");
    url.SetTransportType(2);
    EXPECT_EQ(Text(url), "rudps:/a=1");
    // Going back to type 1 does not bring b=2 back: it went with the first change.
    url.SetTransportType(1);
    EXPECT_EQ(Text(url), "rudp:/a=1");
    url.SetTransportType(7);
    EXPECT_EQ(Text(url), "rudp:/a=1");
}

TEST(ReplicationStationURL, ScratchLimitsFailWithoutWritingPastThem) {
    StationURL url;
    std::u16string value(1000, u'v');
    EXPECT_TRUE(url.AddParam(u"k", value.c_str(), 0));   // "rudp:/k=" + 1000 = 1008 characters
    // ";m=" and 20 characters would make 1031. The add has to fail as a whole, leaving the 1008
    // characters untouched.
    EXPECT_EQ(url.AddParam(u"m", std::u16string(20, u'w').c_str(), 0).GetCode(), 0x8001000Fu);
    EXPECT_EQ(TextLength(url.GetURL()), 1008u);
    // A typed value is read through a 128-character scratch.
    StationURL typed;
    // 127 zeros and the 9 make 128 characters, leaving no room for a terminator, so the port reads
    // as 0. One zero fewer fits and gives 9.
    typed.SetParamValue(u"port", (std::u16string(127, u'0') + u"9").c_str());
    EXPECT_EQ(typed.GetPort(), 0);
    typed.SetParamValue(u"port", (std::u16string(126, u'0') + u"9").c_str());
    EXPECT_EQ(typed.GetPort(), 9);
    uint8 bytes[200];
    for (int i = 0; i < 200; ++i) bytes[i] = static_cast<uint8>(i);
    StationURL withBytes;
    // Each byte becomes two digits: 127 bytes need 254 and pass, 128 need 256 and do not.
    EXPECT_EQ(withBytes.SetParamAsBytes(u"key", bytes, 128).GetCode(), 0x8001000Fu);
    EXPECT_TRUE(withBytes.SetParamAsBytes(u"key", bytes, 127));
    uint8 back[127];
    EXPECT_FALSE(withBytes.GetParamAsBytes(u"key", back, 126));
    ASSERT_TRUE(withBytes.GetParamAsBytes(u"key", back, 127));
    // Each byte equals its index, so this shows that the last one came back too.
    EXPECT_EQ(back[126], 126);
    StationURL small;
    const uint8 two[2] = {0xAB, 0x01};
    small.SetParamAsBytes(u"k", two, 2);
    EXPECT_EQ(Text(small), "rudp:/k=AB01");
}

TEST(ReplicationStationURL, SocketAddresses) {
    StationURL url;
    SocketAddress address(u"127.0.0.1", 4321);
    ASSERT_TRUE(url.FromSocketAddress(address));
    EXPECT_EQ(Text(url), "rudp:/address=127.0.0.1;port=4321");
    SocketAddress back;
    ASSERT_TRUE(url.ToSocketAddress(back));
    EXPECT_EQ(back, address);
    // Neither the scheme nor the order of parameters counts in the comparison.
    EXPECT_TRUE(url.SameAddressAndPort(StationURL(u"rudps:/port=4321;address=127.0.0.1")));
    EXPECT_FALSE(url.SameAddressAndPort(StationURL(u"rudp:/address=127.0.0.1;port=4322")));
    SocketAddress broadcast;
    // Broadcast is accepted by this conversion; ToPeerSocketAddress, tested below, refuses it.
    EXPECT_TRUE(StationURL(u"rudp:/address=255.255.255.255;port=1").ToSocketAddress(broadcast));
    EXPECT_EQ(broadcast.GetAddress(), 0xFFFFFFFFu);
}

TEST(ReplicationStationURL, PeerAddressesAreDottedUnicastOnly) {
    struct Case {
        const char16_t* text;
        bool accepted;
    };
    // Refused are broadcast, multicast (first number 224 to 239), the zero address, host names and
    // text that is not exactly four numbers up to 255: the short 127.1, a 256 and a trailing space
    // all fail.
    const Case cases[] = {
        {u"rudp:/address=127.0.0.1;port=5", true},
        {u"rudp:/address=10.1.2.3;port=5", true},
        {u"rudp:/address=255.255.255.255;port=5", false},
        {u"rudp:/address=224.0.0.1;port=5", false},
        {u"rudp:/address=239.255.255.250;port=5", false},
        {u"rudp:/address=0.0.0.0;port=5", false},
        {u"rudp:/address=localhost;port=5", false},   // names are never looked up
        {u"rudp:/address=127.1;port=5", false},
        {u"rudp:/address=127.0.0.256;port=5", false},
        {u"rudp:/address=127.0.0.1 ;port=5", false},
        {u"rudp:/port=5", false},
    };
    for (const Case& c : cases) {
        SocketAddress address;
        EXPECT_EQ(StationURL(c.text).ToPeerSocketAddress(address), c.accepted) << Narrow(c.text);
    }
    SocketAddress address;
    ASSERT_TRUE(StationURL(u"rudp:/address=10.1.2.3;port=5").ToPeerSocketAddress(address));
    EXPECT_EQ(address.GetAddress(), 0x0A010203u);
    EXPECT_EQ(address.GetPort(), 5);
}
