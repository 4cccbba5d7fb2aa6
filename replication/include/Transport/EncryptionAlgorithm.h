// Ciphers of the layer: a key of bounded length, two-buffer and in-place
// forms, and RC4 whose keystream starts afresh at every call.
#pragma once

#include "replication/Core/CriticalSection.h"
#include "replication/Transport/ByteArray.h"

namespace Replication {

class Buffer;

class EncryptionAlgorithm : public RootObject {
public:
    EncryptionAlgorithm(uint32 minKeyLength, uint32 maxKeyLength);
    virtual ~EncryptionAlgorithm() = default;

    // 0 on success.
    virtual int32 EncryptInPlace(Buffer& buffer);
    virtual int32 Encrypt(const Buffer& input, Buffer& output) = 0;
    virtual int32 DecryptInPlace(Buffer& buffer);
    virtual int32 Decrypt(const Buffer& input, Buffer& output) = 0;
    // "Encryption Error"; false when it and its terminator do not fit.
    virtual bool GetErrorText(WChar* buffer, std::size_t capacity);
    virtual void ReKey() {}

    bool SetKey(const ByteArray& key);
    const ByteArray& GetKey() const { return m_key; }

protected:
    ByteArray m_key;
    uint32 m_minKeyLength;
    uint32 m_maxKeyLength;
};

class RC4Encryption : public EncryptionAlgorithm {
public:
    static constexpr uint32 MinKeyLength = 5;
    static constexpr uint32 MaxKeyLength = 64;

    // Keyed with the default key (see SetDefaultKey).
    RC4Encryption();
    int32 Encrypt(const Buffer& input, Buffer& output) override;
    int32 Decrypt(const Buffer& input, Buffer& output) override { return Encrypt(input, output); }
    void ReKey() override;
    void Apply(uint8* bytes, uint32 length);

    // The key that new ciphers start with: a setting that every station
    // relying on it must share (the LAN discovery of sessions does). Its
    // built-in value is DefaultKeyText's five bytes.
    static void SetDefaultKey(const ByteArray& key);
    static ByteArray GetDefaultKey();
    static constexpr const char* DefaultKeyText = "GH3ld";

private:
    MutexPrimitive m_lock;
    uint8 m_scheduled[256];
    uint8 m_state[256];
    uint8 m_i;
    uint8 m_j;
};

}  // namespace Replication
