#include "replication/Transport/BitStream.h"

#include "replication/Core/Buffer.h"

#include <cstring>
#include <vector>

namespace Replication {

namespace {
constexpr uint64 MaxBits = 0xFFFFFFFFull;

uint32 BitsOfBytes(uint32 bytes) {
    const uint64 bits = static_cast<uint64>(bytes) * 8;
    return bits > MaxBits ? static_cast<uint32>(MaxBits & ~7ull) : static_cast<uint32>(bits);
}
}  // namespace

BitStream::BitStream()
    : m_overflow(false), m_buffer(new Buffer(1024)), m_bytePosition(0), m_bitPosition(0), m_length(0) {}

BitStream::BitStream(Buffer* buffer)
    : m_overflow(false), m_buffer(buffer), m_bytePosition(0), m_bitPosition(0), m_length(0) {
    if (m_buffer) {
        m_buffer->AddRef();
        m_length = BitsOfBytes(m_buffer->GetSize());
    }
}

BitStream::~BitStream() {
    if (m_buffer) m_buffer->Release();
}

void BitStream::Reset() {
    m_overflow = false;
    m_bytePosition = m_bitPosition = m_length = 0;
}

void BitStream::Clear() {
    if (m_buffer) m_buffer->SetSize(0);
    m_bytePosition = m_bitPosition = m_length = 0;
}

void BitStream::SyncLength() { m_length = m_buffer ? BitsOfBytes(m_buffer->GetSize()) : 0; }

void BitStream::SeekBit(uint32 bit) {
    m_bytePosition = bit / 8;
    m_bitPosition = bit % 8;
}

bool BitStream::CanRead(uint32 bits) const { return static_cast<uint64>(m_length) >= static_cast<uint64>(GetPosition()) + bits; }

bool BitStream::FitsWithoutGrowth(uint32 bits) const {
    if (!m_buffer || GetPosition() != m_length) return false;
    return static_cast<uint64>(m_buffer->GetCapacity()) * 8 >= static_cast<uint64>(GetPosition()) + bits;
}

bool BitStream::PrepareWrite(uint32 bits) {
    if (!m_buffer) return false;
    const uint64 end = static_cast<uint64>(m_length) + bits;
    if (end > MaxBits) return false;
    m_bytePosition = m_length / 8;
    m_bitPosition = m_length % 8;
    const uint64 required = (end + 7) / 8;
    const uint64 capacity = m_buffer->GetCapacity();
    if (capacity < required) {
        uint64 grown = capacity + capacity / 2;
        if (grown < required) grown = required;
        if (grown > 0xFFFFFFFFull) grown = required;
        if (!m_buffer->Reserve(static_cast<uint32>(grown))) return false;
    }
    return true;
}

void BitStream::UpdateSize() { m_buffer->SetSize(static_cast<uint32>((static_cast<uint64>(m_length) + 7) / 8)); }

void BitStream::PutByte(uint8 value) {
    uint8* data = m_buffer->GetData();
    if (m_bitPosition == 0) {
        data[m_bytePosition] = value;
    } else {
        data[m_bytePosition] |= static_cast<uint8>(value >> m_bitPosition);
        data[m_bytePosition + 1] = static_cast<uint8>((value & ((1u << m_bitPosition) - 1)) << (8 - m_bitPosition));
    }
    ++m_bytePosition;
    m_length += 8;
}

void BitStream::PutBit(bool bit) {
    uint8* data = m_buffer->GetData();
    if (m_bitPosition == 0) data[m_bytePosition] = static_cast<uint8>(bit ? 0x80 : 0);
    else if (bit) data[m_bytePosition] |= static_cast<uint8>(1u << (7 - m_bitPosition));
    if (++m_bitPosition == 8) {
        m_bitPosition = 0;
        ++m_bytePosition;
    }
    ++m_length;
}

bool BitStream::WriteBit(bool bit) {
    if (!PrepareWrite(1)) return false;
    PutBit(bit);
    UpdateSize();
    return true;
}

bool BitStream::WriteBits(const void* data, uint32 bits) {
    if (bits && !data) return false;
    if (!PrepareWrite(bits)) return false;
    const uint8* bytes = static_cast<const uint8*>(data);
    const uint32 whole = bits / 8;
    if (m_bitPosition == 0) {
        if (whole) std::memcpy(m_buffer->GetData() + m_bytePosition, bytes, whole);
        m_bytePosition += whole;
        m_length += 8 * whole;
    } else {
        for (uint32 i = 0; i < whole; ++i) PutByte(bytes[i]);
    }
    const uint32 rest = bits % 8;
    for (uint32 i = 0; i < rest; ++i) PutBit((bytes[whole] >> (7 - i)) & 1);
    UpdateSize();
    return true;
}

bool BitStream::WriteBytes(const void* data, uint32 count) {
    if (static_cast<uint64>(count) * 8 > MaxBits) return false;
    return WriteBits(data, count * 8);
}

bool BitStream::WriteBuffer(const Buffer& buffer) {
    const uint32 size = buffer.GetSize();
    if (static_cast<uint64>(m_length) + 32 + static_cast<uint64>(size) * 8 > MaxBits) return false;
    Write32(size);
    return size == 0 || WriteBytes(buffer.GetData(), size);
}

bool BitStream::WriteWords(const void* values, uint32 count, uint32 width) {
    if (count && !values) return false;
    const uint64 bytes = static_cast<uint64>(count) * width;
    if (bytes * 8 > MaxBits) return false;
    // Least significant byte first, whatever the host's order.
    std::vector<uint8, LayerAllocator<uint8>> staged(static_cast<std::size_t>(bytes));
    const uint8* in = static_cast<const uint8*>(values);
    for (uint32 i = 0; i < count; ++i) {
        uint64 v = 0;
        if (width == 2) { uint16 w; std::memcpy(&w, in + 2 * i, 2); v = w; }
        else if (width == 4) { uint32 w; std::memcpy(&w, in + 4 * i, 4); v = w; }
        else std::memcpy(&v, in + 8 * static_cast<std::size_t>(i), 8);
        for (uint32 b = 0; b < width; ++b) staged[i * width + b] = static_cast<uint8>(v >> (8 * b));
    }
    return WriteBits(staged.data(), static_cast<uint32>(bytes * 8));
}

BitStream& BitStream::Write16(uint16 value) { WriteWords(&value, 1, 2); return *this; }
BitStream& BitStream::Write32(uint32 value) { WriteWords(&value, 1, 4); return *this; }
BitStream& BitStream::Write64(uint64 value) { WriteWords(&value, 1, 8); return *this; }
bool BitStream::WriteArray16(const uint16* values, uint32 n) { return WriteWords(values, n, 2); }
bool BitStream::WriteArray32(const uint32* values, uint32 n) { return WriteWords(values, n, 4); }
bool BitStream::WriteArray64(const uint64* values, uint32 n) { return WriteWords(values, n, 8); }

uint8 BitStream::TakeByte() {
    const uint8* data = m_buffer->GetData();
    uint8 value = data[m_bytePosition];
    if (m_bitPosition != 0)
        value = static_cast<uint8>(value << m_bitPosition | data[m_bytePosition + 1] >> (8 - m_bitPosition));
    ++m_bytePosition;
    return value;
}

bool BitStream::TakeBit() {
    const bool bit = (m_buffer->GetData()[m_bytePosition] >> (7 - m_bitPosition)) & 1;
    if (++m_bitPosition == 8) {
        m_bitPosition = 0;
        ++m_bytePosition;
    }
    return bit;
}

bool BitStream::ReadBit(bool& bit) {
    if (!m_buffer || !CanRead(1)) {
        m_overflow = true;
        return false;
    }
    bit = TakeBit();
    return true;
}

bool BitStream::ReadBool(uint8& value) {
    bool bit = false;
    if (!ReadBit(bit)) return false;
    value = bit ? 1 : 0;
    return true;
}

bool BitStream::ReadBits(void* out, uint32 bits) {
    if (!m_buffer || !CanRead(bits) || (bits && !out)) {
        m_overflow = true;
        return false;
    }
    uint8* bytes = static_cast<uint8*>(out);
    const uint32 whole = bits / 8;
    if (m_bitPosition == 0) {
        if (whole) std::memcpy(bytes, m_buffer->GetData() + m_bytePosition, whole);
        m_bytePosition += whole;
    } else {
        for (uint32 i = 0; i < whole; ++i) bytes[i] = TakeByte();
    }
    const uint32 rest = bits % 8;
    if (rest) {
        uint8 last = 0;
        for (uint32 i = 0; i < rest; ++i)
            if (TakeBit()) last |= static_cast<uint8>(0x80u >> i);
        bytes[whole] = last;
    }
    return true;
}

bool BitStream::ReadBytes(void* out, uint32 count) {
    if (static_cast<uint64>(count) * 8 > MaxBits) {
        m_overflow = true;
        return false;
    }
    return ReadBits(out, count * 8);
}

bool BitStream::ReadWords(void* values, uint32 count, uint32 width) {
    const uint64 bytes = static_cast<uint64>(count) * width;
    if (bytes * 8 > MaxBits || !CanRead(static_cast<uint32>(bytes * 8))) {
        m_overflow = true;
        return false;
    }
    std::vector<uint8, LayerAllocator<uint8>> staged(static_cast<std::size_t>(bytes));
    if (!ReadBits(staged.data(), static_cast<uint32>(bytes * 8))) return false;
    uint8* out = static_cast<uint8*>(values);
    for (uint32 i = 0; i < count; ++i) {
        uint32 v = 0;
        for (uint32 b = 0; b < width; ++b) v |= static_cast<uint32>(staged[i * width + b]) << (8 * b);
        std::memcpy(out + static_cast<std::size_t>(i) * width, &v, width);
    }
    return true;
}

BitStream& BitStream::Read32(uint32& value) { ReadWords(&value, 1, 4); return *this; }
bool BitStream::ReadArray32(uint32* values, uint32 n) { return ReadWords(values, n, 4); }

bool BitStream::ReadBuffer(Buffer& buffer) {
    uint32 size = 0;
    if (!ReadWords(&size, 1, 4)) return false;
    if (size == 0) return buffer.SetSize(0);
    // The prefix comes from outside: judge it against what is left before
    // any storage is reserved for it.
    const uint64 remaining = static_cast<uint64>(m_length) - GetPosition();
    if (static_cast<uint64>(size) * 8 > remaining) {
        m_overflow = true;
        return false;
    }
    if (buffer.GetCapacity() < size && !buffer.Reserve(size)) {
        m_overflow = true;
        return false;
    }
    if (!ReadBits(buffer.GetData(), size * 8)) return false;
    return buffer.SetSize(size);
}

bool BitStream::ReadBitStream(BitStream& other) {
    if (!other.m_buffer || !ReadBuffer(*other.m_buffer)) return false;
    other.SyncLength();
    return true;
}

bool BitStream::Equals(const BitStream& other) const {
    if (m_length != other.m_length) return false;
    if (!m_buffer || !other.m_buffer) return m_buffer == other.m_buffer;
    return m_buffer->Equals(*other.m_buffer);
}

}  // namespace Replication
