#include "ui/PixmapFontBuilder.h"

#include <cstring>
#include <utility>

namespace tarsk {

namespace {

// 5 x 7 dots per glyph, rows from the top; '#' is a dot.
struct GlyphArt {
	char16_t code;
	const char* rows[7];
};

const GlyphArt kGlyphs[] = {
    {u'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {u'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {u'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {u'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {u'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {u'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {u'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."}},
    {u'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {u'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {u'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {u'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {u'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {u'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {u'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {u'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {u'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {u'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {u'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {u'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {u'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {u'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {u'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {u'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {u'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {u'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {u'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {u'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {u'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {u'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {u'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {u'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {u'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {u'6', {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."}},
    {u'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {u'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {u'9', {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."}},
    {u'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {u',', {".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."}},
    {u':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
    {u'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {u'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {u'/', {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."}},
    {u'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {u'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {u'\'', {"..#..", "..#..", ".#...", ".....", ".....", ".....", "....."}},
};
constexpr int kCellDotsW = 5;
constexpr int kCellDotsH = 7;
constexpr int kVersion = 141;

void U8(std::string& out, uint8_t v) { out += static_cast<char>(v); }
void U16(std::string& out, uint16_t v)
{
	U8(out, static_cast<uint8_t>(v & 0xFF));
	U8(out, static_cast<uint8_t>(v >> 8));
}
void U32(std::string& out, uint32_t v)
{
	U16(out, static_cast<uint16_t>(v & 0xFFFF));
	U16(out, static_cast<uint16_t>(v >> 16));
}
void F32(std::string& out, float f)
{
	uint32_t bits = 0;
	std::memcpy(&bits, &f, 4);
	U32(out, bits);
}

std::string TgaHeader(int width, int height, uint8_t type, uint8_t depth)
{
	std::string out;
	U8(out, 0);
	U8(out, 0);
	U8(out, type);
	U16(out, 0);
	U16(out, 0);
	U8(out, 0);
	U16(out, 0);
	U16(out, 0);
	U16(out, static_cast<uint16_t>(width));
	U16(out, static_cast<uint16_t>(height));
	U8(out, depth);
	// Rows from the top.
	U8(out, depth == 32 ? 0x28 : 0x20);
	return out;
}

} // namespace

BuiltFont BuildPixmapFont(const std::string& name, int scale)
{
	if (scale < 1)
		scale = 1;
	const int cellW = (kCellDotsW + 1) * scale + 2;
	const int cellH = (kCellDotsH + 1) * scale + 2;
	constexpr int kColumns = 16;
	const int count = static_cast<int>(sizeof kGlyphs / sizeof kGlyphs[0]);
	const int rows = (count + kColumns - 1) / kColumns;
	const int pageW = kColumns * cellW;
	const int pageH = rows * cellH;
	std::vector<uint8_t> coverage(static_cast<std::size_t>(pageW * pageH), 0);

	// Glyph 0 is the blank shown for unmapped codes; glyph 1 the space.
	struct Record {
		char16_t code;
		uint8_t width, height;
		int8_t left, top;
		uint8_t advance;
		float u0, v0, u1, v1;
	};
	std::vector<Record> records;
	const uint8_t advance = static_cast<uint8_t>((kCellDotsW + 1) * scale);
	records.push_back({0, 0, 0, 0, 0, advance, 0, 0, 0, 0});
	records.push_back({u' ', 0, 0, 0, 0, advance, 0, 0, 0, 0});
	for (int i = 0; i < count; ++i) {
		const int cx = (i % kColumns) * cellW + 1, cy = (i / kColumns) * cellH + 1;
		for (int r = 0; r < kCellDotsH; ++r)
			for (int c = 0; c < kCellDotsW; ++c)
				if (kGlyphs[i].rows[r][c] == '#')
					for (int y = 0; y < scale; ++y)
						for (int x = 0; x < scale; ++x)
							coverage[static_cast<std::size_t>((cy + r * scale + y) * pageW + cx + c * scale + x)] = 255;
		const int w = kCellDotsW * scale, h = kCellDotsH * scale;
		records.push_back({kGlyphs[i].code, static_cast<uint8_t>(w), static_cast<uint8_t>(h), 0, static_cast<int8_t>(h),
		    advance, static_cast<float>(cx) / pageW, static_cast<float>(cy) / pageH, static_cast<float>(cx + w) / pageW,
		    static_cast<float>(cy + h) / pageH});
	}

	BuiltFont font;
	std::string& out = font.fontFile;
	out = "Tarsk Font";
	U8(out, 0);
	U16(out, kVersion);
	U16(out, 0xAB00);
	std::string padded = name.substr(0, 63);
	padded.resize(64, '\0');
	out += padded;
	U8(out, static_cast<uint8_t>((kCellDotsH + 2) * scale));
	for (int m = 0; m < 4; ++m)
		U8(out, 0);
	U32(out, 0);
	U16(out, static_cast<uint16_t>(records.size()));
	for (const Record& g : records) {
		U16(out, g.code);
		U8(out, g.width);
		U8(out, g.height);
		U8(out, static_cast<uint8_t>(g.left));
		U8(out, static_cast<uint8_t>(g.top));
		U8(out, g.advance);
		F32(out, g.u0);
		F32(out, g.v0);
		F32(out, g.u1);
		F32(out, g.v1);
	}
	// The character map: only the first block (codes 0..255) is present.
	std::vector<uint16_t> block(256, 0);
	for (std::size_t g = 1; g < records.size(); ++g) {
		block[records[g].code & 0xFF] = static_cast<uint16_t>(g);
		const char16_t c = records[g].code;
		if (c >= u'A' && c <= u'Z')
			block[c - u'A' + u'a'] = static_cast<uint16_t>(g);
	}
	for (int high = 0; high < 256; ++high) {
		U8(out, high == 0 ? 1 : 0);
		if (high == 0)
			for (uint16_t g : block)
				U16(out, g);
	}
	F32(out, 1.0f);
	F32(out, 2.0f);
	U8(out, 1);
	U16(out, static_cast<uint16_t>(pageW));
	U16(out, static_cast<uint16_t>(pageH));
	std::string format = "TGA";
	format.resize(10, '\0');
	out += format;

	std::string page = TgaHeader(pageW, pageH, 3, 8);
	page.append(reinterpret_cast<const char*>(coverage.data()), coverage.size());
	font.pageFiles.push_back(std::move(page));
	return font;
}

std::string BuildFramedTga(int width, int height, uint32_t fill, uint32_t border)
{
	std::string out = TgaHeader(width, height, 2, 32);
	for (int y = 0; y < height; ++y)
		for (int x = 0; x < width; ++x) {
			const uint32_t c = (x == 0 || y == 0 || x == width - 1 || y == height - 1) ? border : fill;
			// B, G, R, A of a 0xAARRGGBB word.
			U32(out, c);
		}
	return out;
}

} // namespace tarsk
