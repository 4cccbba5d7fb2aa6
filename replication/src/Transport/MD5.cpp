#include "replication/Transport/MD5.h"

#include "replication/Core/Log.h"
#include "replication/Core/MemoryManager.h"
#include "replication/Core/String.h"

#include <cstring>

namespace Replication {

namespace {

constexpr uint32 Shifts[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                               5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                               4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                               6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// floor(abs(sin(i + 1)) * 2^32)
constexpr uint32 Sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

uint32 RotateLeft(uint32 x, uint32 n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

MD5::MD5() : m_state{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}, m_count{0, 0}, m_buffer{}, m_digest{},
             m_finalized(false) {}

MD5::MD5(std::FILE* file) : MD5() {
    update(file);
    finalize();
}

void MD5::Transform(const uint8* block) {
    uint32 x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = static_cast<uint32>(block[4 * i]) | static_cast<uint32>(block[4 * i + 1]) << 8 |
               static_cast<uint32>(block[4 * i + 2]) << 16 | static_cast<uint32>(block[4 * i + 3]) << 24;
    uint32 a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (uint32 i = 0; i < 64; ++i) {
        uint32 f, g;
        if (i < 16) { f = (b & c) | (~b & d); g = i; }
        else if (i < 32) { f = (d & b) | (~d & c); g = (5 * i + 1) % 16; }
        else if (i < 48) { f = b ^ c ^ d; g = (3 * i + 5) % 16; }
        else { f = c ^ (b | ~d); g = (7 * i) % 16; }
        const uint32 next = b + RotateLeft(a + f + Sines[i] + x[g], Shifts[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void MD5::update(const void* bytes, uint32 length) {
    if (m_finalized) {
        Log::PrintEvent(4, u"MD5::update:  Can't update a finalized digest!");
        return;
    }
    const uint8* in = static_cast<const uint8*>(bytes);
    uint32 index = (m_count[0] >> 3) & 0x3F;
    const uint64 bits = static_cast<uint64>(length) << 3;
    const uint32 low = static_cast<uint32>(bits);
    m_count[0] += low;
    if (m_count[0] < low) ++m_count[1];
    m_count[1] += static_cast<uint32>(bits >> 32);
    const uint32 room = 64 - index;
    uint32 i = 0;
    if (length >= room) {
        std::memcpy(m_buffer + index, in, room);
        Transform(m_buffer);
        for (i = room; i + 63 < length; i += 64) Transform(in + i);
        index = 0;
    }
    if (length > i) std::memcpy(m_buffer + index, in + i, length - i);
}

void MD5::update(std::FILE* file) {
    if (!file) return;
    uint8 block[1024];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof(block), file)) > 0) update(block, static_cast<uint32>(n));
    std::fclose(file);
}

void MD5::finalize() {
    if (m_finalized) return;
    uint8 bits[8];
    for (int i = 0; i < 4; ++i) {
        bits[i] = static_cast<uint8>(m_count[0] >> (8 * i));
        bits[4 + i] = static_cast<uint8>(m_count[1] >> (8 * i));
    }
    const uint32 index = (m_count[0] >> 3) & 0x3F;
    const uint32 padLength = index < 56 ? 56 - index : 120 - index;
    static const uint8 padding[64] = {0x80};
    update(padding, padLength);
    update(bits, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m_digest[4 * i + j] = static_cast<uint8>(m_state[i] >> (8 * j));
    std::memset(m_buffer, 0, sizeof(m_buffer));
    m_finalized = true;
}

uint8* MD5::raw_digest() const {
    if (!m_finalized) {
        Log::PrintEvent(4, u"MD5::raw_digest:  Can't get digest if you haven't finalized the digest!");
        return nullptr;
    }
    uint8* out = static_cast<uint8*>(MemoryManager::Allocate(DigestSize));
    if (out) std::memcpy(out, m_digest, DigestSize);
    return out;
}

char* MD5::hex_digest() const {
    if (!m_finalized) {
        Log::PrintEvent(4, u"MD5::hex_digest:  Can't get digest if you haven't finalized the digest!");
        return String(u"").ToNarrow();
    }
    static const char digits[] = "0123456789abcdef";
    char text[2 * DigestSize + 1];
    for (uint32 i = 0; i < DigestSize; ++i) {
        text[2 * i] = digits[m_digest[i] >> 4];
        text[2 * i + 1] = digits[m_digest[i] & 0x0F];
    }
    text[2 * DigestSize] = 0;
    return String(text).ToNarrow();
}

}  // namespace Replication
