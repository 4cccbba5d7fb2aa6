#pragma once
// The library's default image, text, rectangle-shape and placeholder
// instances; they draw through the host's draw target.
#include "ui/ElementPool.h"
#include "ui/Instance.h"

#include <string>

namespace tarsk {

class Font;
class Material;
class TextDecorator;

class ImageInstance : public Instance {
public:
	TARSK_POOLED(ImageInstance)
	ImageInstance() : Instance(&ownKeyState) {}
	void Accept(Visitor& visitor) override;
	// The draw context's override material wins over the instance's own; none draws nothing.
	void Draw() override;
	int GetType() const override { return 5; }

	ImageKeyState ownKeyState;
	Material* material = nullptr;
	uint8_t blendMode = 0;
};

class TextInstance : public Instance, public SliderClient {
public:
	TARSK_POOLED(TextInstance)
	static constexpr uint8_t kReachesBottom = 1;
	// Set by the host: with a decorator, a segment after code 2 up to the
	// next code 2 draws marked; the linked slider's range is the host's.
	static constexpr uint8_t kMarkerMode = 2;
	// Whether the last piece drawn was on the text's last line: a host pages
	// through a long text until it is. A draw that shows nothing keeps it.
	static constexpr uint8_t kLastLineDrawn = 128;

	TextInstance() : Instance(&ownKeyState) {}
	void Accept(Visitor& visitor) override;
	// The draw context's override text wins over the instance's own. Drawing
	// notes in the state whether the text reaches the bottom of its box.
	void Draw() override;
	int GetType() const override { return 8; }
	// An auto-sized text's box follows its lines from the element's corner by
	// the alignment; any other text's is its element's rectangle.
	void GetBounds(Rect& out) override;
	// The height one line of glyphs takes: the text's own with a scalable
	// font, the font's otherwise, 10 without a font.
	int GetGlyphHeight() const;

	// Joins the slider's clients; without a slider the text scrolls back.
	void SetSlider(Element* element) override;
	// Whoever replaces the string tells a linked slider to start its range again.
	void OnTextChanged();

	TextElement ownKeyState;
	std::u16string text = u"New text";
	Font* font = nullptr;
	// Not owned; null draws every piece alike.
	TextDecorator* decorator = nullptr;
	int32_t alignment = 0;
	bool bold = false;
	bool italic = false;
	bool underlined = false;
	bool wrapping = false;
	bool clipping = false;
	// A text cut to its first line that fits, ended by three full stops.
	bool ellipsis = false;
	bool autoSized = false;
	uint8_t state = 0;
};

class RectShapeInstance : public Instance {
public:
	TARSK_POOLED(RectShapeInstance)
	RectShapeInstance() : Instance(&ownKeyState) {}
	void Accept(Visitor& visitor) override;
	void Draw() override;
	int GetType() const override { return 6; }

	RectShapeElement ownKeyState;
	// Bands of the key state's outline weight along the edges, and the inside in its colour.
	bool outlined = true;
	bool filled = false;
};

// Marks a place host code fills; draws nothing.
class PlaceholderInstance : public Instance {
public:
	TARSK_POOLED(PlaceholderInstance)
	PlaceholderInstance() : Instance(&ownKeyState) {}
	void Accept(Visitor& visitor) override;
	void Draw() override {}
	int GetType() const override { return 11; }

	RectElement ownKeyState;
};

} // namespace tarsk
