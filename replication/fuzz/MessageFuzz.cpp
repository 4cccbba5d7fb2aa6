// Fuzz entry: reads hostile bytes as a received message through every kind
// of extraction. Input: byte 0 = number of operations k (at most 48), the
// next k bytes the operations, the rest the message bytes (header included).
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

    Message nested;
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
