/*
 * Wraps packet encoding and decoding behind one lock, with timing and byte totals kept around
 * whatever the derived class does. Encode and Decode call the derived EncodeBuffer and
 * DecodeBuffer, while the in-place forms run through a scratch buffer and copy the result back.
 * PacketCompression is such a derived class: it writes a one-byte marker, then either LZO data or
 * the plain bytes. Its LZO work memory is shared by successive calls, so EncodeBuffer relies on
 * the lock that Encode holds.
 */
#include "replication/Transport/PacketTransform.h"

#include "replication/Core/Buffer.h"
#include "replication/Core/MemoryManager.h"
#include "replication/Core/Time.h"

#include <lzo/lzo1x.h>

#include <cstring>

namespace Replication {

PacketTransform::PacketTransform()
    : m_bytesIn(0), m_bytesOut(0), m_compression(u"Compression", 0), m_decompression(u"Decompression", 0) {}

PacketTransform::~PacketTransform() = default;

bool PacketTransform::Encode(const Buffer& input, Buffer& output) {
    ScopedLock guard(m_lock);
    const uint64 start = Time::ReadPerformanceCounter();
    const bool ok = EncodeBuffer(input, output);
    m_compression.AddSample(Time::ReadPerformanceCounter() - start);
    m_bytesIn += input.GetSize();
    m_bytesOut += output.GetSize();
    return ok;
}

bool PacketTransform::Decode(const Buffer& input, Buffer& output, uint32 maxOutput) {
    ScopedLock guard(m_lock);
    const uint64 start = Time::ReadPerformanceCounter();
    const bool ok = DecodeBuffer(input, output, maxOutput);
    m_decompression.AddSample(Time::ReadPerformanceCounter() - start);
    return ok;
}

bool PacketTransform::EncodeInPlace(Buffer& buffer) {
    Buffer scratch(buffer.GetCapacity());
    if (!Encode(buffer, scratch)) return false;
    return buffer.Assign(scratch);
}

bool PacketTransform::DecodeInPlace(Buffer& buffer, uint32 maxOutput) {
    // Starts small because the decoded size is not known yet; DecodeBuffer grows the scratch up to
    // maxOutput. On failure the caller's buffer is emptied, so undecoded bytes cannot be taken for
    // a decoded packet.
    Buffer scratch(1024);
    if (!Decode(buffer, scratch, maxOutput)) {
        buffer.SetSize(0);
        return false;
    }
    return buffer.Assign(scratch);
}

// Encoded bytes divided by plain bytes, so smaller is better: 1000 bytes in and 600 out give 0.6.
// Returns 0 before anything was encoded, which also avoids dividing by zero.
float PacketTransform::GetCompressionRatio() const {
    if (m_bytesIn == 0) return 0.0f;
    return static_cast<float>(static_cast<double>(m_bytesOut) / static_cast<double>(m_bytesIn));
}

PacketCompression::PacketCompression()
    : m_workMemory(MemoryManager::Allocate(LZO1X_1_MEM_COMPRESS)), m_available(false) {
    m_available = m_workMemory != nullptr && lzo_init() == LZO_E_OK;
}

PacketCompression::~PacketCompression() { MemoryManager::Free(m_workMemory); }

bool PacketCompression::EncodeBuffer(const Buffer& input, Buffer& output) {
    const uint32 n = input.GetSize();
    // One extra byte for the marker; the sum is kept in 64 bits so that the check against the
    // 32-bit limit sees the full value.
    const uint64 needed = 1 + WorstCase(n);
    if (needed > 0xFFFFFFFFull) return false;
    if (output.GetCapacity() < needed && !output.Reserve(static_cast<uint32>(needed))) return false;
    uint8* out = output.GetData();
    if (m_available && n > 0) {
        lzo_uint compressed = 0;
        const int status = lzo1x_1_compress(input.GetData(), n, out + 1, &compressed, m_workMemory);
        // Compressed output is used only when it is smaller than the input. Otherwise the code
        // falls through and overwrites the same area with a stored copy.
        if (status == LZO_E_OK && compressed < n) {
            out[0] = Compressed;
            return output.SetSize(static_cast<uint32>(compressed) + 1);
        }
    }
    out[0] = Stored;
    if (n) std::memcpy(out + 1, input.GetData(), n);
    return output.SetSize(n + 1);
}

bool PacketCompression::DecodeBuffer(const Buffer& input, Buffer& output, uint32 maxOutput) {
    output.SetSize(0);
    const uint32 n = input.GetSize();
    if (n == 0) return false;
    const uint8* in = input.GetData();
    // Every marker other than Compressed is read as stored data, which works even when LZO is not
    // available.
    if (in[0] != Compressed) {
        if (n - 1 > maxOutput) return false;
        if (!output.WriteAt(in + 1, n - 1, 0)) return false;
        return true;
    }
    if (!m_available) return false;
    uint32 capacity = output.GetCapacity() ? output.GetCapacity() : 1024;
    if (capacity > maxOutput) capacity = maxOutput;
    for (;;) {
        if (output.GetCapacity() < capacity && !output.Reserve(capacity)) return false;
        lzo_uint produced = capacity;
        const int status = lzo1x_decompress_safe(in + 1, n - 1, output.GetData(), &produced, nullptr);
        if (status == LZO_E_OK) return output.SetSize(static_cast<uint32>(produced));
        if (status != LZO_E_OUTPUT_OVERRUN || capacity >= maxOutput) {
            output.SetSize(0);
            return false;
        }
        // Doubles after each overrun but stops at maxOutput: with a limit of 5000 the tries are
        // 1024, 2048, 4096 and 5000. Comparing with half the limit first keeps the doubling from
        // overflowing.
        capacity = capacity > maxOutput / 2 ? maxOutput : capacity * 2;
    }
}

}  // namespace Replication
