#include "replication/Core/Buffer.h"
#include "replication/Core/Message.h"
#include "replication/Core/SocketAddress.h"
#include "replication/Core/String.h"
#include "replication/Core/SystemError.h"
#include "ReplicationTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace Replication;
using namespace ReplicationTest;
using ReplicationTest::Narrow;

namespace {

// A received message made of the given bytes.
struct Received {
    explicit Received(std::vector<uint8> bytes) : buffer(new Buffer(0)) {
        buffer->WriteAt(bytes.data(), static_cast<uint32>(bytes.size()), Buffer::AtEnd);
        message = new Message(buffer);
        buffer->Release();
    }
    ~Received() { delete message; }
    Buffer* buffer;
    Message* message;
};

TEST(ReplicationBuffer, WritesGrowAndZeroFillGaps) {
    Buffer* b = new Buffer(0);
    const uint8 data[] = {1, 2, 3};
    ASSERT_TRUE(b->WriteAt(data, 3, Buffer::AtEnd));
    EXPECT_EQ(b->GetCapacity(), 3u);
    EXPECT_EQ(b->GetSize(), 3u);
    ASSERT_TRUE(b->WriteAt(data, 1, 10));
    EXPECT_EQ(b->GetSize(), 11u);
    EXPECT_GE(b->GetCapacity(), 11u);
    for (uint32 i = 3; i < 10; ++i) EXPECT_EQ(b->GetData()[i], 0) << i;
    EXPECT_EQ(b->GetData()[10], 1);
    EXPECT_FALSE(b->WriteAt(data, 2, 0xFFFFFFFEu));   // would pass 4 GiB
    EXPECT_EQ(b->GetSize(), 11u);
    b->Release();
}

TEST(ReplicationBuffer, ReadsAreBoundedWithoutWrapping) {
    Buffer b(8);
    const uint8 data[] = {9, 8, 7, 6};
    b.WriteAt(data, 4, Buffer::AtEnd);
    uint8 out[4] = {0};
    SystemError::ClearLastError();
    EXPECT_TRUE(b.ReadAt(out, 0, 4));
    EXPECT_FALSE(b.ReadAt(out, 1, 4));
    EXPECT_EQ(SystemError::GetLastError(), 0xE0000019u);
    EXPECT_FALSE(b.ReadAt(out, 2, 0xFFFFFFFFu));
    EXPECT_FALSE(b.ReadAt(out, 0xFFFFFFFFu, 2));
    EXPECT_TRUE(b.ReadAt(out, 2, 2));
    EXPECT_EQ(out[0], 7);
}

TEST(ReplicationBuffer, AtGrowsAndZeroFills) {
    Buffer b(4);
    *b.At(9) = 5;
    EXPECT_EQ(b.GetSize(), 10u);
    EXPECT_GE(b.GetCapacity(), 13u);
    for (uint32 i = 0; i < 9; ++i) EXPECT_EQ(b.GetData()[i], 0);
    EXPECT_EQ(b.LastByte(), 5);
    b.DropLast();
    EXPECT_EQ(b.GetSize(), 9u);
}

TEST(ReplicationBuffer, ChecksumsAndHexText) {
    Buffer b(4);
    b.WriteAt("abc", 3, Buffer::AtEnd);
    EXPECT_EQ(b.Checksum8(3, 0), 0x26);
    EXPECT_EQ(b.Checksum8(100, 0), 0x26);   // never beyond the content
    const uint8 word[] = {0x01, 0x02, 0x03, 0x04, 0x10};
    Buffer w(8);
    w.WriteAt(word, 5, Buffer::AtEnd);
    EXPECT_EQ(w.Checksum8(5, 1), static_cast<uint8>(1 + 0x10 + 1 + 2 + 3 + 4));
    ASSERT_TRUE(w.AppendChecksum(0x5A));
    EXPECT_TRUE(w.VerifyChecksum(0x5A));
    EXPECT_FALSE(w.VerifyChecksum(0x5B));
    EXPECT_FALSE(Buffer(0).VerifyChecksum(0));

    EXPECT_EQ(Narrow(Buffer(0).ToHexString()), "");
    for (const char16_t* text : {u"0A 1B FF", u"0A 1B FF "}) {
        Buffer* parsed = Buffer::FromHexString(String(text));
        ASSERT_NE(parsed, nullptr);
        ASSERT_EQ(parsed->GetSize(), 3u);
        EXPECT_EQ(parsed->GetData()[0], 0x0A);
        EXPECT_EQ(parsed->GetData()[2], 0xFF);
        EXPECT_EQ(Narrow(parsed->ToHexString()), "0A 1B FF");
        parsed->Release();
    }
    Buffer* shortOne = Buffer::FromHexString(String(u"0A 1"));
    EXPECT_EQ(shortOne->GetSize(), 1u);
    shortOne->Release();
    Buffer* empty = Buffer::FromHexString(String(u""));
    EXPECT_EQ(empty->GetCapacity(), 0u);
    empty->Release();
}

TEST(ReplicationBuffer, CopyAssignAndEquals) {
    Buffer a(16);
    a.WriteAt("xyz", 3, Buffer::AtEnd);
    Buffer b(a);
    EXPECT_EQ(b.GetCapacity(), 16u);
    EXPECT_TRUE(a.Equals(b));
    Buffer c(1);
    c.Assign(a);
    EXPECT_TRUE(c.Equals(a));
    c.Append(a);
    EXPECT_EQ(c.GetSize(), 6u);
    EXPECT_FALSE(c.Equals(a));
}

TEST(ReplicationBuffer, AppendingItsOwnBytesSurvivesTheGrowth) {
    Buffer* b = new Buffer(3);
    b->WriteAt("abc", 3, Buffer::AtEnd);
    ASSERT_TRUE(b->Append(*b));   // must grow while reading its own storage
    ASSERT_EQ(b->GetSize(), 6u);
    EXPECT_EQ(std::memcmp(b->GetData(), "abcabc", 6), 0);
    Message m;
    m.AddUInt16(0x0201);
    m.AddMessage(m);
    EXPECT_EQ(BytesOf(m.GetBuffer()), (std::vector<uint8>{4, 0, 0, 0, 1, 2, 1, 2}));
    b->Release();
}

TEST(ReplicationMessage, NewMessageAndFixedValueBytes) {
    Message m;
    EXPECT_EQ(BytesOf(m.GetBuffer()), (std::vector<uint8>{0, 0, 0, 0}));
    EXPECT_TRUE(m.IsValid());
    EXPECT_EQ(m.GetBuffer()->GetCapacity(), 1024u);
    m.AddUInt32(258);
    EXPECT_EQ(BytesOf(m.GetBuffer()), (std::vector<uint8>{4, 0, 0, 0, 2, 1, 0, 0}));
}

struct FixedCase {
    const char* name;
    void (*write)(Message&);
    std::vector<uint8> payload;
};

class ReplicationMessageFixedBytes : public ::testing::TestWithParam<FixedCase> {};

TEST_P(ReplicationMessageFixedBytes, PayloadIsExactlyAsOnTheWire) {
    Message m;
    GetParam().write(m);
    std::vector<uint8> expected = GetParam().payload;
    const uint32 n = static_cast<uint32>(expected.size());
    expected.insert(expected.begin(), {static_cast<uint8>(n), static_cast<uint8>(n >> 8), 0, 0});
    EXPECT_EQ(BytesOf(m.GetBuffer()), expected);
    EXPECT_TRUE(m.GetResult().IsSuccess());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplicationMessageFixedBytes,
    ::testing::Values(
        FixedCase{"bool", [](Message& m) { m.AddBool(true).AddBool(false); }, {1, 0}},
        FixedCase{"ints", [](Message& m) { m.AddByte(0xAB).AddUInt16(0x1234).AddInt32(-2); },
                  {0xAB, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF}},
        FixedCase{"u64", [](Message& m) { m.AddUInt64(0x0102030405060708ull); }, {8, 7, 6, 5, 4, 3, 2, 1}},
        FixedCase{"double", [](Message& m) { m.AddDouble(1.0); }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        FixedCase{"time", [](Message& m) { m.AddTime(Time(1000)); }, {0xE8, 3, 0, 0, 0, 0, 0, 0}},
        FixedCase{"array16", [](Message& m) { const uint16 v[] = {1, 0x0203}; m.AddUInt16Array(v, 2); }, {1, 0, 3, 2}},
        FixedCase{"text", [](Message& m) { m.AddCString(u"abc"); }, {4, 0, 0x61, 0x62, 0x63, 0}},
        FixedCase{"empty text", [](Message& m) { m.AddCString(u""); }, {1, 0, 0}},
        FixedCase{"null text", [](Message& m) { m.AddCString(nullptr); }, {}},
        FixedCase{"latin1", [](Message& m) { m.AddCString(u"\u00e9\u0101"); }, {3, 0, 0xE9, '?', 0}},
        FixedCase{"null String", [](Message& m) { m.AddString(String(static_cast<const WChar*>(nullptr))); }, {0, 0}},
        FixedCase{"String", [](Message& m) { m.AddString(String(u"hi")); }, {3, 0, 'h', 'i', 0}},
        FixedCase{"nested", [](Message& m) {
            Message inner;
            inner.AddByte(7);
            m.AddBuffer(*inner.GetBuffer());
        }, {1, 0, 0, 0, 7}}),
    [](const ::testing::TestParamInfo<FixedCase>& info) {
        std::string n = info.param.name;
        for (char& c : n) if (c == ' ') c = '_';
        return n;
    });

TEST(ReplicationMessage, RoundTripOfEveryFieldKind) {
    Message m;
    const uint32 words[] = {1, 0xFFFFFFFFu, 77};
    const uint64 longs[] = {5, 1ull << 63};
    const uint8 raw[] = {9, 8, 7};
    m.AddBool(true).AddByte(200).AddUInt16(65535).AddUInt32(0xDEADBEEF).AddInt32(-123456);
    m.AddUInt64(~0ull).AddDouble(-2.5).AddTime(Time(42)).AddBytes(raw, 3).AddUInt32Array(words, 3);
    m.AddUInt64Array(longs, 2);
    m.AddCString(u"field");
    m.AddString(String(u"name"));
    m.AddString(String(static_cast<const WChar*>(nullptr)));
    Message inner;
    inner.AddUInt32(99).AddCString(u"in");
    m.AddBuffer(*inner.GetBuffer());

    Received r(BytesOf(m.GetBuffer()));
    Message& in = *r.message;
    ASSERT_TRUE(in.IsValid());
    bool b = false; uint8 u8 = 0; uint16 u16 = 0; uint32 u32 = 0; int32 i32 = 0; uint64 u64 = 0;
    double d = 0; Time t; uint8 rawOut[3]; uint32 wordsOut[3]; uint64 longsOut[2];
    WChar text[16];
    String name, untouched(u"keep");
    EXPECT_TRUE(in.ExtractBool(b) && b);
    EXPECT_TRUE(in.ExtractByte(u8));
    EXPECT_EQ(u8, 200);
    EXPECT_TRUE(in.ExtractUInt16(u16));
    EXPECT_EQ(u16, 65535);
    in.ExtractValue32(u32);
    EXPECT_EQ(u32, 0xDEADBEEFu);
    EXPECT_TRUE(in.ExtractInt32(i32));
    EXPECT_EQ(i32, -123456);
    EXPECT_TRUE(in.ExtractUInt64(u64));
    EXPECT_EQ(u64, ~0ull);
    EXPECT_TRUE(in.ExtractDouble(d));
    EXPECT_EQ(d, -2.5);
    EXPECT_TRUE(in.ExtractTime(t));
    EXPECT_EQ(t.GetValue(), 42u);
    EXPECT_TRUE(in.ExtractBytes(rawOut, 3));
    EXPECT_EQ(rawOut[2], 7);
    EXPECT_TRUE(in.ExtractUInt32Array(wordsOut, 3));
    EXPECT_EQ(wordsOut[1], 0xFFFFFFFFu);
    EXPECT_TRUE(in.ExtractUInt64Array(longsOut, 2));
    EXPECT_EQ(longsOut[1], 1ull << 63);
    EXPECT_TRUE(in.ExtractCString(text, 16));
    EXPECT_EQ(Narrow(text), "field");
    EXPECT_TRUE(in.ExtractString(name));
    EXPECT_EQ(Narrow(name), "name");
    EXPECT_TRUE(in.ExtractString(untouched));
    EXPECT_EQ(Narrow(untouched), "keep");
    Message nested;
    EXPECT_TRUE(in.ExtractMessage(nested));
    EXPECT_EQ(nested.GetPayloadLength(), inner.GetPayloadLength());
    EXPECT_EQ(BytesOf(nested.GetBuffer()), BytesOf(inner.GetBuffer()));
    uint32 ninetyNine = 0;
    EXPECT_TRUE(nested.ExtractUInt32(ninetyNine));
    EXPECT_EQ(ninetyNine, 99u);
    EXPECT_EQ(in.GetRemaining(), 0u);
    EXPECT_TRUE(in.GetResult().IsSuccess());
    in.Rewind();
    EXPECT_TRUE(in.ExtractBool(b));
    EXPECT_EQ(in.GetCursor(), 5u);
}

TEST(ReplicationMessage, ShortReadFailsCleanlyAndStillMovesTheCursor) {
    Received r({2, 0, 0, 0, 0xAA, 0xBB});
    Message& in = *r.message;
    uint32 v = 0x11111111u;
    EXPECT_FALSE(in.ExtractUInt32(v));
    EXPECT_EQ(v, 0x11111111u);
    EXPECT_EQ(in.GetResult().GetCode(), 0xE0000019u);
    EXPECT_EQ(in.GetCursor(), 8u);
    uint8 b = 0;
    EXPECT_FALSE(in.ExtractByte(b));   // past the end stays past the end
    in.Rewind();
    EXPECT_TRUE(in.GetResult().IsSuccess());
    uint16 w = 0;
    EXPECT_TRUE(in.ExtractUInt16(w));
    EXPECT_EQ(w, 0xBBAA);
}

// Runs of values that cannot be copied as they are: a null source or
// destination with a count, and reads longer than what remains. Each fails
// with its reason, adds nothing and copies nothing; a count of 0 with a null
// pointer is an empty run and succeeds.
TEST(ReplicationMessage, RunsThatCannotBeCopiedFailWithTheirReason) {
    struct RunCase {
        const char* name;
        bool (*run)(Message& out, Message& in);
        bool ok;
        uint32 outCode;   // the writer's result afterwards
        uint32 inCode;    // the reader's result afterwards
    };
    const uint32 success = Result(true).GetCode();
    const RunCase cases[] = {
        {"null bytes written", [](Message& o, Message&) { o.AddBytes(nullptr, 3); return o.GetResult().IsSuccess(); },
         false, ResultCode::InvalidParameter, success},
        {"null words written", [](Message& o, Message&) { o.AddUInt32Array(nullptr, 2); return o.GetResult().IsSuccess(); },
         false, ResultCode::InvalidParameter, success},
        {"empty null run written", [](Message& o, Message&) { o.AddUInt64Array(nullptr, 0); return o.GetResult().IsSuccess(); },
         true, success, success},
        {"null words read", [](Message&, Message& i) { return i.ExtractUInt16Array(nullptr, 1); },
         false, success, ResultCode::InvalidParameter},
        {"empty null run read", [](Message&, Message& i) { return i.ExtractBytes(nullptr, 0); }, true, success, success},
        {"words past the end", [](Message&, Message& i) { uint32 w[2] = {7, 7}; return i.ExtractUInt32Array(w, 2) || w[0] != 7; },
         false, success, 0xE0000019u},
        {"a count whose size passes 4 GiB", [](Message&, Message& i) { uint64 w = 7; return i.ExtractUInt64Array(&w, 0x20000001u) || w != 7; },
         false, success, 0xE0000019u},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        Message out;
        Received in({6, 0, 0, 0, 1, 2, 3, 4, 5, 6});
        EXPECT_EQ(c.run(out, *in.message), c.ok);
        EXPECT_EQ(out.GetResult().GetCode(), c.outCode);
        EXPECT_EQ(in.message->GetResult().GetCode(), c.inCode);
        EXPECT_EQ(BytesOf(out.GetBuffer()), (std::vector<uint8>{0, 0, 0, 0}));
    }
}

TEST(ReplicationMessage, EveryTruncationOfAValidMessageFailsWithoutOverrun) {
    Message m;
    m.AddUInt32(1).AddCString(u"hello");
    m.AddUInt64(2).AddString(String(u"there"));
    Message inner;
    inner.AddUInt16(3);
    m.AddBuffer(*inner.GetBuffer());
    const std::vector<uint8> whole = BytesOf(m.GetBuffer());
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        Received r(std::vector<uint8>(whole.begin(), whole.begin() + cut));
        Message& in = *r.message;
        EXPECT_FALSE(in.IsValid());
        uint32 a; WChar text[8]; uint64 c; String s; Message nested;
        in.ExtractUInt32(a);
        in.ExtractCString(text, 8);
        in.ExtractUInt64(c);
        in.ExtractString(s);
        in.ExtractMessage(nested);
        EXPECT_FALSE(in.GetResult().IsSuccess()) << "cut at " << cut;
    }
}

TEST(ReplicationMessage, HostileCountsAreRefusedBeforeAllocating) {
    // A text count of 65535 and a nested length of 4 GiB - 1 with a few bytes.
    Received text({5, 0, 0, 0, 0xFF, 0xFF, 'a', 'b', 'c'});
    WChar out[8] = {u'z', 0};
    EXPECT_FALSE(text.message->ExtractCString(out, 8));
    EXPECT_EQ(Narrow(out), "z");
    EXPECT_EQ(text.message->GetResult().GetCode(), 0xE0000019u);
    text.message->Rewind();
    String s(u"same");
    EXPECT_FALSE(text.message->ExtractString(s));
    EXPECT_EQ(Narrow(s), "same");

    Received nested({6, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2});
    Message target;
    EXPECT_FALSE(nested.message->ExtractMessage(target));
    EXPECT_EQ(target.GetPayloadLength(), 0u);
    EXPECT_EQ(nested.message->GetResult().GetCode(), 0xE0000019u);
}

TEST(ReplicationMessage, TextLimits) {
    std::u16string big(65534, u'x');
    Message m;
    ASSERT_TRUE(m.AddCString(big.c_str()));
    EXPECT_EQ(m.GetBuffer()->GetData()[4], 0xFF);
    EXPECT_EQ(m.GetBuffer()->GetData()[5], 0xFF);
    Message n;
    std::u16string bigger(65535, u'x');
    EXPECT_FALSE(n.AddCString(bigger.c_str()));
    EXPECT_EQ(n.GetResult().GetCode(), 0x8001000Fu);
    EXPECT_EQ(n.GetPayloadLength(), 0u);
    EXPECT_FALSE(n.AddCString(u"abcdef", 4, 6));   // longer than its buffer
    EXPECT_EQ(n.GetPayloadLength(), 0u);
    // Characters after an early terminator go out as zeros.
    const WChar held[6] = {u'a', 0, u'S', u'E', u'C', 0};
    ASSERT_TRUE(n.AddCString(held, 6, 5));
    EXPECT_EQ(BytesOf(n.GetBuffer()), (std::vector<uint8>{8, 0, 0, 0, 6, 0, 'a', 0, 0, 0, 0, 0}));
}

TEST(ReplicationMessage, TextCutToTheDestination) {
    Message m;
    m.AddCString(u"abcdef");
    Received r(BytesOf(m.GetBuffer()));
    WChar out[4];
    EXPECT_FALSE(r.message->ExtractCString(out, 4));
    EXPECT_EQ(Narrow(out), "abc");
    EXPECT_EQ(r.message->GetResult().GetCode(), 0x8001000Fu);
    Received zero({2, 0, 0, 0, 0, 0});
    WChar keep[4] = {u'k', 0};
    EXPECT_FALSE(zero.message->ExtractCString(keep, 4));
    EXPECT_EQ(Narrow(keep), "k");
    EXPECT_TRUE(zero.message->GetResult().IsSuccess());
    // A hostile text without its terminator is still terminated.
    Received unterminated({5, 0, 0, 0, 3, 0, 'x', 'y', 'z'});
    WChar wide[8];
    EXPECT_TRUE(unterminated.message->ExtractCString(wide, 8));
    EXPECT_EQ(Narrow(wide), "xyz");
}

TEST(ReplicationMessage, ReceivedHeaderIsLeftAlone) {
    Received r({9, 0, 0, 0, 1});
    EXPECT_FALSE(r.message->IsValid());
    r.message->AddByte(2);
    EXPECT_EQ(r.message->GetPayloadLength(), 9u);
    EXPECT_FALSE(r.message->IsValid());
    r.message->UpdateLengthHeader();
    EXPECT_TRUE(r.message->IsValid());
    Received tiny({1, 0});
    EXPECT_FALSE(tiny.message->IsValid());
    uint8 b;
    EXPECT_FALSE(tiny.message->ExtractByte(b));
}

TEST(ReplicationMessage, ResetReleaseAndBookkeeping) {
    Message m;
    std::vector<uint8> lots(3000, 1);
    m.AddBytes(lots.data(), 3000);
    const uint32 grown = m.GetBuffer()->GetCapacity();
    EXPECT_GE(grown, 3004u);
    m.SetTime(Time(5));
    m.SetSourceStation(8);
    SocketAddress address(u"10.1.2.3", 4);
    m.SetSourceAddress(&address);
    ASSERT_NE(m.GetSourceAddress(), nullptr);
    EXPECT_TRUE(*m.GetSourceAddress() == address);
    m.Reset();
    EXPECT_EQ(m.GetBuffer()->GetCapacity(), grown);
    EXPECT_EQ(BytesOf(m.GetBuffer()), (std::vector<uint8>{0, 0, 0, 0}));
    EXPECT_EQ(m.GetTime().GetValue(), 0u);

    struct EndPointStub : RefCountedObject {};
    EndPointStub* ep = new EndPointStub;
    m.SetEndPoint(ep);
    EXPECT_EQ(ep->GetRefCount(), 2);
    m.Release();
    EXPECT_EQ(ep->GetRefCount(), 1);
    EXPECT_EQ(m.GetBuffer(), nullptr);
    uint8 b;
    EXPECT_FALSE(m.ExtractByte(b));
    EXPECT_FALSE(m.AddData(&b, 1, 1));
    m.Reset();
    EXPECT_TRUE(m.IsValid());
    ep->Release();
}

TEST(ReplicationMessage, ByteSwappingReversesEveryWideValue) {
    Message::SetByteSwapping(true);
    Message m;
    const uint16 pair[] = {0x0102, 0x0304};
    m.AddUInt32(0x0A0B0C0D).AddUInt16Array(pair, 2).AddByte(9);
    const std::vector<uint8> bytes = BytesOf(m.GetBuffer());
    Received r(bytes);
    uint32 v = 0;
    uint16 back[2] = {0, 0};
    uint8 b = 0;
    EXPECT_TRUE(r.message->IsValid());
    EXPECT_TRUE(r.message->ExtractUInt32(v));
    EXPECT_TRUE(r.message->ExtractUInt16Array(back, 2));
    EXPECT_TRUE(r.message->ExtractByte(b));
    Message::SetByteSwapping(false);
    EXPECT_EQ(bytes, (std::vector<uint8>{0, 0, 0, 9, 0x0A, 0x0B, 0x0C, 0x0D, 1, 2, 3, 4, 9}));
    EXPECT_EQ(v, 0x0A0B0C0Du);
    EXPECT_EQ(back[1], 0x0304);
    EXPECT_EQ(b, 9);
}

// Every kind of value a message adds and reads several at a time, written
// one by one and all at once.
struct ValueRun {
    static constexpr uint32 Words[3] = {1, 0xA0B0C0D0u, 3};
    static constexpr uint16 Halves[2] = {0x0102, 0x0304};
    static constexpr uint64 Longs[1] = {0x1122334455667788ull};
    static constexpr uint8 Raw[5] = {9, 8, 7, 6, 5};
    static bool AddOneByOne(Message& m) {
        m.AddUInt32(0xDEADBEEF).AddBool(true).AddByte(200).AddUInt16(0xBEEF).AddInt32(-7);
        m.AddUInt64(~1ull).AddDouble(-2.5).AddTime(Time(42));
        m.AddUInt32Array(Words, 3).AddUInt16Array(Halves, 2).AddUInt64Array(Longs, 1).AddBytes(Raw, 5);
        return m.GetResult().IsSuccess();
    }
    static bool AddAtOnce(Message& m) {
        return m.AddValues(uint32(0xDEADBEEF), true, uint8(200), uint16(0xBEEF), int32(-7), uint64(~1ull), -2.5,
                           Time(42), Words, Halves, Longs, Raw);
    }
    // What is read back, every field first holding a value no message here has.
    uint32 a = 0x5A5A5A5A;
    bool b = false;
    uint8 c = 0x5A;
    uint16 d = 0x5A5A;
    int32 e = 0x5A5A5A5A;
    uint64 f = 0x5A5A5A5A5A5A5A5Aull;
    double g = 0.125;
    Time h = Time(0x5A);
    uint32 words[3] = {0x5A, 0x5A, 0x5A};
    uint16 halves[2] = {0x5A, 0x5A};
    uint64 longs[1] = {0x5A};
    uint8 raw[5] = {0x5A, 0x5A, 0x5A, 0x5A, 0x5A};
    bool ExtractOneByOne(Message& m) {
        return m.ExtractUInt32(a) && m.ExtractBool(b) && m.ExtractByte(c) && m.ExtractUInt16(d) && m.ExtractInt32(e) &&
               m.ExtractUInt64(f) && m.ExtractDouble(g) && m.ExtractTime(h) && m.ExtractUInt32Array(words, 3) &&
               m.ExtractUInt16Array(halves, 2) && m.ExtractUInt64Array(longs, 1) && m.ExtractBytes(raw, 5);
    }
    bool ExtractAtOnce(Message& m) { return m.ExtractValues(a, b, c, d, e, f, g, h, words, halves, longs, raw); }
    bool operator==(const ValueRun& o) const {
        return a == o.a && b == o.b && c == o.c && d == o.d && e == o.e && f == o.f && g == o.g && h == o.h &&
               std::equal(words, words + 3, o.words) && std::equal(halves, halves + 2, o.halves) &&
               longs[0] == o.longs[0] && std::equal(raw, raw + 5, o.raw);
    }
};

// Values added at once are the bytes of each one's own Add in turn, in both
// byte orders: into a fresh message, into a one-block buffer that must grow
// on the way (tight, or short of the run by a few bytes) and behind bytes
// already there.
TEST(ReplicationMessage, ValuesAddedAtOnceAreTheBytesOfEachAddInTurn) {
    for (bool swap : {false, true}) {
        for (uint32 capacity : {0u, 1u, 60u}) {
            for (bool behind : {false, true}) {
                SCOPED_TRACE(testing::Message() << "swap " << swap << " capacity " << capacity << " behind " << behind);
                Message::SetByteSwapping(swap);
                Message* one = capacity == 0 ? new Message() : new Message(capacity);
                Message* all = capacity == 0 ? new Message() : new Message(capacity);
                if (behind) {
                    one->AddCString(u"x");
                    all->AddCString(u"x");
                }
                EXPECT_TRUE(ValueRun::AddOneByOne(*one));
                EXPECT_TRUE(ValueRun::AddAtOnce(*all));
                // Looked at while the byte order holds: the header is written then.
                const std::vector<uint8> expected = BytesOf(one->GetBuffer());
                EXPECT_EQ(BytesOf(all->GetBuffer()), expected);
                EXPECT_TRUE(all->IsValid());
                EXPECT_TRUE(all->GetResult().IsSuccess());
                EXPECT_EQ(expected.size(), 4u + (behind ? 4u : 0u) + 65u);
                Message::SetByteSwapping(false);
                delete one;
                delete all;
            }
        }
    }
}

// Values read at once give what the reads one by one joined with && give,
// at every length of the message and in both byte orders: the values before
// a shortfall, the short one and those after it untouched, the cursor past
// the short one, the same result. A bool byte of 2 reads as true both ways.
TEST(ReplicationMessage, ValuesReadAtOnceFailAsTheReadsOneByOne) {
    for (bool swap : {false, true}) {
        Message::SetByteSwapping(swap);
        Message source;
        ASSERT_TRUE(ValueRun::AddOneByOne(source));
        std::vector<uint8> whole = BytesOf(source.GetBuffer());
        whole[8] = 2;   // the bool after the first word
        for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << "swap " << swap << " cut at " << cut);
            const std::vector<uint8> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
            Received one(bytes), all(bytes);
            ValueRun byOne, atOnce;
            const bool okOne = byOne.ExtractOneByOne(*one.message);
            const bool okAll = atOnce.ExtractAtOnce(*all.message);
            EXPECT_EQ(okAll, okOne);
            EXPECT_EQ(okAll, cut == whole.size());
            EXPECT_TRUE(atOnce == byOne);
            EXPECT_EQ(all.message->GetCursor(), one.message->GetCursor());
            EXPECT_EQ(all.message->GetResult().GetCode(), one.message->GetResult().GetCode());
            if (okAll) {
                EXPECT_TRUE(atOnce.b);
                EXPECT_EQ(atOnce.a, 0xDEADBEEFu);
                EXPECT_EQ(atOnce.h.GetValue(), 42u);
                EXPECT_EQ(atOnce.words[1], 0xA0B0C0D0u);
                EXPECT_EQ(atOnce.halves[1], 0x0304);
                EXPECT_EQ(atOnce.longs[0], 0x1122334455667788ull);
                EXPECT_EQ(all.message->GetRemaining(), 0u);
            }
        }
        Message::SetByteSwapping(false);
    }
}

// The header is written when the bytes are looked at, not after every field:
// after each field the visible bytes must equal those of a packer that
// rewrites the header every time, whatever capacity the message started
// with (growing from a tight one-block buffer included) and in both byte
// orders.
TEST(ReplicationMessage, HeaderWrittenOnDemandMatchesTheEagerForm) {
    struct Step {
        void (*write)(Message&);
        std::vector<uint8> bytes;   // little-endian payload bytes of the field
    };
    const std::vector<Step> steps = {
        {[](Message& m) { m.AddUInt32(0x01020304); }, {4, 3, 2, 1}},
        {[](Message& m) { m.AddBool(true); }, {1}},
        {[](Message& m) { m.AddCString(u"ab"); }, {3, 0, 'a', 'b', 0}},
        {[](Message& m) { m.AddUInt16(0xBEEF); }, {0xEF, 0xBE}},
        {[](Message& m) { m.AddString(String(u"xyz")); }, {4, 0, 'x', 'y', 'z', 0}},
        {[](Message& m) { m.AddUInt64(0x1122334455667788ull); }, {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}},
        {[](Message& m) { const uint32 w[] = {5, 6}; m.AddUInt32Array(w, 2); }, {5, 0, 0, 0, 6, 0, 0, 0}},
        {[](Message& m) { m.AddBytes("\x09\x08\x07", 3); }, {9, 8, 7}},
    };
    // Which bytes of each field are one multi-byte value (reversed when swapping).
    auto swapped = [](std::size_t step, std::vector<uint8> b) {
        switch (step) {
        case 0: case 5: std::reverse(b.begin(), b.end()); break;
        case 2: case 4: case 3: std::swap(b[0], b[1]); break;
        case 6: std::reverse(b.begin(), b.begin() + 4); std::reverse(b.begin() + 4, b.end()); break;
        default: break;
        }
        return b;
    };
    for (bool swap : {false, true}) {
        for (uint32 capacity : {0u, 1u, 7u, 200u}) {
            SCOPED_TRACE(testing::Message() << "swap " << swap << " capacity " << capacity);
            Message::SetByteSwapping(swap);
            Message* m = capacity == 0 ? new Message() : new Message(capacity);
            std::vector<uint8> payload;
            for (std::size_t i = 0; i < steps.size(); ++i) {
                steps[i].write(*m);
                const std::vector<uint8> field = swap ? swapped(i, steps[i].bytes) : steps[i].bytes;
                payload.insert(payload.end(), field.begin(), field.end());
                const uint32 n = static_cast<uint32>(payload.size());
                std::vector<uint8> expected{static_cast<uint8>(n), static_cast<uint8>(n >> 8), 0, 0};
                if (swap) std::reverse(expected.begin(), expected.end());
                expected.insert(expected.end(), payload.begin(), payload.end());
                EXPECT_EQ(m->GetPayloadLength(), n) << "after field " << i;
                EXPECT_TRUE(m->IsValid()) << "after field " << i;
                EXPECT_EQ(BytesOf(m->GetBuffer()), expected) << "after field " << i;
            }
            Message::SetByteSwapping(false);
            EXPECT_TRUE(m->GetResult().IsSuccess());
            delete m;
        }
    }
}

// A received message either holds a reference of its own to its buffer or
// reads through its caller's. Whichever way it lets go (destroyed, released,
// reset, reset and written), its caller's buffer keeps its count and its
// bytes: a borrowing message that gave back a count it never took would
// free the buffer under its caller (the address checker reports the caller's
// use), and one that kept a count would leak the buffer (the leak checker
// reports it).
TEST(ReplicationMessage, ReceivedBuffersKeepTheirCallersCountWhateverTheMessageDoes) {
    enum class LetGo { Destroy, Release, Reset, ResetAndWrite };
    struct Case { bool borrow; LetGo letGo; };
    const Case cases[] = {{false, LetGo::Destroy}, {false, LetGo::Release}, {false, LetGo::Reset},
                          {false, LetGo::ResetAndWrite}, {true, LetGo::Destroy}, {true, LetGo::Release},
                          {true, LetGo::Reset}, {true, LetGo::ResetAndWrite}};
    Message source;
    source.AddUInt32(0x01020304).AddCString(u"kept");
    const std::vector<uint8> bytes = BytesOf(source.GetBuffer());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "borrow " << c.borrow << " way " << static_cast<int>(c.letGo));
        Buffer* lent = BufferOf(bytes);
        Message* m = c.borrow ? new Message(lent, Message::Borrow) : new Message(lent);
        EXPECT_EQ(m->IsBorrowed(), c.borrow);
        EXPECT_EQ(lent->GetRefCount(), c.borrow ? 1 : 2);
        uint32 v = 0;
        WChar text[8];
        EXPECT_TRUE(m->IsValid());
        EXPECT_TRUE(m->ExtractUInt32(v) && m->ExtractCString(text, 8));
        EXPECT_EQ(v, 0x01020304u);
        EXPECT_EQ(Narrow(text), "kept");
        switch (c.letGo) {
        case LetGo::Destroy: break;
        case LetGo::Release:
            m->Release();
            EXPECT_EQ(m->GetBuffer(), nullptr);
            break;
        case LetGo::Reset:
        case LetGo::ResetAndWrite: {
            m->Reset();
            // Shared or borrowed: replaced, never cleared under its caller.
            EXPECT_NE(m->GetBuffer(), lent);
            EXPECT_FALSE(m->IsBorrowed());
            if (c.letGo == LetGo::ResetAndWrite) m->AddUInt32(7);
            const std::vector<uint8> fresh = c.letGo == LetGo::Reset ? std::vector<uint8>{0, 0, 0, 0}
                                                                     : std::vector<uint8>{4, 0, 0, 0, 7, 0, 0, 0};
            EXPECT_EQ(BytesOf(m->GetBuffer()), fresh);
            break;
        }
        }
        EXPECT_EQ(lent->GetRefCount(), c.letGo == LetGo::Destroy && !c.borrow ? 2 : 1);
        delete m;
        EXPECT_EQ(lent->GetRefCount(), 1);
        EXPECT_EQ(BytesOf(lent), bytes);
        lent->Release();
    }
    // A borrowing message over no buffer is an empty one, as the held form is.
    Message none(nullptr, Message::Borrow);
    EXPECT_FALSE(none.IsBorrowed());
    EXPECT_FALSE(none.IsValid());
    none.Reset();
    EXPECT_TRUE(none.IsValid());
}

// A message made in one block keeps working when it outgrows that block,
// when it is reset, and when its buffer outlives it in another holder.
TEST(ReplicationMessage, OneBlockBufferGrowsResetsAndOutlivesItsMessage) {
    Message* m = new Message(2);
    EXPECT_EQ(m->GetBuffer()->GetCapacity(), 6u);
    std::vector<uint8> lots(5000);
    for (std::size_t i = 0; i < lots.size(); ++i) lots[i] = static_cast<uint8>(i * 7);
    m->AddUInt16(0x0102).AddBytes(lots.data(), 5000);
    ASSERT_TRUE(m->GetResult().IsSuccess());
    const std::vector<uint8> bytes = BytesOf(m->GetBuffer());
    ASSERT_EQ(bytes.size(), 5006u);
    EXPECT_TRUE(std::equal(lots.begin(), lots.end(), bytes.begin() + 6));
    Buffer* kept = m->GetBuffer();
    kept->AddRef();
    m->Reset();   // the shared buffer is left to its other holder
    EXPECT_NE(m->GetBuffer(), kept);
    EXPECT_EQ(BytesOf(m->GetBuffer()), (std::vector<uint8>{0, 0, 0, 0}));
    delete m;
    EXPECT_EQ(kept->GetRefCount(), 1);
    EXPECT_EQ(std::vector<uint8>(kept->GetData(), kept->GetData() + kept->GetSize()), bytes);
    kept->Release();

    Message sized(0u);
    EXPECT_EQ(BytesOf(sized.GetBuffer()), (std::vector<uint8>{0, 0, 0, 0}));
    sized.AddByte(1);
    sized.Reset();
    EXPECT_EQ(BytesOf(sized.GetBuffer()), (std::vector<uint8>{0, 0, 0, 0}));
}

// Texts are read in place: reads that fail part-way leave the cursor and the
// result as before, and every cut of a text fails without touching memory
// beyond the message (the address sanitizer watches the test build).
TEST(ReplicationMessage, TextsReadInPlaceStopAtTheContent) {
    Message m;
    m.AddCString(u"hello");
    m.AddString(String(u"world"));
    const std::vector<uint8> whole = BytesOf(m.GetBuffer());
    for (std::size_t cut = 4; cut <= whole.size(); ++cut) {
        // An exact-size buffer, so a read past the content is a read past the block.
        Buffer* exact = new Buffer(static_cast<uint32>(cut));
        exact->WriteAt(whole.data(), static_cast<uint32>(cut), 0);
        Message in(exact);
        exact->Release();
        WChar text[8] = {u'-', 0};
        String s(u"kept");
        const bool first = in.ExtractCString(text, 8);
        const bool second = in.ExtractString(s);
        const bool complete = cut == whole.size();
        EXPECT_EQ(first, cut >= 12) << cut;
        EXPECT_EQ(second, complete) << cut;
        EXPECT_EQ(Narrow(text), cut >= 12 ? "hello" : "-") << cut;
        EXPECT_EQ(Narrow(s), complete ? "world" : "kept") << cut;
        EXPECT_EQ(in.GetResult().IsSuccess(), complete) << cut;
    }
}
// A character past 8 bits at every place of texts around the
// eight-character steps goes out as '?' there and nowhere else; a text that
// ends before the length given goes out as zeros from its end on.
TEST(ReplicationMessage, WideCharactersAndEarlyEndsGoOutAtEveryPlace) {
    for (uint32 length : {1u, 7u, 8u, 9u, 16u, 17u, 40u}) {
        for (uint32 at = 0; at < length; ++at) {
            for (WChar wide : {WChar(0x100), WChar(0x7FFF), WChar(0x8041), WChar(0xFFFF)}) {
                std::u16string text;
                for (uint32 i = 0; i < length; ++i) text += static_cast<WChar>(i == at ? wide : 0x41 + (i * 7) % 190);
                Message m;
                ASSERT_TRUE(m.AddCString(text.c_str()));
                const std::vector<uint8> bytes = BytesOf(m.GetBuffer());
                ASSERT_EQ(bytes.size(), 4 + 2 + length + 1) << length;
                for (uint32 i = 0; i < length; ++i)
                    ASSERT_EQ(bytes[6 + i], i == at ? '?' : static_cast<uint8>(text[i])) << length << " at " << at;
                EXPECT_EQ(bytes.back(), 0);
            }
            // Ends early at "at": the given length is still sent, zeros after the end.
            std::u16string held;
            for (uint32 i = 0; i < length; ++i) held += static_cast<WChar>(i == at ? 0 : 0x61 + i % 26);
            Message m;
            ASSERT_TRUE(m.AddCString(held.c_str(), length + 1, length));
            const std::vector<uint8> bytes = BytesOf(m.GetBuffer());
            ASSERT_EQ(bytes.size(), 4 + 2 + length + 1) << length;
            for (uint32 i = 0; i < length; ++i)
                ASSERT_EQ(bytes[6 + i], i < at ? static_cast<uint8>(held[i]) : 0) << length << " ends at " << at;
        }
    }
}

// Texts of every length around the eight-character steps, with every 8-bit
// character value at every position, come back character for character;
// a zero inside a counted text ends it there.
TEST(ReplicationMessage, EveryEightBitCharacterComesBackAtEveryLength) {
    for (uint32 length : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 40u}) {
        for (uint32 start = 1; start < 256; start += 37) {
            std::u16string text;
            for (uint32 i = 0; i < length; ++i) text += static_cast<WChar>(1 + (start + i * 11) % 255);
            Message m;
            m.AddCString(text.c_str());
            m.AddString(String(text.c_str()));
            Received r(BytesOf(m.GetBuffer()));
            WChar out[64];
            String s;
            ASSERT_TRUE(r.message->ExtractCString(out, 64)) << length;
            ASSERT_TRUE(r.message->ExtractString(s)) << length;
            EXPECT_EQ(std::u16string(out), text) << length << " from " << start;
            EXPECT_EQ(std::u16string(s.Text()), text) << length << " from " << start;
        }
    }
    // Counted 20 bytes whose eleventh is a zero: both reads stop there.
    std::vector<uint8> bytes = {0, 0, 0, 0};
    for (int twice = 0; twice < 2; ++twice) {
        bytes.push_back(20);
        bytes.push_back(0);
        for (uint8 i = 0; i < 20; ++i) bytes.push_back(i == 10 ? 0 : static_cast<uint8>(0xF0 + i));
    }
    const uint32 payload = static_cast<uint32>(bytes.size() - 4);
    std::memcpy(bytes.data(), &payload, 4);
    Received early(bytes);
    WChar out[32];
    String s;
    ASSERT_TRUE(early.message->ExtractCString(out, 32));
    ASSERT_TRUE(early.message->ExtractString(s));
    const std::u16string expected = u"\u00f0\u00f1\u00f2\u00f3\u00f4\u00f5\u00f6\u00f7\u00f8\u00f9";
    EXPECT_EQ(std::u16string(out), expected);
    EXPECT_EQ(std::u16string(s.Text()), expected);
    EXPECT_EQ(s.GetCount(), 11u);
    // A zero at every place around the eight-byte steps of 40 counted bytes
    // ends both texts there, into destinations of every size around it;
    // nothing past the text's end is written.
    for (uint32 zeroAt = 0; zeroAt < 40; ++zeroAt) {
        for (uint32 room : {zeroAt + 1, zeroAt + 2, 9u, 17u, 41u}) {
            std::vector<uint8> counted = {0, 0, 0, 0};
            for (int twice = 0; twice < 2; ++twice) {
                counted.push_back(40);
                counted.push_back(0);
                for (uint32 i = 0; i < 40; ++i) counted.push_back(i == zeroAt ? 0 : static_cast<uint8>(0x80 + i));
            }
            const uint32 size = static_cast<uint32>(counted.size() - 4);
            std::memcpy(counted.data(), &size, 4);
            Received in(counted);
            std::vector<WChar> dest(room + 8, u'#');
            String text;
            const bool fits = room >= 40;
            EXPECT_EQ(in.message->ExtractCString(dest.data(), room), fits) << zeroAt << " in " << room;
            ASSERT_TRUE(in.message->ExtractString(text)) << zeroAt;
            const uint32 kept = std::min(zeroAt, room - 1);
            std::u16string want;
            for (uint32 i = 0; i < kept; ++i) want += static_cast<WChar>(0x80 + i);
            EXPECT_EQ(std::u16string(dest.data()), want) << zeroAt << " in " << room;
            for (uint32 i = kept + 1; i < dest.size(); ++i) ASSERT_EQ(dest[i], u'#') << zeroAt << " in " << room << " at " << i;
            want.clear();
            for (uint32 i = 0; i < zeroAt; ++i) want += static_cast<WChar>(0x80 + i);
            EXPECT_EQ(std::u16string(text.Text()), want) << zeroAt;
            EXPECT_EQ(text.GetCount(), zeroAt + 1) << zeroAt;
        }
    }
}
}  // namespace
