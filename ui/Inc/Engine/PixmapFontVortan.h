#pragma once
// The engine's bitmap font: every glyph page becomes an engine texture (white,
// with the glyph coverage as alpha), strings are drawn as one glyph quad each,
// and two of the game's fonts keep sharper, larger variants that stand in for
// them when the game window is wide.
#include "ui/PixmapFont.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class FArchive;
class UTexture;

namespace tarsk {

struct TextParams {
	// Reference pixels per font pixel.
	float scale = 1.0f;
	// Alpha in the top byte.
	uint32_t colour = 0xFFFFFFFFu;
	// Extra advance after each glyph.
	float tracking = 0.0f;
	bool bold = false;
	bool italic = false;
};

class PixmapFontVortan : public PixmapFont {
public:
	// Window widths from which the medium and the large variant stand in.
	static constexpr int kMediumWidth = 800;
	static constexpr int kLargeWidth = 1280;

	PixmapFontVortan() = default;
	~PixmapFontVortan() override;

	// The variants first (each deleted when it does not load), then the font itself.
	bool Load(const std::string& folder, const std::string& name, Package* package) override;
	bool CreatePages() override;
	int CharAdvance(char16_t character) const override;
	int StringWidth(std::u16string_view text) const override;
	int Height() const override;

	// Draws codes from the pen at (x, y): y is the baseline measured upwards
	// from the bottom of the reference screen. The image batch is flushed
	// first. Returns where the pen ends.
	float DrawText(const char16_t* codes, int count, float x, float y, const TextParams& params, float spaceExtra) const;
	void SerializeReferences(FArchive& archive);

	// The font that serves a window of that width.
	const PixmapFontVortan& ForWidth(int width) const;
	// The variants' names of a font name (no case), or empty.
	static std::pair<std::string, std::string> VariantNames(const std::string& name);
	UTexture* GetPageTexture(int page) const;
	const PixmapFontVortan* GetMedium() const { return medium_; }
	const PixmapFontVortan* GetLarge() const { return large_; }

private:
	const PixmapFontVortan& Chosen() const;
	float DrawOwn(const char16_t* codes, int count, float x, float y, const TextParams& params, float spaceExtra) const;

	std::vector<UTexture*> pageTextures_;
	// Each page's share of its texture, across and down.
	std::vector<std::pair<float, float>> pageUvScales_;
	PixmapFontVortan* medium_ = nullptr;
	PixmapFontVortan* large_ = nullptr;
};

class FontFactoryVortan : public FontFactory {
public:
	TARSK_ALLOCATED
	// A pixmap font for kind 0, none for the others.
	Font* CreateFont(int kind) override;
};

} // namespace tarsk
