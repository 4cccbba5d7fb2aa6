#include "replication/Transport/EncryptionAlgorithm.h"

#include "replication/Core/Buffer.h"
#include "replication/Core/TextFormat.h"

#include <cstring>
#include <mutex>

namespace Replication {

namespace {
struct DefaultKeySetting {
    std::mutex lock;
    ByteArray key{RC4Encryption::DefaultKeyText, 5};
};

DefaultKeySetting& DefaultKey() {
    static DefaultKeySetting* setting = new (MemoryManager::Allocate(sizeof(DefaultKeySetting))) DefaultKeySetting();
    return *setting;
}
}  // namespace

EncryptionAlgorithm::EncryptionAlgorithm(uint32 minKeyLength, uint32 maxKeyLength)
    : m_minKeyLength(minKeyLength), m_maxKeyLength(maxKeyLength) {}

int32 EncryptionAlgorithm::EncryptInPlace(Buffer& buffer) {
    Buffer scratch(1024);
    const int32 result = Encrypt(buffer, scratch);
    if (result == 0) buffer.Assign(scratch);
    return result;
}

int32 EncryptionAlgorithm::DecryptInPlace(Buffer& buffer) {
    Buffer scratch(1024);
    const int32 result = Decrypt(buffer, scratch);
    if (result == 0) buffer.Assign(scratch);
    return result;
}

bool EncryptionAlgorithm::GetErrorText(WChar* buffer, std::size_t capacity) {
    static const WChar text[] = u"Encryption Error";
    const std::size_t n = TextLength(text);
    if (!buffer || capacity < n + 1) return false;
    CopyText(buffer, capacity, text, n);
    return true;
}

bool EncryptionAlgorithm::SetKey(const ByteArray& key) {
    if (key.GetSize() < m_minKeyLength || key.GetSize() > m_maxKeyLength) return false;
    m_key.Assign(key);
    ReKey();
    return true;
}

void RC4Encryption::SetDefaultKey(const ByteArray& key) {
    if (key.GetSize() < MinKeyLength || key.GetSize() > MaxKeyLength) return;
    std::lock_guard<std::mutex> guard(DefaultKey().lock);
    DefaultKey().key.Assign(key);
}

ByteArray RC4Encryption::GetDefaultKey() {
    std::lock_guard<std::mutex> guard(DefaultKey().lock);
    return DefaultKey().key;
}

RC4Encryption::RC4Encryption() : EncryptionAlgorithm(MinKeyLength, MaxKeyLength), m_i(0), m_j(0) {
    std::memset(m_scheduled, 0, sizeof(m_scheduled));
    std::memset(m_state, 0, sizeof(m_state));
    SetKey(GetDefaultKey());
}

void RC4Encryption::ReKey() {
    ScopedLock guard(m_lock);
    for (uint32 i = 0; i < 256; ++i) m_scheduled[i] = static_cast<uint8>(i);
    const uint32 n = m_key.GetSize();
    if (n) {
        uint8 j = 0;
        for (uint32 i = 0; i < 256; ++i) {
            j = static_cast<uint8>(j + m_scheduled[i] + m_key.GetData()[i % n]);
            const uint8 t = m_scheduled[i];
            m_scheduled[i] = m_scheduled[j];
            m_scheduled[j] = t;
        }
    }
    m_i = m_j = 0;
}

void RC4Encryption::Apply(uint8* bytes, uint32 length) {
    ScopedLock guard(m_lock);
    if (m_key.GetSize() == 0) return;
    std::memcpy(m_state, m_scheduled, sizeof(m_state));
    m_i = m_j = 0;
    for (uint32 k = 0; k < length; ++k) {
        m_i = static_cast<uint8>(m_i + 1);
        m_j = static_cast<uint8>(m_j + m_state[m_i]);
        const uint8 t = m_state[m_i];
        m_state[m_i] = m_state[m_j];
        m_state[m_j] = t;
        bytes[k] ^= m_state[static_cast<uint8>(m_state[m_i] + m_state[m_j])];
    }
}

int32 RC4Encryption::Encrypt(const Buffer& input, Buffer& output) {
    if (&input != &output && !output.Assign(input)) return -1;
    Apply(output.GetData(), output.GetSize());
    return 0;
}

}  // namespace Replication
