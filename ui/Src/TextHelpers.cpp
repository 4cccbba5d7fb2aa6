/*
 * Converts text between 8-bit and 16-bit characters, one for one, and holds small helpers for
 * prefixes, paths and colours. The functions keep no state and return new values.
 */
#include "ui/TextHelpers.h"

#include "ui/Names.h"

namespace tarsk {
namespace {
// Gives 0 both for no separator and for one at the very start; in either case the callers take the
// whole path as the file name and an empty directory.
std::size_t LastSeparator(std::string_view path)
{
	const std::size_t at = path.find_last_of("/\\");
	return at == std::string_view::npos ? 0 : at;
}
} // namespace

char NarrowChar(char16_t c) { return static_cast<char>(c < 256 ? c : 127); }

std::string NarrowText(std::u16string_view text)
{
	std::string out;
	out.reserve(text.size());
	for (char16_t c : text)
		out += NarrowChar(c);
	return out;
}

// Without the unsigned step, 0xE9 would widen to 0xFFE9 where char is signed, not to 0x00E9.
char16_t WidenChar(char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); }

std::u16string WidenText(std::string_view text)
{
	std::u16string out;
	out.reserve(text.size());
	for (char c : text)
		out += WidenChar(c);
	return out;
}

char16_t UpperLatin1(char16_t c)
{
	// The sharp s and the y with diaeresis have no capital in Latin-1; 0xF7 is the division sign.
	if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
		return static_cast<char16_t>(c - 0x20);
	return c;
}

std::optional<std::string> StripPrefix(std::string_view prefix, std::string_view text)
{
	if (text.size() < prefix.size() || !EqualsNoCase(prefix, text.substr(0, prefix.size())))
		return std::nullopt;
	return std::string(text.substr(prefix.size()));
}

std::string FileNamePart(std::string_view path)
{
	const std::size_t at = LastSeparator(path);
	return std::string(at == 0 ? path : path.substr(at + 1));
}

std::string DirectoryPart(std::string_view path)
{
	const std::size_t at = LastSeparator(path);
	return std::string(at == 0 ? std::string_view() : path.substr(0, at));
}

std::array<uint8_t, 4> ColourToBytes(const float colour[4])
{
	std::array<uint8_t, 4> bytes{};
	for (int i = 0; i < 4; ++i) {
		float v = colour[i];
		// The negated test also catches NaN, which becomes 0.
		if (!(v >= 0.0f))
			v = 0.0f;
		if (v > 1.0f)
			v = 1.0f;
		// The added half rounds to the nearest value: 0.5 gives 127.5 + 0.5 = 128.
		bytes[static_cast<std::size_t>(i)] = static_cast<uint8_t>(v * 255.0f + 0.5f);
	}
	return bytes;
}

} // namespace tarsk
