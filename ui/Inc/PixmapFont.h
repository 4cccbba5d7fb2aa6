#pragma once
// The library's bitmap font: glyph metrics, a two-level character map and
// 8-bit alpha pages, read from a ".mft" file and its TGA pages.
#include "ui/Font.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarsk {

class BinaryInputStream;

struct Glyph {
	uint16_t code = 0;
	uint8_t width = 0;
	uint8_t height = 0;
	int8_t xOffset = 0;
	int8_t yOffset = 0;
	uint8_t advance = 0;
	float leftU = 0.0f;
	float topV = 0.0f;
	float rightU = 0.0f;
	float bottomV = 0.0f;
};

// Characters to glyph indices, one page of 256 per high byte.
class CharMap {
public:
	uint16_t Lookup(char16_t character) const;
	void Set(char16_t character, uint16_t glyph, bool alsoDefault);
	void SetPage(uint8_t high, const std::array<uint16_t, 256>& page);
	bool HasPage(uint8_t high) const { return pages_[high] != nullptr; }

private:
	std::array<std::unique_ptr<std::array<uint16_t, 256>>, 256> pages_;
	uint16_t default_ = 0;
};

class PixmapFont : public Font {
public:
	static constexpr int kMaxPageSide = 1024;
	static constexpr int16_t kFirstVersion = 110;
	static constexpr int16_t kLastVersion = 141;

	void Accept(Visitor& visitor) override;
	bool Load(const std::string& folder, const std::string& name, Package* package) override;
	int CharAdvance(char16_t character) const override;
	bool IsScalable() const override { return true; }
	// Reads "<folder><name> <page>.tga" for every page.
	virtual bool LoadGlyphPages(const std::string& folder);

	const std::vector<Glyph>& GetGlyphs() const { return glyphs_; }
	uint16_t GetGlyphIndex(char16_t character) const { return charMap_.Lookup(character); }
	int32_t GetPageFormat() const { return pageFormat_; }
	uint8_t GetPageCount() const { return static_cast<uint8_t>(pageWidths_.size()); }
	uint16_t GetPageWidth(int page) const { return pageWidths_.at(static_cast<std::size_t>(page)); }
	uint16_t GetPageHeight(int page) const { return pageHeights_.at(static_cast<std::size_t>(page)); }
	// The pages' alpha pixels, held from reading until the host has made its pages.
	const std::vector<std::vector<uint8_t>>& GetPagePixels() const { return pagePixels_; }
	int16_t GetVersion() const { return version_; }

private:
	bool Read(BinaryInputStream& stream);
	bool ReadPage(const std::string& path, int page);

	int16_t version_ = 0;
	std::vector<Glyph> glyphs_;
	CharMap charMap_;
	float extra_[2] = {0.0f, 0.0f};
	int32_t pageFormat_ = 1;
	std::vector<uint16_t> pageWidths_;
	std::vector<uint16_t> pageHeights_;
	std::vector<std::vector<uint8_t>> pagePixels_;
};

} // namespace tarsk
