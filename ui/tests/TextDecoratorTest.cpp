// A text's decorator: what it is told as the text draws, the draw info each
// piece keeps from it, and the segments between markers a host marks.
#include "UiTestSupport.h"

#include "ui/TextDecorator.h"

#include <string>
#include <vector>

namespace tarsk::test {
namespace {

constexpr uint32_t kPlain = 0xFF0000AAu;
constexpr uint32_t kMarked = 0xFF00BB00u;

// Writes B, M and E for its calls; marked pieces draw green and underlined.
class RecordingDecorator : public TextDecorator {
public:
	void Begin(TextDrawInfo& info) override
	{
		calls += 'B';
		info.colour = kPlain;
	}
	void BeginMarked(TextDrawInfo& info) override
	{
		calls += 'M';
		info.colour = kMarked;
		info.style |= TextDrawInfo::kUnderlined;
	}
	void EndMarked(TextDrawInfo& info) override
	{
		calls += 'E';
		info.colour = kPlain;
		info.style &= static_cast<uint8_t>(~TextDrawInfo::kUnderlined);
	}
	std::string calls;
};

struct Drawn {
	std::u16string text;
	int x;
	int line;
	bool marked;
	bool operator==(const Drawn&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Drawn& d)
{
	return out << '"' << std::string(d.text.begin(), d.text.end()) << "\" x=" << d.x << " line=" << d.line << (d.marked ? " marked" : "");
}

class TextDecoratorTest : public UiFixture {
protected:
	TextInstance* Text(const char16_t* string)
	{
		auto* text = static_cast<TextInstance*>(AddChild(area, TypeText, "Text")->GetInstance());
		text->text = string;
		text->font = &font;
		text->ownKeyState.rect = {0, 200, 0, 100};
		text->ownKeyState.leading = 12;
		return text;
	}
	std::vector<Drawn> Pieces() const
	{
		std::vector<Drawn> out;
		const TextLayout& layout = target.layouts.back();
		for (const TextPiece& p : layout.pieces) {
			const int line = 1 + static_cast<int>(layout.pieces.front().y - p.y) / 12;
			const bool marked = p.info.colour == kMarked && (p.info.style & TextDrawInfo::kUnderlined) != 0;
			out.push_back({layout.text.substr(p.start, p.length), static_cast<int>(p.x), line, marked});
		}
		return out;
	}

	EightPixelFont font;
	RecordingDecorator decorator;
	Area area;
};

// In marker mode the decorator hears of the segments between markers;
// otherwise of each paragraph's first line, and markers are only text.
TEST_F(TextDecoratorTest, TheDecoratorMarksSegmentsInMarkerModeAndParagraphsOtherwise)
{
	const struct {
		const char* name;
		const char16_t* text;
		bool markerMode;
		int8_t tracking;
		std::vector<Drawn> pieces;
		const char* calls;
	} cases[] = {
		{"the closing marker shows as a blank after the segment", u"\2Name\2says hi", true, 0,
		 {{u"Name", 0, 1, true}, {u" says hi", 32, 1, false}}, "BME"},
		// One pixel of letter spacing: the rest starts after four glyphs and three gaps.
		{"letter spacing between the segment's characters", u"\2Name\2hi", true, 100,
		 {{u"Name", 0, 1, true}, {u" hi", 35, 1, false}}, "BME"},
		{"text before the opening marker is drawn and the segment follows it", u"Ask \2Name\2now", true, 0,
		 {{u"Ask ", 0, 1, false}, {u"Name", 32, 1, true}, {u" now", 64, 1, false}}, "BME"},
		{"a segment without its closing marker ends at the hard break", u"\2Name\nnext", true, 0,
		 {{u"Name", 0, 1, true}, {u"next", 0, 2, false}}, "BME"},
		{"a segment without its closing marker ends with the text", u"ab\n\2Name", true, 0,
		 {{u"ab", 0, 1, false}, {u"Name", 0, 2, true}}, "BME"},
		{"a soft break inside a segment starts no line", u"\2ab\1cd\2e", true, 0,
		 {{u"ab\1cd", 0, 1, true}, {u" e", 40, 1, false}}, "BME"},
		{"an opening marker after an unclosed segment opens a new one", u"\2a\n\2b\2c", true, 0,
		 {{u"a", 0, 1, true}, {u"b", 0, 2, true}, {u" c", 8, 2, false}}, "BMEME"},
		{"lines without markers draw plain", u"one\ntwo", true, 0, {{u"one", 0, 1, false}, {u"two", 0, 2, false}}, "B"},
		{"two breaks start a paragraph", u"one\ntwo\n\nthree", false, 0,
		 {{u"one", 0, 1, false}, {u"two", 0, 2, false}, {u"three", 0, 4, true}}, "BEEM"},
		{"a marked paragraph ends at its next line", u"\n\nhead\nbody", false, 0,
		 {{u"head", 0, 1, true}, {u"body", 0, 2, false}}, "BME"},
		{"outside marker mode markers are only text", u"\2a\2", false, 0, {{u"\2a\2", 0, 1, false}}, "BE"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		decorator.calls.clear();
		TextInstance* text = Text(c.text);
		text->ownKeyState.tracking = c.tracking;
		if (c.markerMode)
			text->state |= TextInstance::kMarkerMode;
		text->decorator = &decorator;
		text->Draw();
		EXPECT_EQ(Pieces(), c.pieces);
		EXPECT_EQ(decorator.calls, c.calls);
		// Each draw works on its own copy: the text's markers stay.
		EXPECT_EQ(text->text, std::u16string(c.text));
	}
}

// A segment too long for its box is wrapped but drawn as one piece: its soft
// break must not count as a line, or scrolling and justification see a line
// that is never drawn.
TEST_F(TextDecoratorTest, AWrappedSegmentCountsAsOneLine)
{
	const std::u16string long_segment = u"\2" + std::u16string(30, u'a') + u"\2b\nnext";
	for (const bool markerMode : {true, false}) {
		SCOPED_TRACE(markerMode);
		TextInstance* text = Text(long_segment.c_str());
		text->wrapping = true;
		text->state = markerMode ? TextInstance::kMarkerMode : 0;
		text->decorator = &decorator;
		text->Draw();
		const TextLayout& layout = target.layouts.back();
		ASSERT_NE(layout.text.find(kSoftBreak), std::u16string::npos) << "the box is narrower than the segment";
		EXPECT_EQ(layout.lines, markerMode ? 2 : 3);
		EXPECT_EQ(layout.lastDrawnLine, layout.lines);
	}
}

TEST_F(TextDecoratorTest, WithoutADecoratorEveryPieceDrawsInTheTextsOwnStyle)
{
	for (const bool markerMode : {false, true}) {
		SCOPED_TRACE(markerMode);
		TextInstance* text = Text(u"\2Name\2 says\n\nhi");
		text->state = markerMode ? TextInstance::kMarkerMode : 0;
		text->ownKeyState.colour = 0x80102030u;
		text->bold = true;
		text->underlined = true;
		text->Draw();
		const TextLayout& layout = target.layouts.back();
		ASSERT_EQ(layout.pieces.size(), 2u);
		EXPECT_EQ(layout.text.substr(layout.pieces[0].start, layout.pieces[0].length), u"\2Name\2 says");
		for (const TextPiece& p : layout.pieces) {
			EXPECT_EQ(p.info.colour, 0x80102030u);
			EXPECT_EQ(p.info.style, TextDrawInfo::kBold | TextDrawInfo::kUnderlined);
		}
	}
}

TEST_F(TextDecoratorTest, ClippedPiecesStillMoveTheDecoratorOn)
{
	// The box shows the second line alone: the first, marked, lies above it.
	TextInstance* text = Text(u"\2a\nb");
	text->ownKeyState.rect = {0, 200, 12, 24};
	text->ownKeyState.offsetY = 0.0f;
	text->ownKeyState.absOffsetY = 12;
	text->clipping = true;
	text->state |= TextInstance::kMarkerMode;
	text->decorator = &decorator;
	text->Draw();
	const TextLayout& layout = target.layouts.back();
	ASSERT_EQ(layout.pieces.size(), 1u);
	EXPECT_EQ(layout.text.substr(layout.pieces[0].start, layout.pieces[0].length), u"b");
	EXPECT_EQ(layout.pieces[0].info.colour, kPlain) << "the segment ended above the box";
	EXPECT_EQ(decorator.calls, "BME");
}

} // namespace
} // namespace tarsk::test
