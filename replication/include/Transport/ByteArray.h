// The layer's counted byte string for keys, signatures and identifiers, with
// a lower-case hexadecimal text form.
#pragma once

#include "replication/Core/RefCountedObject.h"
#include "replication/Core/String.h"

#include <vector>

namespace Replication {

class ByteArray : public RefCountedObject {
public:
    ByteArray() = default;
    ByteArray(const void* data, uint32 length);
    ByteArray(const ByteArray& other);
    // From the text form; an odd last character is ignored.
    explicit ByteArray(const String& text);
    ByteArray& operator=(const ByteArray& other) { Assign(other); return *this; }

    // length bytes from the layer's generator: repeatable, so never key
    // material (see SecureRandom).
    static ByteArray Random(uint32 length);
    // length bytes from the kernel, for keys and anything that protects.
    static bool SecureRandom(uint32 length, ByteArray& out);

    uint32 GetSize() const { return static_cast<uint32>(m_bytes.size()); }
    uint8* GetData() { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    const uint8* GetData() const { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    uint8* Resize(uint32 n);
    void Assign(const ByteArray& other);
    String ToString() const;

    bool operator==(const ByteArray& other) const { return m_bytes == other.m_bytes; }
    bool operator!=(const ByteArray& other) const { return !(*this == other); }

private:
    std::vector<uint8, LayerAllocator<uint8>> m_bytes;
};

}  // namespace Replication
