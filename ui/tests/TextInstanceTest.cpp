// The text instance's own layout choices: the default text, the ellipsis,
// justified lines, the auto-sized box and a slider that scrolls the lines
// that do not fit.
#include "UiTestSupport.h"

#include "ui/SliderInstance.h"

#include <string>
#include <vector>

namespace tarsk::test {
namespace {

class TextInstanceTest : public UiFixture {
protected:
	TextInstance* Text(const char16_t* string, Rect box)
	{
		auto* text = static_cast<TextInstance*>(AddChild(area, TypeText, "Text")->GetInstance());
		text->text = string;
		text->font = &font;
		text->ownKeyState.rect = box;
		return text;
	}
	// The pieces of the last draw as their texts.
	std::vector<std::u16string> Pieces() const
	{
		std::vector<std::u16string> out;
		for (const TextPiece& p : target.layouts.back().pieces)
			out.push_back(target.layouts.back().text.substr(p.start, p.length));
		return out;
	}

	EightPixelFont font;
	Area area;
};

TEST_F(TextInstanceTest, ANewTextShowsItsDefaultOnceItHasAFont)
{
	TextInstance fresh;
	EXPECT_EQ(fresh.text, u"New text");
	fresh.Draw();
	EXPECT_TRUE(target.layouts.back().pieces.empty()) << "no font, nothing";
	fresh.font = &font;
	fresh.Draw();
	EXPECT_EQ(Pieces(), (std::vector<std::u16string>{u"New text"}));
	EXPECT_EQ(target.calls.back().substr(0, 14), "text 00000008 ");
}

TEST_F(TextInstanceTest, TheEllipsisCutsToTheFirstLineThatFits)
{
	// Three full stops take 24 of the box's pixels.
	const struct {
		const char* name;
		const char16_t* text;
		int16_t width;
		const char16_t* shown;
	} cases[] = {
		{"a text that fits stays", u"abc", 80, u"abc"},
		{"a long one ends in three full stops", u"abcdefgh", 50, u"abc..."},
		{"a second line goes even though it fits", u"ab\ncd", 80, u"ab..."},
		{"a box narrower than the stops keeps only them", u"abc", 10, u"..."},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		TextInstance* text = Text(c.text, {0, c.width, 0, 100});
		text->ellipsis = true;
		// Wrapping gives way to the ellipsis.
		text->wrapping = true;
		text->Draw();
		EXPECT_EQ(target.layouts.back().lines, 1);
		EXPECT_EQ(Pieces(), (std::vector<std::u16string>{c.shown}));
		// An auto-sized text is never cut.
		text->autoSized = true;
		text->Draw();
		EXPECT_EQ(target.layouts.back().text, std::u16string(c.text));
	}
}

TEST_F(TextInstanceTest, JustifiedLinesSpreadTheirBlanksButNotTheLastOrBeforeAHardBreak)
{
	const struct {
		const char* name;
		const char16_t* text;
		std::vector<float> extras;
	} cases[] = {
		// 45 pixels: "aa bb" takes 40, so its one blank takes 5 more.
		{"wrapped lines but the last", u"aa bb cc dd ee", {5.0f, 5.0f, 0.0f}},
		{"a hard break ends a paragraph", u"aa bb\ncc dd", {0.0f, 0.0f}},
		{"a line without blanks", u"aaaa bb", {0.0f, 0.0f}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		TextInstance* text = Text(c.text, {0, 45, 0, 100});
		text->alignment = 3;
		text->wrapping = true;
		text->Draw();
		std::vector<float> extras;
		for (const TextPiece& p : target.layouts.back().pieces)
			extras.push_back(p.extraPerBlank);
		EXPECT_EQ(extras, c.extras);
	}
}

TEST_F(TextInstanceTest, AnAutoSizedBoxFollowsItsLinesFromTheElementsCorner)
{
	const struct {
		const char* name;
		int32_t alignment;
		const char16_t* text;
		Rect bounds;
	} cases[] = {
		{"left starts at the corner", 0, u"abcd", {100, 132, 10, 20}},
		{"centred on the left edge", 1, u"abcd", {84, 116, 10, 20}},
		{"right ends at the left edge", 2, u"abcd", {68, 100, 10, 20}},
		{"justified stays at the corner", 3, u"abcd", {100, 132, 10, 20}},
		{"the widest line and every line's leading", 0, u"ab\nabcdef", {100, 148, 10, 30}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		TextInstance* text = Text(c.text, {100, 300, 10, 200});
		text->alignment = c.alignment;
		text->autoSized = true;
		Rect r;
		text->GetBounds(r);
		EXPECT_EQ(r, c.bounds);
		text->autoSized = false;
		text->GetBounds(r);
		EXPECT_EQ(r, (Rect{100, 300, 10, 200})) << "without auto size the element's rectangle";
	}
	// An auto-sized right-aligned line is drawn ending at the element's left edge.
	TextInstance* text = Text(u"abcd", {100, 300, 10, 200});
	text->alignment = 2;
	text->autoSized = true;
	text->Draw();
	EXPECT_EQ(target.layouts.back().pieces.at(0).x, 100 - 32);
	// Without a font the box is the element's corner.
	text->font = nullptr;
	Rect r;
	text->GetBounds(r);
	EXPECT_EQ(r, (Rect{100, 100, 10, 10}));
	// A package's text of more lines than any screen holds reaches the last coordinate, no further.
	text->font = &font;
	text->alignment = 0;
	text->text = std::u16string(70000, u'\n');
	text->ownKeyState.leading = INT16_MAX;
	text->GetBounds(r);
	EXPECT_EQ(r.bottom, INT16_MAX);
	text->ownKeyState.leading = INT16_MIN;
	text->GetBounds(r);
	EXPECT_EQ(r.bottom, INT16_MIN);
}

TEST_F(TextInstanceTest, ALinkedSliderScrollsOnlyWhatDoesNotFit)
{
	TextInstance* text = Text(u"a\nb", {0, 100, 0, 30});
	Element* knob = AddChild(area, TypeSlider, "Slider");
	auto* slider = static_cast<SliderInstance*>(knob->GetInstance());
	text->sliderLinkId = knob->nameId;
	area.ResolveSliderLinks();
	ASSERT_EQ(text->followedKnob, slider);
	// Two lines of 10 fit the 30-pixel box: nothing to scroll.
	slider->SetValue(5.0f);
	text->Draw();
	EXPECT_EQ(slider->GetMaximum(), 0);
	const float top = target.layouts.back().pieces.at(0).y;
	EXPECT_EQ(top, 480 - 10) << "the text stays where it is";
	// Five lines overflow by 20 pixels: half way along, the text moves up 10.
	text->text = u"a\nb\nc\nd\ne";
	text->OnTextChanged();
	EXPECT_EQ(slider->GetMaximum(), 100);
	text->Draw();
	EXPECT_EQ(slider->GetMaximum(), 1000);
	EXPECT_EQ(target.layouts.back().pieces.at(0).y, top);
	slider->SetValue(500.0f);
	text->Draw();
	EXPECT_EQ(target.layouts.back().pieces.at(0).y, top + 10);
	slider->SetValue(1000.0f);
	text->Draw();
	EXPECT_EQ(target.layouts.back().pieces.at(4).y, 480 - 30) << "at the end the last line sits at the bottom";
	// In marker mode the host's empty range is left alone and scrolls nothing.
	text->state |= TextInstance::kMarkerMode;
	slider->SetRange(0, 0);
	text->Draw();
	EXPECT_EQ(slider->GetMaximum(), 0);
	EXPECT_EQ(target.layouts.back().pieces.at(0).y, top);
	// Unlinked, the text scrolls back and leaves the slider's clients.
	text->ownKeyState.offsetY = 0.7f;
	text->SetSlider(nullptr);
	EXPECT_EQ(text->ownKeyState.offsetY, 0.0f);
	EXPECT_EQ(text->followedKnob, nullptr);
}

} // namespace
} // namespace tarsk::test
