// The layer's 16-bit text: one pointer to a counted block from the layer's
// memory manager. A null String (no block) differs from the empty text.
#pragma once

#include "replication/Core/Types.h"

namespace Replication {

class String {
public:
    static constexpr std::size_t FormatCapacity = 4096;

    String();                          // ""
    String(const char* narrow);        // null gives a null String
    // null gives a null String
    String(const WChar* wide) : m_text(nullptr) { if (wide) Assign(wide); }
    String(const String& other);
    String(String&& other) noexcept : m_text(other.m_text) { other.m_text = nullptr; }
    ~String() { if (m_text) Drop(); }

    String& operator=(const char* narrow);
    String& operator=(const WChar* wide);
    String& operator=(const String& other);
    String& operator=(String&& other) noexcept {
        if (this != &other) {
            if (m_text) Drop();
            m_text = other.m_text;
            other.m_text = nullptr;
        }
        return *this;
    }

    bool operator==(const String& other) const;
    bool operator!=(const String& other) const { return !(*this == other); }
    bool operator<(const String& other) const;
    String operator+(const WChar* other) const;
    String operator+(const String& other) const { return *this + other.m_text; }

    bool IsNull() const { return m_text == nullptr; }
    const WChar* CStr() const { return m_text; }
    // Never null: "" for a null String.
    const WChar* Text() const;
    std::size_t GetLength() const;
    // Number of character slots in the block (0 for null).
    uint32 GetCount() const;

    // Discards the text and makes room for n characters; the text becomes "".
    void Reserve(std::size_t n);
    WChar* GetWritableBuffer() { return m_text; }
    String Left(std::size_t n) const;
    // printf-style (see FormatText); output is cut to 4095 characters.
    void Format(const WChar* format, ...);

    // Counted 8-bit copies in the code page; free with FreeNarrow.
    char* ToNarrow() const;
    static void FreeNarrow(char* narrow);
    // Raw counted blocks of n wide characters.
    static WChar* AllocateWide(std::size_t n);
    static void FreeWide(WChar* wide);
    // Builds from count 8-bit characters (stops at a NUL).
    static String FromNarrow(const char* narrow, std::size_t count);

private:
    void Assign(const WChar* wide);
    void AssignNarrow(const char* narrow, std::size_t length);
    void Drop();
    WChar* m_text;
};

}  // namespace Replication
