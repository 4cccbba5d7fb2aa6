// Text layout (wrapping, line pens, clipping, the reaches-bottom state) and
// the text scroller that follows it: its delays, steps, tail and wrap, its
// offset hook, tick handler and keys.
#include "UiTestSupport.h"

#include "ui/TextLayout.h"
#include "ui/TextScroller.h"

#include <memory>

namespace tarsk::test {
namespace {

// Every glyph 8 pixels wide.
class FixedFont : public Font {
public:
	FixedFont(uint8_t height, bool scalable) : scalable_(scalable) { height_ = height; }
	int CharAdvance(char16_t) const override { return 8; }
	bool IsScalable() const override { return scalable_; }

private:
	bool scalable_;
};

TextElement Box(int16_t left, int16_t right, int16_t top, int16_t bottom, uint16_t height = 16, int16_t leading = 20)
{
	TextElement e;
	e.rect = {left, right, top, bottom};
	e.height = height;
	e.leading = leading;
	return e;
}

TEST(TextWrapTest, LinesBreakAtBlanksAfterMarksOrBeforeTheCharacterThatOverflows)
{
	FixedFont font(16, true);
	struct Case {
		const char* why;
		std::u16string text;
		int16_t width;
		std::u16string wrapped;
		int lines;
	};
	const Case cases[] = {
	    {"a blank where the line overflows becomes the break", u"aaa bbb ccc", 60, u"aaa bbb\1ccc", 2},
	    {"the last blank of the line becomes the break", u"aaa bbbb", 48, u"aaa\1bbbb", 2},
	    {"a break goes after the last mark", u"aaaa-bbbb", 48, u"aaaa-\1bbbb", 2},
	    {"a word without a break point is cut", u"abcdefgh", 30, u"abc\1def\1gh", 3},
	    {"a glyph wider than the box keeps a line of its own", u"ab", 4, u"a\1b", 2},
	    {"hard breaks stay and count", u"ab\ncd", 100, u"ab\ncd", 2},
	    {"no break inside a marked stretch", u"\2aa bb\2 cc", 56, u"\2aa bb\2\1cc", 2},
	    {"a text that fits is left alone", u"ab cd", 100, u"ab cd", 1},
	    {"a box turned inside out puts every glyph on a line of its own", u"abc", -10, u"a\1b\1c", 3},
	    {"a carriage return takes no room", u"ab\rc", 24, u"ab\rc", 1},
	};
	for (const Case& c : cases) {
		std::u16string text = c.text;
		const int lines = WrapText(text, font, Box(0, c.width, 0, 100));
		EXPECT_EQ(text, c.wrapped) << c.why;
		EXPECT_EQ(lines, c.lines) << c.why;
	}
}

class TextLayoutTest : public UiFixture {
protected:
	void SetUp() override
	{
		UiFixture::SetUp();
		text.font = &font;
	}
	FixedFont font{16, true};
	TextInstance text;
};

// A box from 100 to 140 on a 480 screen: its top line's pen at 364, its bottom edge at 340.
TEST_F(TextLayoutTest, LinesGoDownByTheLeadingAndTheOffsetsMoveThem)
{
	struct Case {
		const char* why;
		std::u16string string;
		bool clipping;
		int16_t absOffsetY;
		std::vector<float> pens;
		bool reachesBottom;
		int lastDrawnLine;
	};
	const Case cases[] = {
	    {"two lines stay inside", u"a\nb", false, 0, {364, 344}, false, 2},
	    {"a third line lies below the box", u"a\nb\nc", false, 0, {364, 344, 324}, true, 3},
	    {"clipping ends at the first line below the box", u"a\nb\nc", true, 0, {364, 344}, true, 2},
	    {"scrolled up, the lines above the box are left out", u"a\nb\nc", true, 30, {354}, false, 3},
	    {"the last line exactly on the bottom edge still reaches it", u"a\nb\nc", true, 16, {360, 340}, true, 3},
	    {"an empty text reaches nothing", u"", true, 0, {}, false, 0},
	};
	for (const Case& c : cases) {
		text.clipping = c.clipping;
		TextElement placed = Box(10, 200, 100, 140);
		placed.absOffsetY = c.absOffsetY;
		const TextLayout layout = LayOutText(text, placed, c.string, 480);
		std::vector<float> pens;
		for (const TextPiece& piece : layout.pieces)
			pens.push_back(piece.y);
		EXPECT_EQ(pens, c.pens) << c.why;
		EXPECT_EQ(layout.reachesBottom, c.reachesBottom) << c.why;
		EXPECT_EQ(layout.lastDrawnLine, c.lastDrawnLine) << c.why;
	}
}

TEST_F(TextLayoutTest, AlignmentPlacesEachLineInTheBoxAndWrappingAddsLines)
{
	for (const auto& [alignment, x] : {std::pair{0, 10.0f}, std::pair{1, 10.0f + 42}, std::pair{2, 10.0f + 84}, std::pair{3, 10.0f}}) {
		text.alignment = alignment;
		const TextLayout layout = LayOutText(text, Box(10, 110, 0, 100), u"ab", 480);
		ASSERT_EQ(layout.pieces.size(), 1u);
		EXPECT_EQ(layout.pieces[0].x, x) << "alignment " << alignment;
	}
	text.alignment = 0;
	text.wrapping = true;
	const TextLayout wrapped = LayOutText(text, Box(0, 60, 100, 200), u"aaa bbb ccc", 480);
	EXPECT_EQ(wrapped.lines, 2);
	ASSERT_EQ(wrapped.pieces.size(), 2u);
	EXPECT_EQ(wrapped.text.substr(wrapped.pieces[1].start, wrapped.pieces[1].length), u"ccc");
	EXPECT_EQ(wrapped.pieces[1].y, 480 - 20 - 16 - 100);
	// A font that does not scale: the font's own height sets the glyph height, the scale stays 1.
	FixedFont fixed(12, false);
	text.font = &fixed;
	EXPECT_EQ(text.GetGlyphHeight(), 12);
	EXPECT_EQ(TextScale(&fixed, Box(0, 10, 0, 10, 24)), 1.0f);
	text.font = nullptr;
	EXPECT_EQ(text.GetGlyphHeight(), 10);
	EXPECT_TRUE(LayOutText(text, Box(0, 60, 0, 10), u"abc", 480).pieces.empty()) << "no font, nothing laid out";
}

// A three-line text in a box two lines high, clipped, drawn before every
// step of its scroller as a page would.
class TextScrollerTest : public UiFixture {
protected:
	void SetUp() override
	{
		UiFixture::SetUp();
		area = std::make_unique<Area>();
		element = AddChild(*area, TypeText, "L_Text");
		text = static_cast<TextInstance*>(element->GetInstance());
		text->font = &font;
		text->clipping = true;
		text->text = u"a\nb\nc";
		text->ownKeyState.rect = {10, 200, 100, 140};
		text->ownKeyState.height = 16;
		text->ownKeyState.leading = 20;
	}
	// Draws, then gives the scroller one step's time; the positions seen.
	std::vector<int> Run(TextScroller& scroller, int steps, uint32_t ms = 100)
	{
		std::vector<int> seen;
		for (int i = 0; i < steps; ++i) {
			element->Draw();
			scroller.Update(ms);
			seen.push_back(scroller.GetPosition());
		}
		return seen;
	}
	FixedFont font{16, true};
	std::unique_ptr<Area> area;
	Element* element = nullptr;
	TextInstance* text = nullptr;
};

TEST_F(TextScrollerTest, ForwardItScrollsWhileTheTextReachesTheBottomThenByItsTail)
{
	TextScroller scroller(element, 100, 2, false, TextScroller::kNoDelay, TextScroller::kNoDelay);
	scroller.Reset();
	element->PushDrawHook(scroller.GetOffsetHook());
	EXPECT_EQ(Run(scroller, 3), (std::vector<int>{0, 0, 0})) << "stopped, it waits";
	scroller.SetMode(TextScroller::Forward);
	// The bottom line rises 2 a step and leaves the edge after 9 steps; then 16 steps of tail.
	const std::vector<int> seen = Run(scroller, 40);
	EXPECT_EQ(seen[8], 18);
	EXPECT_EQ(scroller.GetTail(), 0);
	EXPECT_EQ(seen[8 + 16], 18 + 32);
	EXPECT_EQ(seen.back(), 50) << "without wrap it stays at its end";
	// The hook put the position into the text's offset.
	element->Draw();
	EXPECT_EQ(text->ownKeyState.absOffsetY, 50);
	ASSERT_FALSE(target.layouts.empty());
	EXPECT_TRUE(target.layouts.back().pieces.empty()) << "every line scrolled out above the box";
	// Backward it comes down by its step and stops at 0.
	scroller.SetMode(TextScroller::Backward);
	const std::vector<int> back = Run(scroller, 30);
	EXPECT_EQ(back[0], 48);
	EXPECT_EQ(back.back(), 0);
	// Its hook comes off the text alone, once.
	EXPECT_TRUE(element->RemoveDrawHook(scroller.GetOffsetHook()));
	EXPECT_EQ(element->DrawHookCount(), 0u);
	EXPECT_FALSE(element->RemoveDrawHook(scroller.GetOffsetHook()));
}

TEST_F(TextScrollerTest, WithWrapItStartsAgainAndATextThatFitsNeverMoves)
{
	TextScroller scroller(element, 100, 2, true, TextScroller::kNoDelay, TextScroller::kNoDelay);
	element->PushDrawHook(scroller.GetOffsetHook());
	scroller.SetMode(TextScroller::Forward);
	const std::vector<int> seen = Run(scroller, 27);
	EXPECT_EQ(seen[8 + 16], 50);
	EXPECT_EQ(seen[8 + 17], 0) << "back to the start once the tail has run";
	EXPECT_EQ(seen[8 + 18], 2) << "and round again";

	// A shorter text put in after a reset does not scroll on what the longer one reached.
	element->Draw();
	ASSERT_NE(text->state & TextInstance::kReachesBottom, 0);
	text->text = u"a\nb";
	scroller.Reset();
	EXPECT_EQ(text->state & TextInstance::kReachesBottom, 0);
	scroller.SetMode(TextScroller::Forward);
	for (int position : Run(scroller, 30))
		EXPECT_EQ(position, 0);
	element->ClearDrawHooks();
}

TEST_F(TextScrollerTest, TheDelaysHoldTheFirstStepAndTheIntervalEveryStep)
{
	TextScroller scroller(element, 100, 1, true, 2000, 2000);
	element->PushDrawHook(scroller.GetOffsetHook());
	scroller.SetMode(TextScroller::Forward);
	const std::vector<int> seen = Run(scroller, 21);
	EXPECT_EQ(seen[18], 0) << "1.9 s into the start delay";
	EXPECT_EQ(seen[19], 1) << "the first step at 2 s";
	EXPECT_EQ(seen[20], 2) << "with its tail running, one step per interval";
	// Shorter updates add up to an interval.
	const std::vector<int> halves = Run(scroller, 4, 50);
	EXPECT_EQ(halves, (std::vector<int>{2, 3, 3, 4}));
	element->ClearDrawHooks();
}

TEST_F(TextScrollerTest, ThePageTicksItAndTwoKeysDriveItWhileTheScrollerOutlivesNone)
{
	auto scroller = std::make_unique<TextScroller>(element, 100, 2, false, TextScroller::kNoDelay, TextScroller::kNoDelay);
	element->PushDrawHook(scroller->GetOffsetHook());
	Page page;
	ScrollTickHandler* ticks = scroller->GetTickHandler();
	ticks->AddRef();
	page.AddListener(ticks);
	ScrollKeyHandler* keys = scroller->MakeKeyHandler(38, 40);
	ASSERT_NE(keys, nullptr);

	KeyEvent down{40, 0};
	EXPECT_TRUE(keys->KeyDown(nullptr, down));
	EXPECT_EQ(scroller->GetMode(), TextScroller::Forward);
	element->Draw();
	page.Tick(100);
	EXPECT_EQ(scroller->GetPosition(), 2) << "the page's tick moved it";
	KeyEvent other{13, 0};
	EXPECT_FALSE(keys->KeyDown(nullptr, other));
	EXPECT_FALSE(keys->KeyUp(nullptr, other));
	EXPECT_EQ(scroller->GetMode(), TextScroller::Forward) << "a third key leaves the mode";
	KeyEvent up{38, 0};
	EXPECT_TRUE(keys->KeyDown(nullptr, up));
	EXPECT_EQ(scroller->GetMode(), TextScroller::Backward);
	page.Tick(100);
	page.Tick(100);
	EXPECT_EQ(scroller->GetPosition(), 0) << "not below 0";
	EXPECT_TRUE(keys->KeyUp(nullptr, up));
	EXPECT_EQ(scroller->GetMode(), TextScroller::Stopped);
	// The mode's word keeps its other bits.
	scroller->SetMode(0x32);
	EXPECT_EQ(scroller->GetMode(), 2);

	// Gone first, the scroller leaves its hook and handlers harmless where they are held.
	keys->AddRef();
	scroller.reset();
	text->ownKeyState.absOffsetY = 7;
	element->Draw();
	EXPECT_EQ(text->ownKeyState.absOffsetY, 7);
	page.Tick(100);
	EXPECT_TRUE(keys->KeyDown(nullptr, down));
	keys->Release();
	EXPECT_TRUE(page.RemoveListener(ticks));
	EXPECT_EQ(page.ListenerCount(), 0u);
	EXPECT_FALSE(page.RemoveListener(ticks)) << "gone once";
	element->ClearDrawHooks();
}

} // namespace
} // namespace tarsk::test
