#include "replication/Transport/ByteArray.h"

#include "replication/Core/Platform.h"
#include "replication/Core/TextFormat.h"

namespace Replication {

namespace {
// Digits give their value and "a".."f" 10..15. Upper-case digits are read as
// their lower-case forms (the plain c - 87 rule would push them out of the
// nibble); any other character keeps that rule, cut to a nibble, so a bad
// text gives wrong bytes but never spills into the neighbouring nibble.
uint8 Nibble(WChar c) {
    if (c >= u'0' && c <= u'9') return static_cast<uint8>(c - u'0');
    if (c >= u'A' && c <= u'F') c = static_cast<WChar>(c + (u'a' - u'A'));
    return static_cast<uint8>((static_cast<uint32>(c) - 87u) & 0x0Fu);
}
}  // namespace

ByteArray::ByteArray(const void* data, uint32 length) {
    const uint8* bytes = static_cast<const uint8*>(data);
    if (bytes && length) m_bytes.assign(bytes, bytes + length);
}

ByteArray::ByteArray(const ByteArray& other) : RefCountedObject(), m_bytes(other.m_bytes) {}

ByteArray::ByteArray(const String& text) {
    const WChar* t = text.Text();
    const std::size_t n = TextLength(t) / 2;
    m_bytes.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        m_bytes[i] = static_cast<uint8>(Nibble(t[2 * i]) << 4 | Nibble(t[2 * i + 1]));
}

ByteArray ByteArray::Random(uint32 length) {
    ByteArray out;
    out.m_bytes.resize(length);
    for (uint32 i = 0; i < length; ++i) out.m_bytes[i] = static_cast<uint8>(Platform::Random(256));
    return out;
}

bool ByteArray::SecureRandom(uint32 length, ByteArray& out) {
    ByteArray fresh;
    fresh.m_bytes.resize(length);
    if (length && !Platform::FillSecureRandom(fresh.m_bytes.data(), length)) return false;
    out.Assign(fresh);
    return true;
}

uint8* ByteArray::Resize(uint32 n) {
    m_bytes.resize(n, 0);
    return GetData();
}

void ByteArray::Assign(const ByteArray& other) {
    if (&other != this) m_bytes = other.m_bytes;
}

String ByteArray::ToString() const {
    static const char digits[] = "0123456789abcdef";
    String out;
    out.Reserve(m_bytes.size() * 2 + 1);
    WChar* text = out.GetWritableBuffer();
    for (std::size_t i = 0; i < m_bytes.size(); ++i) {
        text[2 * i] = static_cast<WChar>(digits[m_bytes[i] >> 4]);
        text[2 * i + 1] = static_cast<WChar>(digits[m_bytes[i] & 0x0F]);
    }
    text[m_bytes.size() * 2] = 0;
    return out;
}

}  // namespace Replication
