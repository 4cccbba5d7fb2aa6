// Counted-block text of the layer.
#include "replication/Core/String.h"

#include "replication/Core/MemoryManager.h"
#include "replication/Core/TextFormat.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace Replication {

namespace {

constexpr std::size_t kMaxCount = 0x7FFFFFF0u;

// A counted block: 32-bit count, then the characters. Allocation failure
// inside a string operation leaves no way to go on correctly: abort.
template <typename Char>
Char* AllocateCounted(std::size_t count) {
    if (count == 0 || count > kMaxCount) std::abort();
    void* block = MemoryManager::Allocate(4 + sizeof(Char) * count);
    if (!block) std::abort();
    *static_cast<uint32*>(block) = static_cast<uint32>(count);
    return reinterpret_cast<Char*>(static_cast<unsigned char*>(block) + 4);
}

template <typename Char>
void FreeCounted(Char* text) {
    if (text) MemoryManager::Free(reinterpret_cast<unsigned char*>(text) - 4);
}

const WChar kEmpty[1] = {0};

}  // namespace

String::String() : m_text(AllocateCounted<WChar>(1)) { m_text[0] = 0; }
String::String(const char* narrow) : m_text(nullptr) { if (narrow) AssignNarrow(narrow, NarrowLength(narrow)); }
String::String(const String& other) : m_text(nullptr) { Assign(other.m_text); }

void String::Drop() {
    FreeCounted(m_text);
    m_text = nullptr;
}

void String::Assign(const WChar* wide) {
    if (!wide) { m_text = nullptr; return; }
    const std::size_t len = TextLength(wide);
    m_text = AllocateCounted<WChar>(len + 1);
    std::memcpy(m_text, wide, sizeof(WChar) * (len + 1));
}

void String::AssignNarrow(const char* narrow, std::size_t len) {
    m_text = AllocateCounted<WChar>(len + 1);
    for (std::size_t i = 0; i < len; ++i) m_text[i] = WideChar(narrow[i]);
    m_text[len] = 0;
}

String String::FromNarrow(const char* narrow, std::size_t count) {
    String result(static_cast<const WChar*>(nullptr));
    if (!narrow) return result;
    const void* end = std::memchr(narrow, 0, count);
    result.AssignNarrow(narrow, end ? static_cast<std::size_t>(static_cast<const char*>(end) - narrow) : count);
    return result;
}

String& String::operator=(const char* narrow) {
    Drop();
    if (narrow) AssignNarrow(narrow, NarrowLength(narrow));
    return *this;
}

String& String::operator=(const WChar* wide) {
    if (wide == m_text) return *this;
    // The argument may point into our own block.
    String copy(wide);
    Drop();
    m_text = copy.m_text;
    copy.m_text = nullptr;
    return *this;
}

String& String::operator=(const String& other) {
    if (other.m_text == m_text) return *this;
    return *this = other.m_text;
}


bool String::operator==(const String& other) const {
    if (m_text == other.m_text) return true;
    return CompareText(m_text, other.m_text) == 0;
}

bool String::operator<(const String& other) const {
    if (m_text == other.m_text) return false;
    return CompareText(m_text, other.m_text) < 0;
}

String String::operator+(const WChar* other) const {
    if (!m_text) return String(other);
    if (!other || !*other) return *this;
    const std::size_t a = GetLength(), b = TextLength(other);
    String work;
    work.Reserve(a + b + 1);
    std::memcpy(work.m_text, m_text, sizeof(WChar) * a);
    std::memcpy(work.m_text + a, other, sizeof(WChar) * b);
    work.m_text[a + b] = 0;
    return String(work.m_text);
}

const WChar* String::Text() const { return m_text ? m_text : kEmpty; }
std::size_t String::GetLength() const { return TextLength(m_text); }
uint32 String::GetCount() const {
    return m_text ? *reinterpret_cast<const uint32*>(reinterpret_cast<const unsigned char*>(m_text) - 4) : 0;
}

void String::Reserve(std::size_t n) {
    Drop();
    m_text = AllocateCounted<WChar>(n ? n : 1);
    m_text[0] = 0;
}

String String::Left(std::size_t n) const {
    const std::size_t len = GetLength();
    if (n > len) n = len;
    String result;
    result.Reserve(n + 1);
    if (n) std::memcpy(result.m_text, Text(), sizeof(WChar) * n);
    result.m_text[n] = 0;
    return String(result.m_text);
}

void String::Format(const WChar* format, ...) {
    WChar* work = AllocateWide(FormatCapacity);
    va_list args;
    va_start(args, format);
    FormatTextV(work, FormatCapacity, format, args);
    va_end(args);
    *this = static_cast<const WChar*>(work);
    FreeWide(work);
}

char* String::ToNarrow() const {
    if (!m_text) return nullptr;
    const std::size_t len = GetLength();
    char* out = AllocateCounted<char>(len + 1);
    for (std::size_t i = 0; i < len; ++i) out[i] = NarrowChar(m_text[i]);
    out[len] = 0;
    return out;
}

void String::FreeNarrow(char* narrow) { FreeCounted(narrow); }
WChar* String::AllocateWide(std::size_t n) { return AllocateCounted<WChar>(n ? n : 1); }
void String::FreeWide(WChar* wide) { FreeCounted(wide); }

}  // namespace Replication
