#pragma once
// Writes ".mft" fonts and TGA pages for the tests, from the file layout alone.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tarsk::test {

struct FontFile {
	int16_t version = 141;
	uint16_t marker = 0xAB00;
	std::string name = "Title";
	uint8_t height = 12;
	uint8_t margins[4] = {1, 2, 3, 4};
	// Advances of the glyphs, glyph i carrying advance[i].
	std::vector<uint8_t> advances = {5, 6, 7};
	// (character, glyph) pairs; characters with the same high byte share a page.
	std::vector<std::pair<char16_t, uint16_t>> map = {{u'A', 1}, {u'B', 2}};
	std::vector<std::pair<uint16_t, uint16_t>> pages = {{4, 2}};
	std::string format = "TGA";
	uint16_t glyphCountOverride = 0; // when not 0, stored in place of the real count
	// The u start of glyph i when given (its integer part names the glyph's page); 0 otherwise.
	std::vector<float> uStarts;

	std::string Bytes() const
	{
		std::string out = "Tarsk Font";
		out += '\0';
		U16(out, static_cast<uint16_t>(version));
		U16(out, marker);
		std::string padded = name;
		padded.resize(64, '\0');
		out += padded;
		out += static_cast<char>(height);
		if (version >= 140)
			out.append(reinterpret_cast<const char*>(margins), 4);
		U32(out, 0xDEADBEEFu);
		if (version != 110)
			U16(out, glyphCountOverride ? glyphCountOverride : static_cast<uint16_t>(advances.size()));
		for (std::size_t i = 0; i < advances.size(); ++i) {
			U16(out, static_cast<uint16_t>(i));
			out += static_cast<char>(8);
			out += static_cast<char>(10);
			out += static_cast<char>(0);
			out += static_cast<char>(-1);
			out += static_cast<char>(advances[i]);
			float u = i < uStarts.size() ? uStarts[i] : 0.0f;
			uint32_t bits = 0;
			std::memcpy(&bits, &u, 4);
			U32(out, bits);
			for (int f = 1; f < 4; ++f)
				U32(out, 0);
		}
		if (version >= 111) {
			for (int high = 0; high < 256; ++high) {
				std::vector<uint16_t> page(256, 0);
				bool present = false;
				for (auto [c, g] : map)
					if ((c >> 8) == high) {
						page[c & 0xFF] = g;
						present = true;
					}
				out += static_cast<char>(present ? 1 : 0);
				if (present)
					for (uint16_t g : page)
						U16(out, g);
			}
		}
		U32(out, 0x3F800000u);
		U32(out, 0x40000000u);
		if (version != 110)
			out += static_cast<char>(pages.size());
		for (auto [w, h] : pages) {
			U16(out, w);
			U16(out, h);
		}
		if (version >= 130) {
			std::string f = format;
			f.resize(10, '\0');
			out += f;
		} else {
			for (auto [w, h] : pages)
				for (int i = 0; i < w * h; ++i)
					out += static_cast<char>(i);
		}
		return out;
	}

	static void U16(std::string& out, uint16_t v)
	{
		out += static_cast<char>(v & 0xFF);
		out += static_cast<char>(v >> 8);
	}
	static void U32(std::string& out, uint32_t v)
	{
		for (int i = 0; i < 4; ++i)
			out += static_cast<char>((v >> (8 * i)) & 0xFF);
	}
};

// An uncompressed TGA page; pixel i has alpha i (depth 8) or bytes 1, 2, 3, i (depth 32).
inline std::string TgaPage(uint16_t width, uint16_t height, uint8_t depth, uint8_t type = 3, uint8_t mapType = 0)
{
	std::string out;
	out += '\0';
	out += static_cast<char>(mapType);
	out += static_cast<char>(type);
	FontFile::U16(out, 0);
	FontFile::U16(out, 0);
	out += '\0';
	FontFile::U16(out, 0);
	FontFile::U16(out, 0);
	FontFile::U16(out, width);
	FontFile::U16(out, height);
	out += static_cast<char>(depth);
	out += '\0';
	for (int i = 0; i < width * height; ++i) {
		if (depth == 32) {
			out += '\1';
			out += '\2';
			out += '\3';
		}
		if (depth == 24) {
			out += '\1';
			out += '\2';
		}
		out += static_cast<char>(i);
	}
	return out;
}

} // namespace tarsk::test
