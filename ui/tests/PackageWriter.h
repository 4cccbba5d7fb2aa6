/*
 * Builds a byte string through chained calls: each writing method returns the writer itself, so
 * the order of the calls is the order of the bytes. Wider integers are split by shifts down to U8,
 * low byte first, so the layout doesn't depend on the host: U16(0x1234) appends 34 12.
 */
#pragma once
// Writes binary UI packages for the tests, field by field from the file layout.
#include <cstdint>
#include <cstring>
#include <string>

namespace tarsk::test {

class PackageWriter {
public:
	PackageWriter& Header(uint32_t marker = 0xAB123456u, uint32_t version = 9)
	{
		// The explicit length keeps the literal's terminating zero out of the bytes.
		bytes.append("TARSK", 5);
		U32(marker).U32(version).U8(0x5A);
		return *this;
	}
	PackageWriter& U8(uint8_t v) { bytes += static_cast<char>(v); return *this; }
	PackageWriter& I8(int8_t v) { return U8(static_cast<uint8_t>(v)); }
	PackageWriter& U16(uint16_t v) { return U8(static_cast<uint8_t>(v)).U8(static_cast<uint8_t>(v >> 8)); }
	PackageWriter& I16(int16_t v) { return U16(static_cast<uint16_t>(v)); }
	PackageWriter& U32(uint32_t v) { return U16(static_cast<uint16_t>(v)).U16(static_cast<uint16_t>(v >> 16)); }
	PackageWriter& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
	PackageWriter& F32(float f)
	{
		uint32_t v;
		std::memcpy(&v, &f, 4);
		return U32(v);
	}
	PackageWriter& Str8(const std::string& s)
	{
		U32(static_cast<uint32_t>(s.size()));
		bytes += s;
		return *this;
	}
	PackageWriter& Str16(const std::u16string& s)
	{
		// The count is in 16-bit units, not bytes: a two-character string writes 2 and then four
		// bytes.
		U32(static_cast<uint32_t>(s.size()));
		for (char16_t c : s)
			U16(c);
		return *this;
	}
	// time mode, package name, and the area id when not 0
	PackageWriter& Link(int32_t mode, const std::string& package, uint32_t area)
	{
		I32(mode).Str8(package).U8(area ? 1 : 0);
		if (area)
			U32(area);
		return *this;
	}
	std::string bytes;
};

} // namespace tarsk::test
