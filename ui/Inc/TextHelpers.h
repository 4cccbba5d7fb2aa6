#pragma once
// Conversions between the library's 8-bit strings and its 16-bit texts, and
// the splitting of file paths.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarsk {

// The character when below 256, otherwise 127.
char NarrowChar(char16_t c);
std::string NarrowText(std::u16string_view text);
// Latin-1: every byte keeps its value (0xE9 is U+00E9).
char16_t WidenChar(char c);
std::u16string WidenText(std::string_view text);
// The capital of a Latin-1 letter that has one in Latin-1; every other character stays.
char16_t UpperLatin1(char16_t c);

// The text after the prefix when it begins with it (no case); nothing otherwise.
std::optional<std::string> StripPrefix(std::string_view prefix, std::string_view text);
// After the last "/" or "\"; the whole path without one, or when it is the first character.
std::string FileNamePart(std::string_view path);
// Before the last "/" or "\"; empty without one, or when it is the first character.
std::string DirectoryPart(std::string_view path);
// Each clamped to 0..1, scaled to 255 and rounded.
std::array<uint8_t, 4> ColourToBytes(const float colour[4]);

} // namespace tarsk
