#pragma once
// A host object that changes how a text draws as it goes: once at the text's
// start, then around the segments a host marks in it (or, when it marks
// none, at each paragraph's first line).
#include <cstdint>

namespace tarsk {

// What the font draws one piece of a text with.
struct TextDrawInfo {
	static constexpr uint8_t kBold = 1;
	static constexpr uint8_t kItalic = 2;
	static constexpr uint8_t kUnderlined = 4;

	// Screen pixels per font pixel.
	float scale = 1.0f;
	// Packed as the text element's colour.
	uint32_t colour = 0xFFFFFFFFu;
	// Extra pixels after each character.
	float letterSpacing = 0.0f;
	uint8_t style = 0;
};

class TextDecorator {
public:
	virtual ~TextDecorator() = default;
	// Each call may change the info the pieces that follow draw with.
	virtual void Begin(TextDrawInfo& info) = 0;
	virtual void BeginMarked(TextDrawInfo& info) = 0;
	virtual void EndMarked(TextDrawInfo& info) = 0;
};

} // namespace tarsk
