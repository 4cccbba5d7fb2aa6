#include "ui/PixmapFont.h"

#include "ui/Enumerations.h"
#include "ui/FileInputStream.h"
#include "ui/Stream.h"
#include "ui/Visitor.h"

#include <cstring>

namespace tarsk {
namespace {

constexpr std::size_t kGlyphRecordSize = 23;
constexpr std::size_t kCharMapPageSize = 512;

// A host file that closes itself whatever way the read ends.
class OpenFile {
public:
	explicit OpenFile(const std::string& path)
	{
		FileSystem* fs = GetFileSystem();
		file_.reset(fs ? fs->CreateFileAccess() : nullptr);
		if (file_ && !file_->Open(path.c_str()))
			file_.reset();
	}
	~OpenFile()
	{
		if (file_)
			file_->Close();
	}
	OpenFile(const OpenFile&) = delete;
	OpenFile& operator=(const OpenFile&) = delete;
	FileAccess* Get() const { return file_.get(); }

private:
	std::unique_ptr<FileAccess> file_;
};

bool ReadGlyph(BinaryInputStream& s, Glyph& g)
{
	return s.ReadU16(g.code) && s.ReadU8(g.width) && s.ReadU8(g.height) && s.ReadI8(g.xOffset) && s.ReadI8(g.yOffset) &&
	       s.ReadU8(g.advance) && s.ReadF32(g.leftU) && s.ReadF32(g.topV) && s.ReadF32(g.rightU) && s.ReadF32(g.bottomV);
}

} // namespace

uint16_t CharMap::Lookup(char16_t character) const
{
	const auto& page = pages_[static_cast<uint16_t>(character) >> 8];
	return page ? (*page)[static_cast<uint16_t>(character) & 0xFFu] : 0;
}

void CharMap::Set(char16_t character, uint16_t glyph, bool alsoDefault)
{
	if (alsoDefault)
		default_ = glyph;
	auto& page = pages_[static_cast<uint16_t>(character) >> 8];
	if (!page) {
		page = std::make_unique<std::array<uint16_t, 256>>();
		page->fill(default_);
	}
	(*page)[static_cast<uint16_t>(character) & 0xFFu] = glyph;
}

void CharMap::SetPage(uint8_t high, const std::array<uint16_t, 256>& page)
{
	pages_[high] = std::make_unique<std::array<uint16_t, 256>>(page);
}

void PixmapFont::Accept(Visitor& visitor) { visitor.VisitPixmapFont(this); }

int PixmapFont::CharAdvance(char16_t character) const
{
	const uint16_t glyph = charMap_.Lookup(character);
	return glyph < glyphs_.size() ? glyphs_[glyph].advance : 0;
}

bool PixmapFont::Load(const std::string& folder, const std::string& name, Package*)
{
	SetName(name);
	// A font still holding pages of an earlier read does not read again.
	if (!pagePixels_.empty())
		return false;
	{
		OpenFile file(folder + name + ".mft");
		if (!file.Get())
			return false;
		FileInputStream stream(file.Get());
		if (!Read(stream))
			return false;
	}
	if (version_ >= 130 && !LoadGlyphPages(folder))
		return false;
	if (!CreatePages())
		return false;
	pagePixels_.clear();
	return true;
}

bool PixmapFont::Read(BinaryInputStream& s)
{
	char magic[12] = {};
	if (!s.ReadBytes(magic, 11) || std::strcmp(magic, "Tarsk Font") != 0)
		return false;
	int16_t version = 0;
	uint16_t marker = 0;
	if (!s.ReadI16(version) || !s.ReadU16(marker))
		return false;
	if (marker != 0 ? (marker >> 8) != 0xABu : version > 140)
		return false;
	if (version < kFirstVersion || version > kLastVersion)
		return false;
	version_ = version;

	char name[65] = {};
	if (!s.ReadBytes(name, 64) || !s.ReadU8(height_))
		return false;
	SetName(name);
	if (version >= 140 && !s.ReadBytes(margins_, 4))
		return false;
	uint32_t unused = 0;
	if (!s.ReadU32(unused))
		return false;

	uint16_t glyphCount = 224;
	if (version > 110 && !s.ReadU16(glyphCount))
		return false;
	// The count is checked against the file before anything is allocated for it.
	if (s.Remaining() < static_cast<uint64_t>(glyphCount) * kGlyphRecordSize)
		return false;
	std::vector<Glyph> glyphs(glyphCount);
	for (Glyph& g : glyphs)
		if (!ReadGlyph(s, g))
			return false;

	CharMap map;
	if (version >= 111) {
		for (int high = 0; high < 256; ++high) {
			uint8_t present = 0;
			if (!s.ReadU8(present))
				return false;
			if (present == 0)
				continue;
			if (s.Remaining() < kCharMapPageSize)
				return false;
			std::array<uint16_t, 256> page{};
			for (uint16_t& entry : page)
				if (!s.ReadU16(entry))
					return false;
			map.SetPage(static_cast<uint8_t>(high), page);
		}
	} else {
		for (int c = 32; c < 256; ++c)
			map.Set(static_cast<char16_t>(c), static_cast<uint16_t>(c - 32), false);
	}

	float extra[2] = {};
	if (!s.ReadF32(extra[0]) || !s.ReadF32(extra[1]))
		return false;
	uint8_t pageCount = 1;
	if (version > 110 && !s.ReadU8(pageCount))
		return false;
	if (pageCount < 1)
		return false;
	std::vector<uint16_t> widths(pageCount), heights(pageCount);
	for (int p = 0; p < pageCount; ++p) {
		if (!s.ReadU16(widths[p]) || !s.ReadU16(heights[p]))
			return false;
		if (widths[p] > kMaxPageSide || heights[p] > kMaxPageSide)
			return false;
	}
	int32_t format = pageFormat_;
	std::vector<std::vector<uint8_t>> pixels(pageCount);
	if (version >= 130) {
		char formatName[11] = {};
		if (!s.ReadBytes(formatName, 10))
			return false;
		format = EnumValueFromName(Enumeration::TextureFormat, formatName);
		// The pages' pixels come with their TGA files, checked against them there.
	} else {
		for (int p = 0; p < pageCount; ++p) {
			const std::size_t size = static_cast<std::size_t>(widths[p]) * heights[p];
			if (s.Remaining() < size)
				return false;
			pixels[p].resize(size);
			if (!s.ReadBytes(pixels[p].data(), size))
				return false;
		}
	}
	// Only a whole, checked file changes the font.
	glyphs_ = std::move(glyphs);
	charMap_ = std::move(map);
	extra_[0] = extra[0];
	extra_[1] = extra[1];
	pageFormat_ = format;
	pageWidths_ = std::move(widths);
	pageHeights_ = std::move(heights);
	pagePixels_ = std::move(pixels);
	return true;
}

bool PixmapFont::LoadGlyphPages(const std::string& folder)
{
	if (pageFormat_ != 0 && pageFormat_ != 1)
		return false;
	for (int page = 0; page < GetPageCount(); ++page)
		if (!ReadPage(folder + GetName() + " " + std::to_string(page) + ".tga", page))
			return false;
	return true;
}

bool PixmapFont::ReadPage(const std::string& path, int page)
{
	OpenFile file(path);
	if (!file.Get())
		return false;
	FileInputStream s(file.Get());
	uint8_t idLength = 0, mapType = 0, imageType = 0, mapEntrySize = 0, depth = 0, descriptor = 0;
	uint16_t mapFirst = 0, mapLength = 0, xOrigin = 0, yOrigin = 0, width = 0, height = 0;
	if (!(s.ReadU8(idLength) && s.ReadU8(mapType) && s.ReadU8(imageType) && s.ReadU16(mapFirst) && s.ReadU16(mapLength) &&
	      s.ReadU8(mapEntrySize) && s.ReadU16(xOrigin) && s.ReadU16(yOrigin) && s.ReadU16(width) && s.ReadU16(height) &&
	      s.ReadU8(depth) && s.ReadU8(descriptor)))
		return false;
	if (idLength || mapType || mapFirst || mapLength || mapEntrySize || xOrigin || yOrigin)
		return false;
	if ((imageType != 2 && imageType != 3) || (depth != 8 && depth != 32))
		return false;
	if (width != GetPageWidth(page) || height != GetPageHeight(page))
		return false;
	std::vector<uint8_t>& alpha = pagePixels_[static_cast<std::size_t>(page)];
	const std::size_t pixels = static_cast<std::size_t>(width) * height;
	const std::size_t bytesPerPixel = depth / 8;
	if (s.Remaining() < pixels * bytesPerPixel)
		return false;
	alpha.resize(pixels);
	if (bytesPerPixel == 1)
		return s.ReadBytes(alpha.data(), pixels);
	uint8_t bgra[4];
	for (std::size_t i = 0; i < pixels; ++i) {
		if (!s.ReadBytes(bgra, 4))
			return false;
		alpha[i] = bgra[3];
	}
	return true;
}

} // namespace tarsk
