/*
 * Keeps a growable run of bytes with a used size that never passes the capacity. Writes go through
 * GrowFor, which picks a new capacity and leaves the move to Reserve, so a pointer into the
 * storage lasts only until a call that grows it. End positions are worked out in 64 bits first, so
 * that they cannot wrap. The checksum and hex text helpers work on the used bytes.
 */
#include "replication/Core/Buffer.h"

#include "replication/Core/Result.h"
#include "replication/Core/String.h"
#include "replication/Core/SystemError.h"

#include <cstring>

namespace Replication {

Buffer::Buffer(uint32 capacity) : m_data(nullptr), m_size(0), m_capacity(0) {
    if (capacity) {
        m_data = static_cast<uint8*>(MemoryManager::Allocate(capacity));
        if (m_data) m_capacity = capacity;
    }
}

Buffer::Buffer(const Buffer& other) : RefCountedObject(), m_data(nullptr), m_size(0), m_capacity(0) {
    if (other.m_capacity) {
        m_data = static_cast<uint8*>(MemoryManager::Allocate(other.m_capacity));
        if (m_data) {
            m_capacity = other.m_capacity;
            m_size = other.m_size;
            if (m_size) std::memcpy(m_data, other.m_data, m_size);
        }
    }
}

void Buffer::FreeStorage() {
    if (m_ownsStorage) MemoryManager::Free(m_data);
    m_ownsStorage = true;
}

uint8* Buffer::ExtendSlow(uint32 n) {
    const uint64 end = static_cast<uint64>(m_size) + n;
    if (!GrowFor(end)) return nullptr;
    uint8* at = m_data + m_size;
    m_size = static_cast<uint32>(end);
    return at;
}

bool Buffer::SetSize(uint32 size) {
    if (size > m_capacity) return false;
    m_size = size;
    return true;
}

// Sets the capacity exactly, so it can also shrink the storage and cut the used size. The new
// block is filled before the old one is freed, so a failed allocation leaves the buffer as it was.
bool Buffer::Reserve(uint32 capacity) {
    if (capacity == m_capacity) return true;
    uint8* data = nullptr;
    if (capacity) {
        data = static_cast<uint8*>(MemoryManager::Allocate(capacity));
        if (!data) return false;
        const uint32 keep = capacity < m_capacity ? capacity : m_capacity;
        if (keep) std::memcpy(data, m_data, keep);
    }
    FreeStorage();
    m_data = data;
    m_capacity = capacity;
    if (m_size > capacity) m_size = capacity;
    return true;
}

bool Buffer::GrowFor(uint64 needed) {
    if (needed > 0xFFFFFFFFull) return false;
    if (needed <= m_capacity) return true;
    uint64 capacity = m_capacity;
    // An empty buffer takes exactly what is needed, as doubling zero would never end. Otherwise
    // capacity 100 with 350 needed goes through 200 to 400.
    if (capacity == 0) capacity = needed;
    while (capacity < needed) capacity *= 2;
    // Doubling 3,000,000,000 passes the 32-bit limit, so the exact need is used instead.
    if (capacity > 0xFFFFFFFFull) capacity = needed;
    return Reserve(static_cast<uint32>(capacity));
}

bool Buffer::ReadAt(void* destination, uint32 length, uint32 offset) const {
    // Compared so that offset + length cannot wrap.
    if (offset > m_size || length > m_size - offset) {
        REPL_SIGNAL(ResultCode::ExtractionOverflow);
        return false;
    }
    if (length) std::memcpy(destination, m_data + offset, length);
    return true;
}

// Offsets past the end are allowed: with size 4, writing 2 bytes at offset 6 zeroes bytes 4 and 5
// and leaves size 8.
bool Buffer::WriteAt(const void* source, uint32 length, uint32 offset) {
    if (offset == AtEnd) offset = m_size;
    const uint64 end = static_cast<uint64>(offset) + length;
    // A source inside this buffer's own storage moves when the storage grows.
    const uint8* bytes = static_cast<const uint8*>(source);
    const bool own = m_data && bytes >= m_data && bytes < m_data + m_capacity;
    const std::size_t ownOffset = own ? static_cast<std::size_t>(bytes - m_data) : 0;
    if (!GrowFor(end)) return false;
    if (own) source = m_data + ownOffset;
    // Never let stale storage between the old end and the write be sent.
    if (offset > m_size) std::memset(m_data + m_size, 0, offset - m_size);
    if (length) std::memmove(m_data + offset, source, length);
    if (end > m_size) m_size = static_cast<uint32>(end);
    return true;
}

bool Buffer::Assign(const Buffer& other) {
    if (&other == this) return true;
    m_size = 0;
    if (!GrowFor(other.m_size)) return false;
    return Append(other);
}

// Extends the used size to cover index, zeroing the bytes it adds. The last 32-bit index is
// refused because index + 1 would wrap to zero.
uint8* Buffer::At(uint32 index) {
    if (index == 0xFFFFFFFFu) return nullptr;
    if (index >= m_capacity) {
        // Asks for half as much again: index 100 gives 150. Index 1 gives only 1, so the next line
        // raises it to 2.
        uint64 wanted = static_cast<uint64>(index) + index / 2;
        if (wanted < static_cast<uint64>(index) + 1) wanted = static_cast<uint64>(index) + 1;
        if (wanted > 0xFFFFFFFFull) wanted = 0xFFFFFFFFull;
        if (!Reserve(static_cast<uint32>(wanted))) return nullptr;
    }
    if (index >= m_size) {
        std::memset(m_data + m_size, 0, index + 1 - m_size);
        m_size = index + 1;
    }
    return m_data + index;
}

bool Buffer::Equals(const Buffer& other) const {
    return m_size == other.m_size && (m_size == 0 || std::memcmp(m_data, other.m_data, m_size) == 0);
}

// Adds the bytes as little-endian words, then folds the word sum. Carries between byte positions
// stay in, so this is not a plain byte sum: FF 00 00 00 01 00 00 00 with seed 0 sums to 0x100 and
// gives 1, where adding single bytes would give 0.
uint8 Buffer::Checksum8(uint32 length, uint8 seed) const {
    if (length > m_size) length = m_size;
    uint32 words = 0;
    const uint32 whole = length / 4;
    for (uint32 i = 0; i < whole; ++i) {
        const uint8* p = m_data + 4 * i;
        words += static_cast<uint32>(p[0]) | static_cast<uint32>(p[1]) << 8 |
                 static_cast<uint32>(p[2]) << 16 | static_cast<uint32>(p[3]) << 24;
    }
    uint32 total = seed;
    for (uint32 i = whole * 4; i < length; ++i) total += m_data[i];
    total += (words & 0xFF) + ((words >> 8) & 0xFF) + ((words >> 16) & 0xFF) + ((words >> 24) & 0xFF);
    return static_cast<uint8>(total);
}

bool Buffer::AppendChecksum(uint8 seed) {
    const uint8 sum = Checksum8(m_size, seed);
    return WriteAt(&sum, 1, AtEnd);
}

// The last byte must be the checksum of those before it. A single byte passes when it equals the
// seed.
bool Buffer::VerifyChecksum(uint8 seed) const {
    if (m_size == 0) return false;
    return LastByte() == Checksum8(m_size - 1, seed);
}

// Reads upper-case pairs with one character between them, which is skipped unchecked: "0A FF"
// gives two bytes. A bad pair ends the reading, and the bytes so far are returned, not null.
Buffer* Buffer::FromHexString(const String& text) {
    const WChar* t = text.Text();
    const std::size_t len = text.GetLength();
    const std::size_t capacity64 = len / 2;
    const uint32 capacity = capacity64 > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32>(capacity64);
    Buffer* buffer = new Buffer(capacity);
    if (!buffer) return nullptr;
    auto digit = [](WChar c) -> int {
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'A' && c <= u'F') return c - u'A' + 10;
        return -1;
    };
    std::size_t i = 0;
    while (i + 1 < len) {
        const int hi = digit(t[i]);
        const int lo = digit(t[i + 1]);
        if (hi < 0 || lo < 0) break;   // not a digit pair: stop
        const uint8 byte = static_cast<uint8>(hi << 4 | lo);
        buffer->WriteAt(&byte, 1, AtEnd);
        if (i + 2 >= len) break;       // the last pair needs no separator
        i += 3;
    }
    return buffer;
}

String Buffer::ToHexString() const {
    if (m_size == 0) return String();
    String out;
    // A byte takes two digits, and each but the first a space, which makes 3n - 1 characters; 3n
    // leaves room for the terminator.
    out.Reserve(static_cast<std::size_t>(m_size) * 3);
    WChar* w = out.GetWritableBuffer();
    static const char digits[] = "0123456789ABCDEF";
    std::size_t n = 0;
    for (uint32 i = 0; i < m_size; ++i) {
        if (i) w[n++] = u' ';
        w[n++] = static_cast<WChar>(digits[m_data[i] >> 4]);
        w[n++] = static_cast<WChar>(digits[m_data[i] & 0xF]);
    }
    w[n] = 0;
    return String(w);
}

}  // namespace Replication
