#include "replication/Transport/KeyedMD5Checksum.h"

#include "replication/Core/Buffer.h"
#include "replication/Transport/MD5.h"

namespace Replication {

KeyedMD5Checksum::KeyedMD5Checksum() { PreparePads(); }

void KeyedMD5Checksum::PreparePads() {
    for (uint32 i = 0; i < 64; ++i) {
        const uint8 k = i < m_key.GetSize() ? m_key.GetData()[i] : 0;
        m_innerPad[i] = static_cast<uint8>(k ^ 0x36);
        m_outerPad[i] = static_cast<uint8>(k ^ 0x5C);
    }
}

bool KeyedMD5Checksum::SetKey(const ByteArray& key) {
    if (key.GetSize() < MinKeyLength || key.GetSize() > MaxKeyLength) return false;
    m_key.Assign(key);
    PreparePads();
    return true;
}

bool KeyedMD5Checksum::Compute(const Buffer& input, Buffer& output) {
    MD5 inner;
    inner.update(m_innerPad, 64);
    inner.update(input.GetData(), input.GetSize());
    inner.finalize();
    MD5 outer;
    outer.update(m_outerPad, 64);
    outer.update(inner.GetDigest(), MD5::DigestSize);
    outer.finalize();
    return output.WriteAt(outer.GetDigest(), MD5::DigestSize, Buffer::AtEnd);
}

}  // namespace Replication
