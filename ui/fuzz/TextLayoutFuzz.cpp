// Texts of a package laid out in their boxes: the first bytes give the box,
// the text element's size, leading and tracking, its alignment, its wrap,
// clip, ellipsis and auto-size flags and its offsets; the rest is the text, two bytes a character. An odd
// length marks segments with a decorator. Every layout must end with pieces inside the working string.
#include "ui/Font.h"
#include "ui/Geometry.h"
#include "ui/KeyStates.h"
#include "ui/ShapeInstances.h"
#include "ui/TextDecorator.h"
#include "ui/TextLayout.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Glyphs as wide as their code's low bits: some none at all.
class CodeFont : public tarsk::Font {
public:
	explicit CodeFont(uint8_t height) { height_ = height; }
	int CharAdvance(char16_t c) const override { return c & 15; }
	bool IsScalable() const override { return true; }
};

// Turns marked pieces bold, which changes no position.
class BoldDecorator : public tarsk::TextDecorator {
public:
	void Begin(tarsk::TextDrawInfo&) override {}
	void BeginMarked(tarsk::TextDrawInfo& info) override { info.style |= tarsk::TextDrawInfo::kBold; }
	void EndMarked(tarsk::TextDrawInfo& info) override { info.style = 0; }
};

int16_t Word(const uint8_t* data) { return static_cast<int16_t>(data[0] | (data[1] << 8)); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	constexpr size_t kHead = 16;
	if (size < kHead)
		return 0;
	// The font's height in the low six bits; the top two ask for the ellipsis and an auto-sized box.
	CodeFont font(static_cast<uint8_t>(data[14] & 0x3F));
	tarsk::TextInstance text;
	text.font = &font;
	tarsk::TextElement& placed = text.ownKeyState;
	placed.rect = {Word(data), Word(data + 2), Word(data + 4), Word(data + 6)};
	placed.height = static_cast<uint16_t>(Word(data + 8));
	placed.leading = Word(data + 10);
	placed.tracking = static_cast<int8_t>(data[12]);
	text.alignment = data[13] & 3;
	text.wrapping = (data[13] & 4) != 0;
	text.clipping = (data[13] & 8) != 0;
	text.ellipsis = (data[14] & 0x40) != 0;
	text.autoSized = (data[14] & 0x80) != 0;
	BoldDecorator decorator;
	if (size & 1) {
		text.decorator = &decorator;
		text.state = tarsk::TextInstance::kMarkerMode;
	}
	placed.absOffsetY = static_cast<int16_t>(data[13] & 0xF0);
	// A slider's share of the text, up to far beyond any screen.
	placed.offsetY = static_cast<float>(static_cast<int8_t>(data[15])) * 1.0e7f;
	std::u16string string;
	for (size_t i = kHead; i + 1 < size; i += 2)
		string += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
	const tarsk::TextLayout layout = tarsk::LayOutText(text, placed, string, 480);
	for (const tarsk::TextPiece& piece : layout.pieces)
		if (piece.start > layout.text.size() || piece.length > layout.text.size() - piece.start)
			std::abort();
	if (layout.lines < 1 || (text.ellipsis && !text.autoSized && layout.lines != 1))
		std::abort();
	// Measuring an auto-sized box walks the same text.
	tarsk::Rect box;
	text.GetBounds(box);
	return 0;
}
