#pragma once
// Where the lines of a text instance go: its wrapped working string, the
// pieces between line breaks with their pen positions, and whether the text
// reaches the bottom of its box (which a scroller reads to keep going).
#include "ui/TextDecorator.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarsk {

class Font;
struct Rect;
class TextElement;
class TextInstance;

// Code 10 is a hard line break, code 1 a soft one (put in by wrapping).
constexpr char16_t kSoftBreak = 1;

struct TextPiece {
	std::size_t start = 0;
	std::size_t length = 0;
	// The pen: y counts upwards from the bottom of the reference screen.
	float x = 0.0f;
	float y = 0.0f;
	// Added to each blank of a justified line.
	float extraPerBlank = 0.0f;
	// As the text's decorator left it for this piece.
	TextDrawInfo info;
};

struct TextLayout {
	std::u16string text;
	std::vector<TextPiece> pieces;
	int lines = 1;
	// The last line looked at lies at or below the box's bottom edge.
	bool reachesBottom = false;
	// The line of the last piece handed to the drawing, 0 when none was.
	int lastDrawnLine = 0;
	float scale = 1.0f;
	float letterSpacing = 0.0f;
};

// Screen pixels per font pixel: the text's height over the font's for a
// scalable font, 1 otherwise.
float TextScale(const Font* font, const TextElement& placed);
// Extra pixels after each character, from the element's tracking in
// thousandths of the drawn font height.
float TextLetterSpacing(const Font* font, const TextElement& placed);
// 1 plus the hard line breaks.
int CountTextLines(const std::u16string& text);
// Greedy wrapping to the element's box width, in place: blanks where a line
// overflows become soft breaks, otherwise a break goes after the last blank
// or punctuation mark of the line; a character wider than the box keeps a
// line of its own. Code 2 toggles a stretch that never breaks. The line count.
int WrapText(std::u16string& text, const Font& font, const TextElement& placed);

// Cuts the text to the part of its first line that fits the box with three
// full stops after it; a text of one line that fits is left. Returns 1.
int EllipsizeText(std::u16string& text, const Font& font, const TextElement& placed);
// Widens the box from its left and top edges to the text's lines.
void MeasureText(const TextInstance& instance, const TextElement& placed, std::u16string_view text, Rect& box);

// Where one line starts inside the box for the text's alignment; the text needs a font.
float LineAlignOffset(const TextInstance& instance, const TextElement& placed, std::u16string_view line, float scale, float spacing);

// The text's pieces for a screen of that height; with clipping, lines above
// the box are left out and the first line below it ends the layout. Without
// a font nothing is laid out.
TextLayout LayOutText(const TextInstance& instance, const TextElement& placed, std::u16string text, int screenHeight);

} // namespace tarsk
