/*
 * Draws bitmap text as textured quads and picks one of up to three sizes of a face by screen
 * width. Load reads the larger sizes into fonts that this one owns, and CreatePages turns the
 * coverage of each page into an engine texture. Measuring and drawing both go through Chosen, so
 * text is laid out in the size it is drawn in. DrawOwn then works on the chosen font itself and
 * sends its glyphs to the quad sink one by one.
 */
#include "ui/Engine/PixmapFontVortan.h"

#include "ui/DrawContext.h"
#include "ui/Engine/PackageManagerVortan.h"
#include "ui/Engine/QuadBatch.h"
#include "ui/TextHelpers.h"

#include "core/Base/Archive.h"
#include "core/Base/Strings.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObject.h"
#include "core/Object/UnObjectTable.h"
#include "engine/Render/Texture.h"

#include <cmath>
#include <strings.h>

namespace tarsk {

namespace {

bool SameNoCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

} // namespace

PixmapFontVortan::~PixmapFontVortan()
{
	delete medium_;
	delete large_;
	// The page textures are the engine's to collect.
	pageTextures_.clear();
}

// The larger names are not listed as faces themselves, so loading a variant asks for no further
// variants and the recursion in Load ends after one step.
std::pair<std::string, std::string> PixmapFontVortan::VariantNames(const std::string& name)
{
	if (SameNoCase(name, "Halden Regular 20"))
		return {"Halden Regular 32", "Halden Regular 48"};
	if (SameNoCase(name, "Monoline Regular 13"))
		return {"Monoline Regular 26", "Monoline Regular 36"};
	return {};
}

bool PixmapFontVortan::Load(const std::string& folder, const std::string& name, Package* package)
{
	const auto [mediumName, largeName] = VariantNames(name);
	// A variant that fails to load leaves its slot null and does not fail the whole font, since
	// ForWidth falls back to a smaller size. A slot that is already filled is kept.
	auto loadVariant = [&](PixmapFontVortan*& slot, const std::string& variantName) {
		if (variantName.empty() || slot)
			return;
		slot = new PixmapFontVortan;
		if (slot && !slot->Load(folder, variantName, package)) {
			delete slot;
			slot = nullptr;
		}
	};
	loadVariant(medium_, mediumName);
	loadVariant(large_, largeName);
	return PixmapFont::Load(folder, name, package);
}

namespace {

// Engine texture levels are whole powers of two on each side.
int LevelSide(int side)
{
	// A side of 100 gives 128, 64 stays 64, and anything below 2 gives 1.
	int level = 1;
	while (level < side)
		level <<= 1;
	return level;
}

} // namespace

bool PixmapFontVortan::CreatePages()
{
	const auto& pixels = GetPagePixels();
	const int pages = GetPageCount();
	// Every page gets an entry from the start, so a texture that cannot be made leaves a null in
	// its place and the later pages keep their numbers.
	pageTextures_.assign(static_cast<std::size_t>(pages), nullptr);
	pageUvScales_.assign(static_cast<std::size_t>(pages), {1.0f, 1.0f});
	for (int i = 0; i < pages && static_cast<std::size_t>(i) < pixels.size(); ++i) {
		const FString name = FString::Printf(TEXT("%s -%i-"), WidenText(GetName()).c_str(), i);
		auto* texture = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage, FName(*name)));
		if (!texture)
			continue;
		// A page whose sides are not powers of two lies in the top left corner
		// of the next larger level, rows at the level's own stride: laid out at
		// the page's width, every row after the first would be read sheared.
		const int pageW = GetPageWidth(i), pageH = GetPageHeight(i);
		const int levelW = LevelSide(pageW), levelH = LevelSide(pageH);
		texture->Format = TEXFMT_RGBA8;
		texture->Init(levelW, levelH);
		texture->PostLoad();
		texture->TextureFlags |= TF_AlphaBlended;
		if (texture->Mips.Num() > 0) {
			TArray<BYTE>& bytes = texture->Mips(0).Data.Bytes;
			const std::vector<uint8_t>& coverage = pixels[static_cast<std::size_t>(i)];
			const std::size_t texels = static_cast<std::size_t>(bytes.Num()) / 4;
			for (std::size_t j = 0; j < texels; ++j) {
				// For a page of 100 by 50 in a level of 128 by 64, texel 130 is x 2, y 1 and reads
				// coverage 102. Texel 110 has x 110, outside the page, and becomes transparent.
				const std::size_t x = j % static_cast<std::size_t>(levelW), y = j / static_cast<std::size_t>(levelW);
				const std::size_t source = y * static_cast<std::size_t>(pageW) + x;
				const bool inPage = x < static_cast<std::size_t>(pageW) && y < static_cast<std::size_t>(pageH) && source < coverage.size();
				// Every texel is white, padding included, and only alpha carries the glyph. The
				// text colour then comes from the quad, and filtering at a glyph's edge mixes in
				// no other colour.
				bytes(static_cast<INT>(4 * j)) = 255;
				bytes(static_cast<INT>(4 * j + 1)) = 255;
				bytes(static_cast<INT>(4 * j + 2)) = 255;
				bytes(static_cast<INT>(4 * j + 3)) = inPage ? coverage[source] : 0;
			}
		}
		// The part of the level that the page covers: 100 of 128 gives 0.78125. DrawOwn multiplies
		// glyph coordinates by it.
		pageUvScales_[static_cast<std::size_t>(i)] = {static_cast<float>(pageW) / static_cast<float>(levelW),
		    static_cast<float>(pageH) / static_cast<float>(levelH)};
		pageTextures_[static_cast<std::size_t>(i)] = texture;
	}
	return true;
}

UTexture* PixmapFontVortan::GetPageTexture(int page) const
{
	return page >= 0 && static_cast<std::size_t>(page) < pageTextures_.size() ? pageTextures_[static_cast<std::size_t>(page)] : nullptr;
}

// Tested from the largest down, so a wide screen without a large variant still gets the medium
// one, and without either this font serves.
const PixmapFontVortan& PixmapFontVortan::ForWidth(int width) const
{
	if (width >= kLargeWidth && large_)
		return *large_;
	if (width >= kMediumWidth && medium_)
		return *medium_;
	return *this;
}

const PixmapFontVortan& PixmapFontVortan::Chosen() const { return ForWidth(EngineScreenWidth()); }

int PixmapFontVortan::CharAdvance(char16_t character) const
{
	const PixmapFontVortan& font = Chosen();
	// When this font is the chosen one, the base class has to answer: calling CharAdvance on it
	// again would never end. StringWidth and Height make the same distinction.
	return &font == this ? PixmapFont::CharAdvance(character) : font.CharAdvance(character);
}

int PixmapFontVortan::StringWidth(std::u16string_view text) const
{
	const PixmapFontVortan& font = Chosen();
	if (&font != this)
		return font.StringWidth(text);
	int width = 0;
	for (char16_t c : text) {
		// Measuring ends at the first control character, such as a line break.
		if (c < 32)
			break;
		width += PixmapFont::CharAdvance(c);
	}
	return width;
}

int PixmapFontVortan::Height() const
{
	const PixmapFontVortan& font = Chosen();
	return &font == this ? GetHeightByte() : font.Height();
}

float PixmapFontVortan::DrawText(const char16_t* codes, int count, float x, float y, const TextParams& params, float spaceExtra) const
{
	return Chosen().DrawOwn(codes, count, x, y, params, spaceExtra);
}

float PixmapFontVortan::DrawOwn(const char16_t* codes, int count, float x, float y, const TextParams& params, float spaceExtra) const
{
	PackageManagerVortan* manager = GetPackageManagerVortan();
	UViewport* viewport = manager ? manager->GetViewport() : nullptr;
	// Text always lies over the images drawn before it.
	FlushQuadBatch(viewport);
	const DrawContext* context = GetDrawContext();
	const float W = context ? context->GetReferenceWidth() : 640.0f;
	const float H = context ? context->GetReferenceHeight() : 480.0f;
	// Factors from reference units to a range two units wide, from -1 to 1: with a width of 640,
	// sx is 0.003125. A size of zero or less is replaced so that the division holds.
	const float sx = 2.0f / (W > 0.0f ? W : 640.0f), sy = 2.0f / (H > 0.0f ? H : 480.0f);
	// Fully transparent text is not laid out either: the pen position comes back unchanged.
	if ((params.colour >> 24) == 0 || !codes || count <= 0)
		return x;
	QuadSink* sink = GetQuadSink(viewport);
	const float scale = params.scale;
	GuiMaterial material;
	material.transform[0] = sx;
	// Italic is a shear made by the material's transform; the quads themselves stay upright.
	material.transform[1] = params.italic ? scale * 0.25f * sx : 0.0f;
	material.transform[2] = 0.0f;
	material.transform[3] = sy;
	material.blend = GUI_BLEND_NORMAL;
	V2_quad quads[2];
	const auto& glyphs = GetGlyphs();
	float penX = x;
	for (int i = 0; i < count; ++i) {
		const char16_t code = codes[i];
		const uint16_t index = GetGlyphIndex(code);
		// A code without a glyph is skipped whole and does not move the pen.
		if (index >= glyphs.size())
			continue;
		const Glyph& g = glyphs[index];
		// The whole part of leftU is the page number and the rest the position on it: 2.25 means
		// page 2 at 0.25.
		const float pageU = std::floor(g.leftU);
		// A glyph naming a page the font does not have is not drawn.
		UTexture* page = pageU >= 0.0f && pageU < static_cast<float>(pageTextures_.size())
		    ? pageTextures_[static_cast<std::size_t>(pageU)] : nullptr;
		// Without a page texture or a sink the glyph is not drawn, but the pen still advances
		// below, so the returned position stays the same.
		if (page && sink) {
			// The quad reaches half a font pixel past the glyph on each side, so a glyph 8 wide
			// gives a quad 9 wide at scale 1.
			const float x0 = (g.xOffset - 0.5f) * scale + penX;
			const float x1 = (g.xOffset + g.width + 0.5f) * scale + penX;
			// Flips the vertical axis. With H 480, y 100, yOffset 10, height 12 and scale 1, a is
			// 369.5 and b is 382.5, which makes the quad 13 high.
			const float a = H - (y + (g.yOffset + 0.5f) * scale);
			const float b = H - (y + (g.yOffset - g.height - 0.5f) * scale);
			V2_quad& q = quads[0];
			q.width = x1 - x0;
			q.height = b - a;
			// Moves the left edge into the -1 to 1 range and adds half the width. With W 640, x0
			// 310 and a width of 20 the centre is 0, the middle of the screen.
			q.centreX = x0 * sx - 1.0f + 0.5f * sx * q.width;
			q.centreY = 1.0f - sy * b + 0.5f * sy * q.height;
			// Coordinates within the glyph's own page texture, which may be
			// larger than the page.
			const auto [uScale, vScale] = pageUvScales_[static_cast<std::size_t>(pageU)];
			q.uStart = (g.leftU - pageU) * uScale;
			q.vEnd = g.bottomV * vScale;
			// The left edge's page number is subtracted here too: a glyph that ends at the right
			// border of page 2 has rightU 3.0, which must give 1.0 and not 0.
			q.uEnd = (g.rightU - pageU) * uScale;
			q.vStart = g.topV * vScale;
			SetQuadColour(q, params.colour);
			if (params.bold) {
				// Bold is the same glyph drawn again one font pixel to the right; the advance does
				// not grow with it.
				quads[1] = q;
				quads[1].centreX += scale * sx;
			}
			material.texture = page;
			sink->DrawQuads(material, quads, params.bold ? 2 : 1);
		}
		// Only the glyph's advance is scaled; tracking and the extra for spaces are added as
		// given.
		penX += g.advance * scale + params.tracking;
		if (code == 32)
			penX += spaceExtra;
	}
	return penX;
}

void PixmapFontVortan::SerializeReferences(FArchive& archive)
{
	if (archive.IsLoading() || archive.IsSaving())
		return;
	for (UTexture*& texture : pageTextures_)
		if (texture)
			archive << texture;
	// The larger fonts belong to this one alone and are in no package's list, so their textures
	// are reported from here.
	if (medium_)
		medium_->SerializeReferences(archive);
	if (large_)
		large_->SerializeReferences(archive);
}

Font* FontFactoryVortan::CreateFont(int kind) { return kind == 0 ? new PixmapFontVortan : nullptr; }

} // namespace tarsk
