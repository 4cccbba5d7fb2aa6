// Packs and unpacks values at bit granularity over a Buffer, most
// significant bit first in each byte. One position serves reads and writes:
// every write first moves it to the end, so a stream that is written and
// then read is rewound with SeekBit(0). A read past the end sets a sticky
// overflow flag and consumes nothing.
#pragma once

#include "replication/Core/Types.h"

namespace Replication {

class Buffer;

class BitStream {
public:
    BitStream();
    // Reads what arrived: takes a reference on the buffer, length = its size.
    explicit BitStream(Buffer* buffer);
    ~BitStream();
    BitStream(const BitStream&) = delete;
    BitStream& operator=(const BitStream&) = delete;

    void Reset();
    void Clear();
    void SyncLength();
    void SeekBit(uint32 bit);

    uint32 GetLength() const { return m_length; }
    uint32 GetPosition() const { return m_bytePosition * 8 + m_bitPosition; }
    Buffer* GetBuffer() const { return m_buffer; }
    bool HasOverflowed() const { return m_overflow; }
    void SetOverflow(bool on) { m_overflow = on; }
    bool CanRead(uint32 bits) const;
    bool FitsWithoutGrowth(uint32 bits) const;

    // Writes fail only when the stream would pass 2^32 bits or storage
    // cannot be had; nothing is written then.
    bool WriteBit(bool bit);
    bool WriteBool(uint8 value) { return WriteBit(value != 0); }
    bool WriteBits(const void* data, uint32 bits);
    bool WriteBytes(const void* data, uint32 count);
    bool WriteBuffer(const Buffer& buffer);
    BitStream& Write16(uint16 value);
    BitStream& Write32(uint32 value);
    BitStream& Write64(uint64 value);
    bool WriteArray16(const uint16* values, uint32 n);
    bool WriteArray32(const uint32* values, uint32 n);
    bool WriteArray64(const uint64* values, uint32 n);

    bool ReadBit(bool& bit);
    bool ReadBool(uint8& value);
    bool ReadBits(void* out, uint32 bits);
    bool ReadBytes(void* out, uint32 count);
    // A 32-bit length (least significant byte first), then that many bytes.
    // A length beyond the bits that remain sets the flag before anything is
    // reserved, and the buffer keeps its size.
    bool ReadBuffer(Buffer& buffer);
    bool ReadBitStream(BitStream& other);
    BitStream& Read32(uint32& value);
    bool ReadArray32(uint32* values, uint32 n);

    bool Equals(const BitStream& other) const;

private:
    bool PrepareWrite(uint32 bits);
    void PutBit(bool bit);
    void PutByte(uint8 value);
    uint8 TakeByte();
    bool TakeBit();
    void UpdateSize();
    bool WriteWords(const void* values, uint32 count, uint32 width);
    bool ReadWords(void* values, uint32 count, uint32 width);

    bool m_overflow;
    Buffer* m_buffer;
    uint32 m_bytePosition;
    uint32 m_bitPosition;
    uint32 m_length;
};

}  // namespace Replication
