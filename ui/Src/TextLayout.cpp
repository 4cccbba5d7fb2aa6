#include "ui/TextLayout.h"

#include "ui/Font.h"
#include "ui/KeyStates.h"
#include "ui/ShapeInstances.h"
#include "ui/SliderInstance.h"
#include "ui/TextDecorator.h"

#include "core/Base/SafeArith.h"

#include <algorithm>

namespace tarsk {

namespace {

bool IsBreak(char16_t c) { return c == u'\n' || c == kSoftBreak; }

bool IsBreakCandidate(char16_t c)
{
	return c == u' ' || c == u'-' || c == u',' || c == u'.' || c == u';' || c == u'/';
}

// The characters before the first code below 32.
std::size_t RunLength(std::u16string_view text)
{
	std::size_t n = 0;
	while (n < text.size() && text[n] >= 32)
		++n;
	return n;
}

} // namespace

// Horizontal offset of one line inside the box, or from the element's left
// edge for an auto-sized text. A centred line keeps its half pixel: scaled
// glyphs land between pixels anyway, and whole pixels would shift every
// centred caption of the menus.
float LineAlignOffset(const TextInstance& instance, const TextElement& placed, std::u16string_view line, float scale, float spacing)
{
	if (!instance.font || instance.alignment == 0 || instance.alignment == 3)
		return 0.0f;
	const std::size_t n = RunLength(line);
	const float width = scale * static_cast<float>(instance.font->StringWidth(line)) + spacing * (static_cast<float>(n) - 1.0f);
	if (instance.autoSized)
		return instance.alignment == 1 ? -width * 0.5f : -width;
	const float room = static_cast<float>(placed.rect.right - placed.rect.left) - width;
	return instance.alignment == 1 ? room * 0.5f : room;
}

int EllipsizeText(std::u16string& text, const Font& font, const TextElement& placed)
{
	const float scale = TextScale(&font, placed);
	const float spacing = TextLetterSpacing(&font, placed);
	const float room = static_cast<float>(placed.rect.right - placed.rect.left - font.StringWidth(u"..."));
	float advances = 0.0f;
	for (std::size_t i = 0; i < text.size() && text[i] != 0; ++i) {
		if (text[i] != u'\n') {
			advances += static_cast<float>(font.CharAdvance(text[i]));
			if (!(room < spacing * static_cast<float>(i + 3) + scale * advances))
				continue;
		}
		text.resize(i);
		text += u"...";
		break;
	}
	return 1;
}

void MeasureText(const TextInstance& instance, const TextElement& placed, std::u16string_view text, Rect& box)
{
	if (!instance.font)
		return;
	const float scale = TextScale(instance.font, placed);
	const float spacing = TextLetterSpacing(instance.font, placed);
	// A package's text may hold any number of lines: the sums are wide and the edges clamped.
	int64_t lines = 1;
	std::size_t characters = 0;
	float advances = 0.0f;
	const auto endRun = [&] {
		const int64_t width = appTruncToInt(static_cast<double>(spacing) * characters + static_cast<double>(scale) * advances);
		box.right = static_cast<int16_t>(std::clamp<int64_t>(std::max<int64_t>(box.right, box.left + width), INT16_MIN, INT16_MAX));
		characters = 0;
		advances = 0.0f;
	};
	for (char16_t c : text) {
		if (c == 0)
			break;
		if (IsBreak(c)) {
			endRun();
			++lines;
			continue;
		}
		++characters;
		advances += static_cast<float>(instance.font->CharAdvance(c));
	}
	endRun();
	box.bottom = static_cast<int16_t>(std::clamp<int64_t>(box.top + lines * placed.leading, INT16_MIN, INT16_MAX));
}

namespace {

// The pixels each blank of a justified line takes beyond its own width; none
// for a line that ends a paragraph.
float JustifyExtra(const Font& font, const TextElement& placed, std::u16string_view text, std::size_t start, float scale, float spacing)
{
	std::size_t blanks = 0, characters = 0;
	float advances = 0.0f;
	std::size_t i = start;
	for (; i < text.size() && text[i] != 0 && !IsBreak(text[i]); ++i) {
		blanks += text[i] == u' ';
		++characters;
		advances += static_cast<float>(font.CharAdvance(text[i]));
	}
	if ((i < text.size() && text[i] == u'\n') || blanks == 0)
		return 0.0f;
	const float width = spacing * static_cast<float>(characters) + scale * advances;
	return (static_cast<float>(placed.rect.right - placed.rect.left) - width) / static_cast<float>(blanks);
}

} // namespace

float TextScale(const Font* font, const TextElement& placed)
{
	if (!font || !font->IsScalable() || font->Height() <= 0)
		return 1.0f;
	return static_cast<float>(placed.height) / static_cast<float>(font->Height());
}

float TextLetterSpacing(const Font* font, const TextElement& placed)
{
	if (!font)
		return 0.0f;
	return TextScale(font, placed) * static_cast<float>(font->Height()) * static_cast<float>(placed.tracking) * 0.001f;
}

int CountTextLines(const std::u16string& text)
{
	int lines = 1;
	for (char16_t c : text)
		if (c == u'\n')
			++lines;
	return lines;
}

int WrapText(std::u16string& text, const Font& font, const TextElement& placed)
{
	const float width = static_cast<float>(placed.rect.right - placed.rect.left);
	const float scale = TextScale(&font, placed);
	const float spacing = TextLetterSpacing(&font, placed);
	std::size_t lineStart = 0;
	std::size_t candidate = std::u16string::npos;
	float advances = 0.0f;
	bool noBreak = false;
	int lines = 1;
	auto newLine = [&](std::size_t start) {
		lineStart = start;
		candidate = std::u16string::npos;
		advances = 0.0f;
		++lines;
	};
	for (std::size_t g = 0; g < text.size() && text[g] != 0; ++g) {
		const char16_t c = text[g];
		if (c == u'\n') {
			newLine(g + 1);
			continue;
		}
		if (c == u'\r')
			continue;
		advances += static_cast<float>(font.CharAdvance(c));
		if (width < spacing * static_cast<float>(g - lineStart) + scale * advances) {
			if (c == u' ') {
				text[g] = kSoftBreak;
				newLine(g + 1);
			} else if (candidate != std::u16string::npos && candidate > lineStart) {
				std::size_t next = candidate + 1;
				if (text[candidate] == u' ') {
					text[candidate] = kSoftBreak;
				} else {
					text.insert(candidate + 1, 1, kSoftBreak);
					++next;
				}
				newLine(next);
				// The characters after the break start the new line again.
				g = next - 1;
			} else if (g == lineStart) {
				// A character wider than the box stays on its line.
			} else {
				// The character that overflowed starts the new line.
				text.insert(g, 1, kSoftBreak);
				newLine(g + 1);
			}
			continue;
		}
		if (c == 2)
			noBreak = !noBreak;
		else if (!noBreak && IsBreakCandidate(c))
			candidate = g;
	}
	return lines;
}

namespace {

// A marked segment draws as one piece however the wrap broke it, so its soft
// breaks add no line. The walk follows the piece loop: a marker opens a
// segment, the next marker or a hard break closes it, and after a closing
// marker no marker opens again before the next break.
int SoftBreaksInsideSegments(const std::u16string& text)
{
	enum { Free, Open, Closed } state = Free;
	int count = 0;
	for (char16_t c : text) {
		if (c == 0)
			break;
		if (c == u'\n')
			state = Free;
		else if (c == kSoftBreak)
			state == Open ? ++count : (state = Free, 0);
		else if (c == 2 && state != Closed)
			state = state == Open ? Closed : Open;
	}
	return count;
}

} // namespace

TextLayout LayOutText(const TextInstance& instance, const TextElement& placed, std::u16string text, int screenHeight)
{
	TextLayout layout;
	layout.text = std::move(text);
	if (!instance.font)
		return layout;
	layout.scale = TextScale(instance.font, placed);
	layout.letterSpacing = TextLetterSpacing(instance.font, placed);
	if (instance.ellipsis && !instance.autoSized)
		layout.lines = EllipsizeText(layout.text, *instance.font, placed);
	else if (instance.wrapping && !instance.autoSized) {
		// Only the breaks the wrap puts in count as lines; those a segment holds draw on its line.
		const bool marking = instance.decorator && (instance.state & TextInstance::kMarkerMode);
		const int held = marking ? SoftBreaksInsideSegments(layout.text) : 0;
		layout.lines = WrapText(layout.text, *instance.font, placed);
		if (marking)
			layout.lines = std::max(1, layout.lines - (SoftBreaksInsideSegments(layout.text) - held));
	} else
		layout.lines = CountTextLines(layout.text);
	float offsetY = placed.offsetY;
	double absOffsetY = placed.absOffsetY;
	if (instance.slider) {
		// A linked slider scrolls the lines that do not fit the box; the offsets
		// then move the text by that overflow times the slider's fraction.
		if (SliderInstance* knob = instance.followedKnob) {
			bool scrolls = true;
			if (!(instance.state & TextInstance::kMarkerMode)) {
				scrolls = static_cast<double>(layout.lines) * placed.leading > placed.rect.bottom - placed.rect.top;
				knob->SetRange(0, scrolls ? 1000 : 0);
			}
			// An empty range the host left in place scrolls nothing.
			const int64_t range = static_cast<int64_t>(knob->GetMaximum()) - knob->GetMinimum();
			if (scrolls && range != 0)
				offsetY += static_cast<float>(knob->GetIntValue()) / static_cast<float>(range);
		}
		absOffsetY = appTruncToInt(static_cast<double>(placed.rect.top - placed.rect.bottom) * offsetY);
	}
	const bool clipping = instance.clipping && !instance.autoSized;
	const bool justified = instance.alignment == 3;
	const float screen = static_cast<float>(screenHeight);
	const float lead = placed.leading;
	const float glyphHeight = static_cast<float>(instance.GetGlyphHeight());
	const float boxTop = screen - placed.rect.top - glyphHeight;
	const float boxBottom = screen - placed.rect.bottom;
	TextDecorator* const decorator = instance.decorator;
	const bool marking = decorator && (instance.state & TextInstance::kMarkerMode);
	TextDrawInfo info;
	info.scale = layout.scale;
	info.colour = placed.colour;
	info.letterSpacing = layout.letterSpacing;
	info.style = static_cast<uint8_t>((instance.bold ? TextDrawInfo::kBold : 0) | (instance.italic ? TextDrawInfo::kItalic : 0)
	                                  | (instance.underlined ? TextDrawInfo::kUnderlined : 0));
	if (decorator)
		decorator->Begin(info);
	std::u16string& s = layout.text;
	const auto advances = [&](std::size_t from, std::size_t to) {
		float sum = 0.0f;
		for (std::size_t k = from; k < to; ++k)
			sum += static_cast<float>(instance.font->CharAdvance(s[k]));
		return sum;
	};
	float y = 0.0f;
	// An empty text reaches nowhere: a scroller must not run off with it.
	bool looked = false;
	int line = 1;
	std::size_t i = 0;
	// A marked segment being drawn, and where the line's pen stood before it.
	bool segmentOpen = false;
	std::size_t segmentStart = 0, segmentEnd = 0;
	float segmentBase = 0.0f;
	// The pen after a drawn stretch of the line before an opening marker.
	bool prefixed = false;
	float prefixEnd = 0.0f;
	for (;;) {
		int breaks = 0;
		while (i < s.size() && IsBreak(s[i])) {
			++line;
			++breaks;
			++i;
		}
		if (breaks > 0)
			prefixed = false;
		if (segmentOpen && (breaks > 0 || i >= s.size() || s[i] != 2)) {
			// A segment without its closing marker ends at the hard break or the end.
			segmentOpen = false;
			decorator->EndMarked(info);
		}
		if (i >= s.size() || s[i] == 0)
			break;
		std::size_t start = i;
		std::size_t end = i;
		bool xSet = false;
		float x = 0.0f;
		if (segmentOpen) {
			// The closing marker shows as the blank between the segment and the rest of its line.
			s[i] = u' ';
			while (end < s.size() && s[end] != 0 && !IsBreak(s[end]))
				++end;
			const float width = advances(segmentStart, segmentEnd);
			const std::size_t characters = segmentEnd - segmentStart;
			x = segmentBase + static_cast<float>(appTruncToInt(static_cast<double>(layout.scale) * width
			                                                   + static_cast<double>(layout.letterSpacing) * (static_cast<double>(characters) - 1.0)));
			xSet = true;
			segmentOpen = false;
			decorator->EndMarked(info);
		} else if (marking) {
			while (end < s.size() && s[end] != 0 && s[end] != 2 && !IsBreak(s[end]))
				++end;
			if (end == i && s[i] == 2) {
				// Soft breaks inside a segment do not start lines of their own.
				start = i + 1;
				end = start;
				while (end < s.size() && s[end] != 0 && s[end] != 2 && s[end] != u'\n')
					++end;
				segmentOpen = true;
				segmentStart = start;
				segmentEnd = end;
				segmentBase = prefixed ? prefixEnd : static_cast<float>(placed.rect.left);
				if (prefixed) {
					x = prefixEnd;
					xSet = true;
				}
				decorator->BeginMarked(info);
			}
		} else {
			while (end < s.size() && s[end] != 0 && !IsBreak(s[end]))
				++end;
		}
		// Offsets from a package may be anything: the pen saturates rather than wraps.
		y = static_cast<float>(appTruncToInt(static_cast<double>(screen) - (line - 1) * lead - placed.height - placed.rect.top
		                                     + static_cast<double>(lead) * layout.lines * offsetY + absOffsetY));
		looked = true;
		const std::u16string_view piece(s.data() + start, end - start);
		if (!xSet)
			x = static_cast<float>(placed.rect.left) + LineAlignOffset(instance, placed, piece, layout.scale, layout.letterSpacing);
		// The stretch before an opening marker is drawn, and the segment follows its pen.
		prefixed = marking && !segmentOpen && end < s.size() && s[end] == 2 && end > start;
		if (prefixed)
			prefixEnd = x + static_cast<float>(appTruncToInt(static_cast<double>(layout.scale) * advances(start, end)
			                                                 + static_cast<double>(layout.letterSpacing) * static_cast<double>(end - start)));
		i = end;
		if (clipping) {
			if (y < boxBottom)
				break;
			if (y > boxTop)
				continue;
		}
		if (decorator && !marking) {
			// A paragraph's first line draws marked.
			if (breaks < 2)
				decorator->EndMarked(info);
			else
				decorator->BeginMarked(info);
		}
		TextPiece drawn;
		drawn.start = start;
		drawn.length = end - start;
		drawn.x = x;
		drawn.y = y;
		if (justified && line < layout.lines)
			drawn.extraPerBlank = JustifyExtra(*instance.font, placed, s, start, layout.scale, layout.letterSpacing);
		drawn.info = info;
		layout.pieces.push_back(drawn);
		layout.lastDrawnLine = line;
	}
	layout.reachesBottom = looked && y <= boxBottom;
	return layout;
}

} // namespace tarsk
