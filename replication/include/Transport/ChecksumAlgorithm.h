// Base of the layer's digests: a concrete algorithm gives its digest; the
// base folds it to a shorter checksum, appends and verifies checksums and
// derives keys by hashing repeatedly, at once or as a "DeriveKey" job.
#pragma once

#include "replication/Core/MemoryManager.h"

namespace Replication {

class Buffer;
class ByteArray;
class CallContext;

class ChecksumAlgorithm : public RootObject {
public:
    ChecksumAlgorithm() = default;
    virtual ~ChecksumAlgorithm() = default;
    // Appends the digest of all of the input's bytes to the output.
    virtual bool Compute(const Buffer& input, Buffer& output) = 0;
    virtual bool IsReady() { return true; }
    virtual uint8 GetDigestSize() = 0;

    void SetChecksumLength(uint8 length);
    uint8 GetChecksumLength() const { return m_length; }
    // XORs the digest bytes from the checksum length on into the last kept
    // byte, then cuts the buffer to the checksum length.
    void Fold(Buffer& digest);
    bool AppendChecksum(Buffer& buffer);
    // The checksum is taken off the buffer whatever the verdict.
    bool VerifyChecksum(Buffer& buffer);

    ByteArray DeriveKey(const Buffer& input, uint32 iterations);
    ByteArray DeriveKey(const char* text, uint32 iterations);
    // Queues a "DeriveKey" job that hashes in slices up to each run's
    // deadline and completes the context; the job owns the algorithm and
    // writes the key only when the context still exists at the end.
    static bool DeriveKeyAsync(CallContext* context, ChecksumAlgorithm* algorithm, const Buffer& input,
                               uint32 iterations, ByteArray* key);
    static bool DeriveKeyAsync(CallContext* context, ChecksumAlgorithm* algorithm, const char* text,
                               uint32 iterations, ByteArray* key);

    // One derivation step: the digest of key, which then replaces it.
    bool Iterate(Buffer*& key);

private:
    bool ComputeFolded(const Buffer& input, Buffer& digest);
    uint8 m_length = 0;
};

// The MD5 digest of the whole input, 16 bytes.
class MD5Checksum : public ChecksumAlgorithm {
public:
    bool Compute(const Buffer& input, Buffer& output) override;
    uint8 GetDigestSize() override { return 16; }
};

}  // namespace Replication
