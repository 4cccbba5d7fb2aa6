// Fuzz entry: reads hostile bytes as a received message through every kind
// of extraction. Input: byte 0 = number of operations k (at most 48), the
// next k bytes the operations, the rest the message bytes (header included).
// Two more messages over the same bytes read the fixed values of each
// operation, one one by one and one several at once: they must agree on
// every value, result and cursor, or the run stops.
#include "replication/Core/Buffer.h"
#include "replication/Core/Message.h"
#include "replication/Core/String.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace Replication;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t ops = data[0] % 49;
    if (ops > size - 1) ops = size - 1;
    const uint8_t* program = data + 1;
    const uint8_t* body = data + 1 + ops;
    const size_t bodySize = size - 1 - ops;

    Buffer* buffer = new Buffer(0);
    buffer->WriteAt(body, static_cast<uint32>(bodySize), Buffer::AtEnd);
    Message message(buffer);
    buffer->Release();
    (void)message.IsValid();
    (void)message.GetPayloadLength();

    Message oneByOne(buffer, Message::Borrow);
    Message atOnce(buffer, Message::Borrow);
    // The fixed values of an operation read both ways, then the two readers
    // compared; texts and nested messages are read alike by both, so that
    // the cursors keep meeting hostile counts at the same places.
    auto agree = [&](auto readOne, auto readAll) {
        const bool a = readOne(oneByOne);
        const bool b = readAll(atOnce);
        if (a != b || oneByOne.GetCursor() != atOnce.GetCursor() ||
            oneByOne.GetResult().GetCode() != atOnce.GetResult().GetCode())
            __builtin_trap();
    };
    Message nested, nestedOne, nestedAll;
    for (size_t i = 0; i < ops; ++i) {
        const uint8_t op = program[i];
        const uint32 arg = op >> 3;
        switch (op & 7) {
        case 0: { bool b; uint8 v; message.ExtractBool(b); message.ExtractByte(v); break; }
        case 1: { uint16 a; uint32 b; int32 c; message.ExtractUInt16(a); message.ExtractUInt32(b); message.ExtractInt32(c); break; }
        case 2: { uint64 a; double d; Time t; message.ExtractUInt64(a); message.ExtractDouble(d); message.ExtractTime(t); break; }
        case 3: {
            uint8 bytes[32];
            uint32 wide[8];
            message.ExtractBytes(bytes, arg);
            message.ExtractUInt32Array(wide, arg % 9);
            break;
        }
        case 4: {
            WChar text[40];
            message.ExtractCString(text, arg + 1 > 40 ? 40 : arg + 1);
            break;
        }
        case 5: { String s; message.ExtractString(s); (void)s.GetLength(); break; }
        case 6: message.ExtractMessage(nested); (void)nested.IsValid(); break;
        default: message.Rewind(); break;
        }
        switch (op & 7) {
        case 0: {
            bool b[2] = {false, false};
            uint8 v[2] = {0, 0};
            agree([&](Message& m) { return m.ExtractBool(b[0]) && m.ExtractByte(v[0]); },
                  [&](Message& m) { return m.ExtractValues(b[1], v[1]); });
            if (b[0] != b[1] || v[0] != v[1]) __builtin_trap();
            break;
        }
        case 1: {
            uint16 a[2] = {0, 0};
            uint32 b[2] = {0, 0};
            int32 c[2] = {0, 0};
            agree([&](Message& m) { return m.ExtractUInt16(a[0]) && m.ExtractUInt32(b[0]) && m.ExtractInt32(c[0]); },
                  [&](Message& m) { return m.ExtractValues(a[1], b[1], c[1]); });
            if (a[0] != a[1] || b[0] != b[1] || c[0] != c[1]) __builtin_trap();
            break;
        }
        case 2: {
            uint64 a[2] = {0, 0};
            uint64 d[2] = {0, 0};   // the double's bits, NaNs compared too
            Time t[2];
            agree([&](Message& m) {
                      double v = 0;
                      const bool ok = m.ExtractUInt64(a[0]) && m.ExtractDouble(v) && m.ExtractTime(t[0]);
                      std::memcpy(&d[0], &v, 8);
                      return ok;
                  },
                  [&](Message& m) {
                      double v = 0;
                      const bool ok = m.ExtractValues(a[1], v, t[1]);
                      std::memcpy(&d[1], &v, 8);
                      return ok;
                  });
            if (a[0] != a[1] || d[0] != d[1] || !(t[0] == t[1])) __builtin_trap();
            break;
        }
        case 3: {
            uint8 bytes[2][5] = {};
            uint32 wide[2][3] = {};
            agree([&](Message& m) { return m.ExtractBytes(bytes[0], 5) && m.ExtractUInt32Array(wide[0], 3); },
                  [&](Message& m) { return m.ExtractValues(bytes[1], wide[1]); });
            if (std::memcmp(bytes[0], bytes[1], 5) != 0 || std::memcmp(wide[0], wide[1], 12) != 0) __builtin_trap();
            break;
        }
        case 4: {
            WChar text[40];
            const uint32 d = arg + 1 > 40 ? 40 : arg + 1;
            agree([&](Message& m) { return m.ExtractCString(text, d); },
                  [&](Message& m) { return m.ExtractCString(text, d); });
            break;
        }
        case 5: {
            String s;
            agree([&](Message& m) { return m.ExtractString(s); }, [&](Message& m) { return m.ExtractString(s); });
            break;
        }
        case 6:
            agree([&](Message& m) { return m.ExtractMessage(nestedOne); },
                  [&](Message& m) { return m.ExtractMessage(nestedAll); });
            break;
        default:
            oneByOne.Rewind();
            atOnce.Rewind();
            break;
        }
    }

    // The same bytes as hexadecimal text and as a checksummed buffer.
    WChar text[64];
    size_t n = 0;
    for (; n < bodySize && n < 63; ++n) text[n] = static_cast<WChar>(body[n]);
    text[n] = 0;
    Buffer* parsed = Buffer::FromHexString(String(text));
    if (parsed) {
        (void)parsed->ToHexString();
        parsed->AppendChecksum(bodySize ? body[0] : 0);
        (void)parsed->VerifyChecksum(0);
        parsed->Release();
    }
    return 0;
}
