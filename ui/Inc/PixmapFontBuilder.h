#pragma once
// Makes a bitmap font the library reads (a ".mft" file of the newest version
// and its 8-bit TGA glyph pages) from the project's own small glyph set, so
// the game's menus have text without outside font data.
#include <cstdint>
#include <string>
#include <vector>

namespace tarsk {

struct BuiltFont {
	std::string fontFile;
	// Page i goes to "<font name> <i>.tga" beside the font file.
	std::vector<std::string> pageFiles;
};

// The glyph set (capitals, digits and a few signs; small letters show as
// capitals) drawn in cells of 5 x 7 dots, each dot scale x scale pixels, on
// one page. The font's height is 7 dots plus a line gap.
BuiltFont BuildPixmapFont(const std::string& name, int scale);

// An uncompressed 32-bit TGA of one colour with a border of another, rows from the top.
std::string BuildFramedTga(int width, int height, uint32_t fill, uint32_t border);

} // namespace tarsk
