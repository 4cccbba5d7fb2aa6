// The edit box through the page's own event path: typed Latin-1 characters,
// the limit, the mask, upper case, the filter, auto advance, the caret keys
// and clicks, Escape and Enter, and what it draws.
#include "UiTestSupport.h"

#include "ui/EditBoxInstance.h"
#include "ui/TextHelpers.h"

#include <functional>
#include <string>
#include <vector>

namespace tarsk::test {
namespace {

// Every glyph 10 pixels wide.
class BoxFont : public Font {
public:
	BoxFont() { height_ = 10; }
	int CharAdvance(char16_t) const override { return 10; }
};

// One input to the box. What value holds depends on kind: a character for Type, a key code for
// Down and Up, and a page x for Click.
struct BoxInput {
	enum Kind { Type, Down, Up, Click } kind;
	uint32_t value;
};

BoxInput Typed(char16_t c) { return {BoxInput::Type, c}; }
BoxInput Pressed(uint32_t code) { return {BoxInput::Down, code}; }
BoxInput Released(uint32_t code) { return {BoxInput::Up, code}; }
// The cast keeps the bits of a negative x, and Send casts back to int16_t, so the sign survives
// the trip through the unsigned value.
BoxInput Clicked(int16_t x) { return {BoxInput::Click, static_cast<uint32_t>(x)}; }

std::vector<BoxInput> TypedText(const char16_t* text)
{
	std::vector<BoxInput> inputs;
	for (; *text; ++text)
		inputs.push_back(Typed(*text));
	return inputs;
}

// Sets up an edit box on a page with a button as its right neighbour and another below it. The
// field and the caret are areas of their own, which the box reaches through its two links. The
// tests send input to the page, not to the box, so focus and neighbour moves are exercised as
// well.
class EditBoxTest : public UiFixture {
protected:
	void SetUp() override
	{
		UiFixture::SetUp();
		Element* text = AddChild(field, TypeText, "Text");
		style = static_cast<TextInstance*>(text->GetInstance());
		// Three characters fit the field, whose text starts 10 pixels in.
		style->ownKeyState.rect = {10, 40, 0, 20};
		style->font = &font;
		caretChild = AddChild(caret, TypeRectShape, "Caret");
		box = AddControl(page, TypeEditBox, "Edit");
		edit = static_cast<EditBoxInstance*>(box->GetInstance());
		// The box draws through these links: the field shows the text in the style of its text
		// child, and the caret area is placed after the visible characters.
		edit->fieldLink.SetTarget(nullptr, &field);
		edit->caretLink.SetTarget(nullptr, &caret);
		edit->ownKeyState.x = 100;
		edit->ownKeyState.y = 50;
		right = AddControl(page, TypeButton, "Right");
		below = AddControl(page, TypeButton, "Below");
		// Neighbours are stored as name ids, so both buttons must be on the page before
		// ResolveNeighbours looks them up.
		box->neighbourIds[DirRight] = right->nameId;
		box->neighbourIds[DirDown] = below->nameId;
		page.ResolveNeighbours();
		handler = new RecordingHandler(log, "h");
		handler->AddRef();
		box->AddEventHandler(handler);
	}
	// Characters and keys share KeyDown: a character travels under the code keys::Character with
	// its value in the second field, while a plain key carries 0 there. A click is a press and a
	// release at the same point. Its y of 60 lies within the box, which starts at y 50 and whose
	// text is 20 high.
	void Send(const BoxInput& input)
	{
		switch (input.kind) {
		case BoxInput::Type: page.KeyDown(KeyEvent{keys::Character, static_cast<uint16_t>(input.value)}); break;
		case BoxInput::Down: page.KeyDown(KeyEvent{input.value, 0}); break;
		case BoxInput::Up: page.KeyUp(KeyEvent{input.value, 0}); break;
		case BoxInput::Click: {
			PointerEvent at{1, static_cast<int16_t>(input.value), 60};
			page.MouseDown(at);
			page.MouseUp(at);
			break;
		}
		}
	}

	// The handlers write to it until the page goes.
	std::vector<std::string> log;
	BoxFont font;
	ButtonArea field;
	Area caret;
	// Members are destroyed in reverse order, so the page goes before the caret, field, font and
	// log declared above it, which its elements still point to. Keep it below them.
	Page page;
	TextInstance* style = nullptr;
	Element* caretChild = nullptr;
	InteractiveElement* box = nullptr;
	InteractiveElement* right = nullptr;
	InteractiveElement* below = nullptr;
	EditBoxInstance* edit = nullptr;
	RecordingHandler* handler = nullptr;
};

// One row of the table: the options setUp applies, the text before the focus arrives, the inputs,
// and the state expected after the last of them. text is what the box stores and shown what it
// displays, which differ only under a mask. focused names the element that ends up with the focus.
struct BoxCase {
	const char* name;
	std::function<void(EditBoxInstance&, InteractiveElement& right)> setUp;
	const char16_t* start;
	std::vector<BoxInput> inputs;
	const char16_t* text;
	const char16_t* shown;
	uint16_t cursor;
	bool editing;
	const char* focused;
};

// All rows run on the same page and box, so the loop puts each option back to its default before a
// row applies its own.
TEST_F(EditBoxTest, EachInputLeavesTheTextCursorAndFocusItShould)
{
	const auto none = [](EditBoxInstance&, InteractiveElement&) {};
	const auto join = [](std::vector<BoxInput> a, const std::vector<BoxInput>& b) {
		a.insert(a.end(), b.begin(), b.end());
		return a;
	};
	// The caret key row runs: Home puts the caret at 0 in "abcd", Right at 1, X gives "aXbcd" with
	// the caret at 2, Delete takes the b, Left goes to 1 and Backspace takes the a, leaving "Xcd"
	// with the caret at 0. In the click rows the text starts at x 110 and half a space is 5
	// pixels, so the line lies at 105: 104 sends the caret to the end and 106 to the start.
	const BoxCase cases[] = {
		{"typed characters go in at the cursor", none, u"", TypedText(u"abc"), u"abc", u"abc", 3, true, "Edit"},
		{"a limit of 3 refuses the fourth", [](EditBoxInstance& e, InteractiveElement&) { e.limit = 3; }, u"",
		 TypedText(u"abcd"), u"abc", u"abc", 3, true, "Edit"},
		{"controls below 32 are refused", none, u"",
		 {Typed(u'a'), Typed(0x1F), Typed(u'\n'), Typed(u'\t'), Typed(u'b')}, u"ab", u"ab", 2, true, "Edit"},
		{"Latin-1 letters and signs go in unchanged", none, u"", TypedText(u"\u00e9\u00df\u00ff\u00f7\u00a3"),
		 u"\u00e9\u00df\u00ff\u00f7\u00a3", u"\u00e9\u00df\u00ff\u00f7\u00a3", 5, true, "Edit"},
		{"upper case capitalises the letters that have a Latin-1 capital",
		 [](EditBoxInstance& e, InteractiveElement&) { e.upperCase = 1; }, u"",
		 TypedText(u"a\u00e9\u00fe\u00df\u00ff\u00f71z"), u"A\u00c9\u00de\u00df\u00ff\u00f71Z",
		 u"A\u00c9\u00de\u00df\u00ff\u00f71Z", 8, true, "Edit"},
		{"the mask shows one mask character a character",
		 [](EditBoxInstance& e, InteractiveElement&) { e.SetPasswordChar(u'*'); }, u"",
		 {Typed(u'a'), Typed(u'b'), Typed(u'c'), Typed(keys::Backspace)}, u"ab", u"**", 2, true, "Edit"},
		{"the filter refuses what it answers false to",
		 [](EditBoxInstance& e, InteractiveElement&) {
			 // True lets a character in and false refuses it, so this filter drops the digits of
			 // "a1b2" and keeps "ab".
			 e.filter = [](const KeyEvent& k) { return k.character < u'0' || k.character > u'9'; };
		 },
		 u"", TypedText(u"a1b2"), u"ab", u"ab", 2, true, "Edit"},
		{"backspace at the start and delete at the end change nothing", none, u"ab",
		 {Pressed(keys::Home), Typed(keys::Backspace), Pressed(keys::End), Pressed(keys::Delete)}, u"ab", u"ab", 2, true,
		 "Edit"},
		{"the caret keys move and edits land at the caret", none, u"abcd",
		 {Pressed(keys::Home), Pressed(keys::Right), Typed(u'X'), Pressed(keys::Delete), Pressed(keys::Left),
		  Typed(keys::Backspace)},
		 u"Xcd", u"Xcd", 0, true, "Edit"},
		{"Escape gives back the text the focus found", none, u"old",
		 {Typed(u'x'), Typed(u'y'), Pressed(keys::Escape), Released(keys::Escape)}, u"old", u"old", 3, false, "Edit"},
		{"the pad's back key is an Escape too", none, u"old", {Typed(u'x'), Released(keys::PadBack)}, u"old", u"old", 3,
		 false, "Edit"},
		{"Enter keeps the typed text", none, u"old", {Typed(u'x'), Pressed(keys::Enter), Released(keys::Enter)}, u"oldx",
		 u"oldx", 4, false, "Edit"},
		{"auto advance moves right at the limit and ends editing",
		 [](EditBoxInstance& e, InteractiveElement&) {
			 // The second character fills the limit, and that alone moves the focus on; no key is
			 // needed.
			 e.limit = 2;
			 e.autoAdvance = 1;
		 },
		 u"", TypedText(u"ab"), u"ab", u"ab", 2, false, "Right"},
		{"auto advance moves down without an enabled right neighbour",
		 [](EditBoxInstance& e, InteractiveElement& r) {
			 e.limit = 2;
			 e.autoAdvance = 1;
			 // A disabled neighbour is passed over, so the move falls through to the one below.
			 r.SetEnabled(false);
		 },
		 u"", TypedText(u"ab"), u"ab", u"ab", 2, false, "Below"},
		{"Tab moves right, and down without a right neighbour",
		 [](EditBoxInstance&, InteractiveElement& r) { r.SetEnabled(false); }, u"", {Typed(u'a'), Pressed(keys::Tab)},
		 u"a", u"a", 1, false, "Below"},
		{"a click in a character's left half puts the caret before it", none, u"abc",
		 // The box is at x 100 and its text 10 pixels in: 'b' spans 120 to 130.
		 {Pressed(keys::Home), Clicked(124)}, u"abc", u"abc", 1, true, "Edit"},
		{"a click in a character's right half puts the caret after it", none, u"abc",
		 {Pressed(keys::Home), Clicked(126)}, u"abc", u"abc", 2, true, "Edit"},
		{"a click more than half a space left of the text puts the caret at its end", none, u"abc",
		 {Pressed(keys::Home), Clicked(104)}, u"abc", u"abc", 3, true, "Edit"},
		{"a click within half a space left of the text puts the caret at its start", none, u"abc",
		 {Pressed(keys::End), Clicked(106)}, u"abc", u"abc", 0, true, "Edit"},
		{"typing after a limit lowered below the text stays refused",
		 [](EditBoxInstance& e, InteractiveElement&) { e.limit = 2; }, u"",
		 join(TypedText(u"ab"), {Typed(u'c')}), u"ab", u"ab", 2, true, "Edit"},
	};
	for (const BoxCase& c : cases) {
		SCOPED_TRACE(c.name);
		// Some rows disable this button, which would send the focus down in later rows that expect
		// it to go right.
		right->SetEnabled(true);
		// Dropping the focus first ends any editing the last row left open, so that SetFocus below
		// is a real change and starts a new edit.
		page.SetFocus(nullptr);
		edit->limit = 0;
		edit->upperCase = 0;
		edit->autoAdvance = 0;
		edit->filter = nullptr;
		edit->SetPasswordChar(0);
		// The limit is 0 here, which means none, so the start text goes in whole. It must also be
		// set before the focus arrives, since Escape returns to the text found then.
		edit->SetText(c.start);
		c.setUp(*edit, *right);
		page.SetFocus(box);
		std::u16string visible;
		// The string itself is not used. Asking for it makes the window carry out its pending
		// reset, so the inputs start from a settled window and cursor.
		edit->GetWindow().GetVisibleText(visible);
		for (const BoxInput& input : c.inputs)
			Send(input);
		EXPECT_EQ(edit->GetText(), std::u16string(c.text));
		EXPECT_EQ(edit->GetShownText(), std::u16string(c.shown));
		EXPECT_EQ(edit->GetWindow().GetCursor(), c.cursor);
		EXPECT_EQ(edit->IsEditing(), c.editing);
		// An assert, because the next line dereferences the focused element.
		ASSERT_NE(page.GetFocused(), nullptr);
		EXPECT_EQ(page.GetFocused()->nameId, NameCrc(c.focused));
	}
}

TEST_F(EditBoxTest, EnterActivatesAndEscapeEscapesThroughTheHandlers)
{
	page.SetFocus(box);
	// Drops whatever the focus change logged, leaving the entries of the keys alone to compare.
	log.clear();
	Send(Pressed(keys::Enter));
	Send(Released(keys::Enter));
	// Escape is sent as a release with no press before it, and the handlers still get their
	// Escape.
	Send(Released(keys::Escape));
	EXPECT_EQ(log, (std::vector<std::string>{"h:KeyDown", "h:Activate", "h:Escape"}));
	// A key the box does not use is the handlers' to answer.
	auto* consuming = new RecordingHandler(log, "c", true);
	consuming->AddRef();
	box->AddEventHandler(consuming);
	// The same key is answered true while the consuming handler is on the box and false once it is
	// popped, so the answer comes from the handlers and not from the box.
	EXPECT_TRUE(page.KeyDown(KeyEvent{112, 0}));
	box->PopEventHandler()->Release();
	EXPECT_FALSE(page.KeyDown(KeyEvent{112, 0}));
}

TEST_F(EditBoxTest, SetTextKeepsTheLimitAndTheSixteenBitLength)
{
	// The twenty letters are cut after the fifteenth, o. With the limit at 0 the length is still
	// capped at kMaxLength, so that the window's 16-bit cursor can stand after the last character.
	edit->limit = 15;
	edit->SetText(u"abcdefghijklmnopqrst");
	EXPECT_EQ(edit->GetText(), u"abcdefghijklmno");
	edit->limit = 0;
	edit->SetText(std::u16string(70000, u'x'));
	EXPECT_EQ(edit->GetText().size(), EditBoxInstance::kMaxLength);
	page.SetFocus(box);
	Send(Typed(u'y'));
	EXPECT_EQ(edit->GetText().size(), EditBoxInstance::kMaxLength) << "a full text takes no more";
	Send(Pressed(keys::End));
	EXPECT_EQ(edit->GetWindow().GetCursor(), 65535);
}

TEST_F(EditBoxTest, ItDrawsTheVisibleTailInItsFieldAndTheCaretAfterIt)
{
	edit->SetText(u"abcdef");
	edit->Draw();
	// Asserts the count before indexing, so a draw that produced nothing fails here and does not
	// read past the end.
	ASSERT_EQ(target.texts.size(), 1u);
	EXPECT_EQ(target.texts[0], u"def") << "a set text shows its tail";
	// The caret stands after the visible text: 100 + 3 glyphs of 10.
	ASSERT_EQ(target.calls.size(), 2u);
	// Searching backwards from position 0 can only match at the start, which makes this a test for
	// the prefix.
	EXPECT_EQ(target.calls[1].rfind("rect ", 0), 0u);
	EXPECT_NE(target.calls[1].find(" 130 150 50 70 "), std::string::npos) << target.calls[1];
	// The field and the caret show the box's position; masked, the field shows the mask.
	edit->SetPasswordChar(u'#');
	target.texts.clear();
	edit->Draw();
	// Six characters are set but three marks appear: the window is cut to the field's width under
	// a mask too.
	EXPECT_EQ(target.texts.at(0), u"###");
	// Without a field nothing is drawn and the bounds are empty at the position.
	edit->fieldLink.SetTarget(nullptr, nullptr);
	target.calls.clear();
	edit->Draw();
	EXPECT_TRUE(target.calls.empty());
	Rect bounds;
	// With no field there is no width to add, so left and right meet at the box's own x.
	edit->GetBounds(bounds);
	EXPECT_EQ(bounds.left, 100);
	EXPECT_EQ(bounds.right, 100);
	EXPECT_EQ(bounds.top, 50);
}

TEST_F(EditBoxTest, TheFocusShowsTheStateFrameAndStartsTheCaretAtItsStart)
{
	field.SetMsPerFrame(10);
	// The caret is hidden and moved to 70 first, so that showing it and sending it back to 0 can
	// only be the work of the focus.
	caret.SetVisible(false, false);
	caret.SetTime(70, false);
	edit->caretLink.SetTimeMode(1);
	page.SetFocus(box);
	// Frame 30 at 10 ms a frame is 300.
	EXPECT_EQ(field.GetTime(), 300u) << "SELECTED starts at frame 30";
	EXPECT_EQ(edit->savedTime, 300u);
	EXPECT_TRUE(caret.IsVisible());
	EXPECT_EQ(caret.GetTime(), 0u);
	EXPECT_TRUE(caret.IsPlaying());
	page.SetFocus(nullptr);
	EXPECT_FALSE(caret.IsVisible());
	EXPECT_FALSE(caret.IsPlaying());
	// Losing the focus takes the field back from the selected frames to its start.
	EXPECT_EQ(field.GetTime(), 0u);
}

TEST_F(EditBoxTest, AnEditBoxShownInsideItsOwnFieldStopsAtTheNestingDepth)
{
	// The inner box sits in the very area it uses as its field, so drawing the field draws the
	// inner box, which draws the field again. Only the refusal of a further push ends the descent.
	auto* inner = static_cast<EditBoxInstance*>(AddControl(field, TypeEditBox, "Inner")->GetInstance());
	inner->fieldLink.SetTarget(nullptr, &field);
	edit->SetText(u"abc");
	edit->Draw();
	EXPECT_FALSE(target.texts.empty());
	Rect bounds;
	// Asking for the bounds and ticking meet the same loop as drawing, so each of them has to come
	// back as well.
	edit->GetBounds(bounds);
	edit->Tick(0, 16);
	EXPECT_EQ(GetDrawContext()->GetPositionDepth(), 0) << "every level pushed is popped";
}

TEST(UpperLatin1Test, LettersWithALatin1CapitalTakeIt)
{
	// The capitals lie 0x20 below their small letters, as 0xE0 to 0xC0. Inside that range 0xF7 is
	// the division sign, and 0xDF, 0xFF and 0xB5 have no capital within Latin-1, so they stay. The
	// brace comes right after z and 0x100 is the first value past Latin-1, which test the upper
	// edges.
	const std::pair<char16_t, char16_t> cases[] = {
		{u'a', u'A'}, {u'z', u'Z'}, {u'A', u'A'}, {u'1', u'1'}, {0xE0, 0xC0}, {0xFE, 0xDE},
		{0xF7, 0xF7}, {0xDF, 0xDF}, {0xFF, 0xFF}, {0xB5, 0xB5}, {0x100, 0x100}, {u'{', u'{'},
	};
	for (const auto& [in, out] : cases)
		EXPECT_EQ(UpperLatin1(in), out) << static_cast<int>(in);
}

} // namespace
} // namespace tarsk::test
