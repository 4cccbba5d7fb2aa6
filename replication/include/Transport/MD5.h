// The MD5 message digest (RFC 1321): filled, finalised once, then read.
#pragma once

#include "replication/Core/Types.h"

#include <cstdio>

namespace Replication {

class MD5 {
public:
    static constexpr uint32 DigestSize = 16;

    MD5();
    // Hashes the whole of an open file and finalises; the file is closed.
    explicit MD5(std::FILE* file);

    void update(const void* bytes, uint32 length);
    // Reads blocks of 1024 bytes until a read gives none, then closes the file.
    void update(std::FILE* file);
    void finalize();
    // 16 bytes in a block of the layer's memory manager (MemoryManager::Free),
    // or null before finalize.
    uint8* raw_digest() const;
    // 32 lower-case hexadecimal digits in a counted block of the layer
    // (String::FreeNarrow); "" before finalize.
    char* hex_digest() const;
    // Readable once finalised.
    const uint8* GetDigest() const { return m_digest; }
    bool IsFinalized() const { return m_finalized; }

private:
    void Transform(const uint8* block);

    uint32 m_state[4];
    uint32 m_count[2];   // bits hashed, low word first
    uint8 m_buffer[64];
    uint8 m_digest[DigestSize];
    bool m_finalized;
};

}  // namespace Replication
