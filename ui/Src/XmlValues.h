#pragma once
// How the text form's element texts become numbers.
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace tarsk::xml {

// A C decimal integer: leading blanks and a sign, digits up to the first other
// character, 0 without digits; held to 32 bits rather than overflowing.
inline int32_t ParseInteger(const std::string& text)
{
	const long long value = std::strtoll(text.c_str(), nullptr, 10);
	if (value > std::numeric_limits<int32_t>::max())
		return std::numeric_limits<int32_t>::max();
	if (value < std::numeric_limits<int32_t>::min())
		return std::numeric_limits<int32_t>::min();
	return static_cast<int32_t>(value);
}

// An unsigned decimal as "%u" scans it: a leading minus wraps, as it does there.
inline bool ParseUnsigned(const std::string& text, uint32_t& out)
{
	const char* begin = text.c_str();
	char* end = nullptr;
	const unsigned long long value = std::strtoull(begin, &end, 10);
	if (end == begin)
		return false;
	out = static_cast<uint32_t>(value);
	return true;
}

// Up to `count` integers separated by blanks; the ones before a failed scan are kept.
template <typename T> int ParseIntegers(const std::string& text, T* out, int count)
{
	const char* at = text.c_str();
	for (int i = 0; i < count; ++i) {
		char* end = nullptr;
		const long long value = std::strtoll(at, &end, 10);
		if (end == at)
			return i;
		out[i] = static_cast<T>(value);
		at = end;
	}
	return count;
}

} // namespace tarsk::xml
