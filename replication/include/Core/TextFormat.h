// Text helpers of the layer: printf-style formatting of 16-bit text, the
// 8-bit code page conversions (Latin-1 stands for the ANSI code page) and
// hexadecimal byte text.
#pragma once

#include "replication/Core/Types.h"

#include <cstdarg>

namespace Replication {

// Characters the 8-bit code page cannot hold become this.
constexpr char kDefaultNarrowChar = '?';

// 0 for null. Inline: a message measures each text it sends, and the
// layer's texts are short enough that the call costs as much as the count.
inline std::size_t TextLength(const WChar* text) {
    std::size_t n = 0;
    if (text) while (text[n]) ++n;
    return n;
}
std::size_t NarrowLength(const char* text);  // 0 for null
int CompareText(const WChar* a, const WChar* b);   // by code unit; null as ""

// Formats into out (capacity characters including the terminator); the
// result is always terminated and silently cut. %s takes a 16-bit text,
// %S an 8-bit text, %c a character; numbers follow the C library.
// Returns the number of characters written.
std::size_t FormatTextV(WChar* out, std::size_t capacity, const WChar* format, va_list args);
std::size_t FormatText(WChar* out, std::size_t capacity, const WChar* format, ...);
// Appends to the text already in out, within the same capacity.
std::size_t AppendTextV(WChar* out, std::size_t capacity, const WChar* format, va_list args);
std::size_t AppendText(WChar* out, std::size_t capacity, const WChar* format, ...);

// Copies at most count characters (stopping at the terminator) and
// terminates within capacity.
void CopyText(WChar* out, std::size_t capacity, const WChar* text, std::size_t count = static_cast<std::size_t>(-1));

// Code page conversions: the terminator is included when it fits, and the
// output is always terminated when capacity > 0. Return false when nothing
// could be written.
bool ToWide(const char* narrow, WChar* out, std::size_t capacity);
bool ToNarrow(const WChar* wide, char* out, std::size_t capacity);
inline char NarrowChar(WChar c) { return c < 256 ? static_cast<char>(c) : kDefaultNarrowChar; }
inline WChar WideChar(char c) { return static_cast<WChar>(static_cast<unsigned char>(c)); }

// Two upper-case hexadecimal digits per byte, then a terminator. False when
// capacity is below 2 x length + 1.
bool BytesToHex(const uint8* bytes, std::size_t length, WChar* out, std::size_t capacity);
// length / 2 bytes from pairs of upper-case digits; false when the text has
// a character that is not such a digit or capacity is too small.
bool HexToBytes(const WChar* text, uint8* out, std::size_t capacity);

}  // namespace Replication
