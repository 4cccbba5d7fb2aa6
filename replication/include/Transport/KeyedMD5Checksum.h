// HMAC-MD5 (RFC 2104) under a key of 8 to 64 bytes: the keyed digest that
// packet signatures rest on.
#pragma once

#include "replication/Transport/ByteArray.h"
#include "replication/Transport/ChecksumAlgorithm.h"

namespace Replication {

class KeyedMD5Checksum : public ChecksumAlgorithm {
public:
    static constexpr uint32 MinKeyLength = 8;
    static constexpr uint32 MaxKeyLength = 64;

    KeyedMD5Checksum();
    // A key outside 8..64 bytes is refused and the old key kept.
    bool SetKey(const ByteArray& key);
    const ByteArray& GetKey() const { return m_key; }
    bool Compute(const Buffer& input, Buffer& output) override;
    uint8 GetDigestSize() override { return 16; }

private:
    void PreparePads();
    ByteArray m_key;
    uint8 m_innerPad[64];
    uint8 m_outerPad[64];
};

}  // namespace Replication
