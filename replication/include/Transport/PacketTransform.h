// Transforms of packet payloads and messages: the base times every use and
// counts what went in and out; PacketCompression is LZO1X-1 behind a flag
// byte (1 compressed, anything else stored).
#pragma once

#include "replication/Core/CriticalSection.h"
#include "replication/Core/MemoryManager.h"
#include "replication/Core/ProfilingUnit.h"

namespace Replication {

class Buffer;

class PacketTransform : public RootObject {
public:
    PacketTransform();
    virtual ~PacketTransform();

    bool EncodeInPlace(Buffer& buffer);
    // A decoded form larger than maxOutput is refused (the buffer is left
    // empty): a few bytes from a peer must not make us reserve gigabytes.
    bool DecodeInPlace(Buffer& buffer, uint32 maxOutput);
    bool Encode(const Buffer& input, Buffer& output);
    bool Decode(const Buffer& input, Buffer& output, uint32 maxOutput);
    float GetCompressionRatio() const;
    uint32 GetBytesIn() const { return m_bytesIn; }
    uint32 GetBytesOut() const { return m_bytesOut; }

protected:
    virtual bool EncodeBuffer(const Buffer& input, Buffer& output) = 0;
    virtual bool DecodeBuffer(const Buffer& input, Buffer& output, uint32 maxOutput) = 0;

private:
    uint32 m_bytesIn;
    uint32 m_bytesOut;
    MutexPrimitive m_lock;
    ProfilingUnit m_compression;
    ProfilingUnit m_decompression;
};

class PacketCompression : public PacketTransform {
public:
    static constexpr uint8 Stored = 0;
    static constexpr uint8 Compressed = 1;

    PacketCompression();
    ~PacketCompression() override;
    // False when the compression library failed its start-up check; the
    // transform then stores everything and refuses compressed input.
    bool IsAvailable() const { return m_available; }
    // The worst-case LZO1X-1 output for n input bytes.
    static uint64 WorstCase(uint64 n) { return n + n / 16 + 64 + 3; }

protected:
    bool EncodeBuffer(const Buffer& input, Buffer& output) override;
    bool DecodeBuffer(const Buffer& input, Buffer& output, uint32 maxOutput) override;

private:
    void* m_workMemory;
    bool m_available;
};

}  // namespace Replication
