// The edit field's window: which characters fit, where the cursor and the
// visible window go after each edit and cursor move, and that no text, however
// long or changed beneath it, takes an index outside it.
#include "ui/EditFieldWindow.h"
#include "ui/Font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarsk::test {
namespace {

// Every glyph 10 pixels wide but 'i', 4.
class WindowFont : public Font {
public:
	int CharAdvance(char16_t c) const override { return c == u'i' ? 4 : 10; }
};

// One fit to measure. Going backward, from is the index after the last character and expected the
// first one that fits; going forward, from is the first character and expected the index after the
// last that fits.
struct WindowFitCase {
	const char* name;
	int32_t width;
	float scale;
	float spacing;
	const char16_t* text;
	bool backward;
	std::size_t from;
	uint16_t expected;
	bool room;
};

TEST(EditFieldWindowTest, FittingCountsEqualWidthInAndLeavesRoomOnlyBelowIt)
{
	// A width equal to the field's still fits, but then no room is left. Room is also false
	// whenever a character had to be left out: in 29 pixels two glyphs take 20, and the 9 left
	// over do not count. In "aiiia" the last a and three thin letters take 10 + 12 = 22, and the
	// first a would make 32, so the fit stops at index 1.
	const WindowFitCase cases[] = {
		{"three exactly fill 30", 30, 1.0f, 0.0f, u"abc", true, 3, 0, false},
		{"three leave room in 31", 31, 1.0f, 0.0f, u"abc", true, 3, 0, true},
		{"two of three fit 29", 29, 1.0f, 0.0f, u"abc", true, 3, 1, false},
		{"thin letters fit more", 30, 1.0f, 0.0f, u"aiiia", true, 5, 1, false},
		{"forward stops at the fourth", 30, 1.0f, 0.0f, u"abcd", false, 0, 3, false},
		{"forward reaches the end with room", 45, 1.0f, 0.0f, u"abcd", false, 0, 4, true},
		{"forward from the middle", 30, 1.0f, 0.0f, u"abcd", false, 2, 4, true},
		// ceil(0.5 + 20 * 1.5) = 31.
		{"scaled and spaced widths round up", 31, 1.5f, 0.5f, u"ab", true, 2, 0, false},
		{"one pixel short keeps one", 30, 1.5f, 0.5f, u"ab", true, 2, 1, false},
		{"an empty text fits with room", 10, 1.0f, 0.0f, u"", true, 0, 0, true},
		{"an index past the text is the text's end", 100, 1.0f, 0.0f, u"ab", false, 9, 2, true},
	};
	WindowFont font;
	for (const WindowFitCase& c : cases) {
		SCOPED_TRACE(c.name);
		// The window keeps a pointer to this string, so the string is declared first and outlives
		// it.
		const std::u16string text = c.text;
		EditFieldWindow window;
		window.SetText(&text);
		window.SetFont(&font);
		window.SetWidth(c.width);
		window.SetScale(c.scale);
		window.SetLetterSpacing(c.spacing);
		// Starts as the opposite of the expected value, so a call that never writes it fails the
		// check.
		bool room = !c.room;
		const uint16_t got = c.backward ? window.FitBackward(c.from, &room) : window.FitForward(c.from, &room);
		EXPECT_EQ(got, c.expected);
		EXPECT_EQ(room, c.room);
	}
}

enum class WindowOp { Type, Backspace, Delete, Left, Right, Home, End, Click };

// One operation and the state expected after it. The visible range runs from first up to but not
// including end, and cursor counts from the start of the text, not of the window.
struct WindowStep {
	WindowOp op;
	// The character to type, or for a Click the offset from the first visible character.
	char16_t character;
	uint16_t first, end, cursor;
	const char16_t* visible;
};

struct WindowCase {
	const char* name;
	const char16_t* start;
	int32_t alignment;
	std::vector<WindowStep> steps;
};

// Applies an edit to the text as the edit box does, then tells the window.
void Apply(EditFieldWindow& window, std::u16string& text, const WindowStep& step)
{
	switch (step.op) {
	case WindowOp::Type:
		// The text changes first and the window is told after. Until AfterInsert runs the cursor
		// still marks the place to insert at; once it has run, the cursor stands behind the new
		// character.
		text.insert(window.GetCursor(), 1, step.character);
		window.AfterInsert();
		break;
	case WindowOp::Backspace:
		// At 0 there is nothing to remove, and the unsigned subtraction below would wrap to an
		// index far outside the text, on which erase throws.
		if (window.GetCursor() > 0) {
			text.erase(window.GetCursor() - 1u, 1);
			window.AfterBackspace();
		}
		break;
	case WindowOp::Delete:
		// With the cursor at the end no character follows, so neither the text nor the window is
		// touched.
		if (window.GetCursor() < text.size()) {
			text.erase(window.GetCursor(), 1);
			window.AfterDelete();
		}
		break;
	case WindowOp::Left: window.CursorLeft(); break;
	case WindowOp::Right: window.CursorRight(); break;
	case WindowOp::Home: window.Home(); break;
	case WindowOp::End: window.End(); break;
	// The offset counts from the first visible character: with first at 3, an offset of 1 gives
	// cursor 4, and 40 is held at the text's end, 6.
	case WindowOp::Click: window.CursorOffset(step.character); break;
	}
}

TEST(EditFieldWindowTest, TheWindowFollowsTheCursorThroughEditsAndMoves)
{
	// The field holds three 10-pixel characters.
	const WindowCase cases[] = {
		{"typing scrolls to keep the cursor at the right edge", u"", 0,
		 {{WindowOp::Type, u'a', 0, 1, 1, u"a"}, {WindowOp::Type, u'b', 0, 2, 2, u"ab"}, {WindowOp::Type, u'c', 0, 3, 3, u"abc"},
		  {WindowOp::Type, u'd', 1, 4, 4, u"bcd"}, {WindowOp::Type, u'e', 2, 5, 5, u"cde"}}},
		{"home shows the head and end the tail", u"abcdef", 0,
		 {{WindowOp::Home, 0, 0, 3, 0, u"abc"}, {WindowOp::End, 0, 3, 6, 6, u"def"}, {WindowOp::Home, 0, 0, 3, 0, u"abc"}}},
		{"moving past either edge scrolls by one", u"abcdef", 0,
		 {{WindowOp::Home, 0, 0, 3, 0, u"abc"}, {WindowOp::Right, 0, 0, 3, 1, u"abc"}, {WindowOp::Right, 0, 0, 3, 2, u"abc"},
		  {WindowOp::Right, 0, 0, 3, 3, u"abc"}, {WindowOp::Right, 0, 1, 4, 4, u"bcd"}, {WindowOp::Left, 0, 1, 4, 3, u"bcd"},
		  {WindowOp::Left, 0, 1, 4, 2, u"bcd"}, {WindowOp::Left, 0, 1, 4, 1, u"bcd"}, {WindowOp::Left, 0, 0, 3, 0, u"abc"},
		  {WindowOp::Left, 0, 0, 3, 0, u"abc"}}},
		{"a backspace at the left edge shows one character before the cursor", u"abcdef", 0,
		 {{WindowOp::End, 0, 3, 6, 6, u"def"}, {WindowOp::Left, 0, 3, 6, 5, u"def"}, {WindowOp::Left, 0, 3, 6, 4, u"def"},
		  {WindowOp::Left, 0, 3, 6, 3, u"def"}, {WindowOp::Left, 0, 2, 5, 2, u"cde"}, {WindowOp::Backspace, 0, 0, 3, 1, u"acd"}}},
		{"a backspace at the tail pulls the window back", u"abcdef", 0,
		 {{WindowOp::End, 0, 3, 6, 6, u"def"}, {WindowOp::Backspace, 0, 2, 5, 5, u"cde"}, {WindowOp::Backspace, 0, 1, 4, 4, u"bcd"}}},
		{"a right-aligned field pulls its window back on backspace at the tail", u"abcdef", 2,
		 {{WindowOp::End, 0, 3, 6, 6, u"def"}, {WindowOp::Backspace, 0, 2, 5, 5, u"cde"}}},
		{"backspace at the start and delete at the end change nothing", u"ab", 0,
		 {{WindowOp::Home, 0, 0, 2, 0, u"ab"}, {WindowOp::Backspace, 0, 0, 2, 0, u"ab"}, {WindowOp::End, 0, 0, 2, 2, u"ab"},
		  {WindowOp::Delete, 0, 0, 2, 2, u"ab"}}},
		{"delete pulls the following characters in", u"abcdef", 0,
		 {{WindowOp::Home, 0, 0, 3, 0, u"abc"}, {WindowOp::Delete, 0, 0, 3, 0, u"bcd"}, {WindowOp::End, 0, 2, 5, 5, u"def"},
		  {WindowOp::Left, 0, 2, 5, 4, u"def"}, {WindowOp::Delete, 0, 1, 4, 4, u"cde"}}},
		{"deleting everything empties the window", u"a", 0,
		 {{WindowOp::Home, 0, 0, 1, 0, u"a"}, {WindowOp::Delete, 0, 0, 0, 0, u""}}},
		{"a click lands on the visible character, never past the text", u"abcdef", 0,
		 {{WindowOp::End, 0, 3, 6, 6, u"def"}, {WindowOp::Click, 1, 3, 6, 4, u"def"}, {WindowOp::Click, 40, 3, 6, 6, u"def"}}},
	};
	// Two rows are worth tracing. With "cde" shown and the cursor at 2, a backspace removes the b
	// and moves the cursor to 1; the window then starts at 0, so that the a before the cursor can
	// be seen. With "bcdef" showing "def" and the cursor at 4, a delete takes the f, and the
	// window slides back from 2 to 1 to stay full with "cde".
	WindowFont font;
	for (const WindowCase& c : cases) {
		SCOPED_TRACE(c.name);
		std::u16string text = c.start;
		EditFieldWindow window;
		window.SetText(&text);
		window.SetFont(&font);
		window.SetWidth(30);
		window.SetAlignment(c.alignment);
		// Marks the window so that the next look lays it out from the tail with the cursor at the
		// end. A row that starts with text then opens with Home or End, which sets the cursor
		// explicitly.
		window.MarkReset();
		std::u16string visible;
		// The first look takes the text from its tail.
		window.GetVisibleText(visible);
		int n = 0;
		for (const WindowStep& step : c.steps) {
			// The step's number goes into the trace, since the steps have no names of their own.
			SCOPED_TRACE(n++);
			Apply(window, text, step);
			// Read before the indices are checked, because a look at the text can itself move
			// them.
			window.GetVisibleText(visible);
			EXPECT_EQ(window.GetFirst(), step.first);
			EXPECT_EQ(window.GetEnd(), step.end);
			EXPECT_EQ(window.GetCursor(), step.cursor);
			EXPECT_EQ(visible, std::u16string(step.visible));
		}
	}
}

TEST(EditFieldWindowTest, ASetTextIsShownFromItsTailAtTheNextLook)
{
	WindowFont font;
	const std::u16string text = u"abcdef";
	EditFieldWindow window;
	window.SetText(&text);
	window.SetFont(&font);
	window.SetWidth(30);
	window.MarkReset();
	// Marking only records the wish: first is still 0 until GetVisibleText does the work, which
	// then gives the range 3 to 6 and the cursor at 6.
	EXPECT_TRUE(window.IsResetPending());
	EXPECT_EQ(window.GetFirst(), 0);
	std::u16string visible;
	window.GetVisibleText(visible);
	EXPECT_FALSE(window.IsResetPending());
	EXPECT_EQ(visible, u"def");
	EXPECT_EQ(window.GetCursor(), 6);
}

TEST(EditFieldWindowTest, NoTextTakesAnIndexOutsideIt)
{
	WindowFont font;
	// Longer than the 16-bit indices reach: the window sees its first 65535 characters.
	std::u16string text(70000, u'x');
	EditFieldWindow window;
	window.SetText(&text);
	window.SetFont(&font);
	window.SetWidth(30);
	window.End();
	EXPECT_EQ(window.GetCursor(), 65535);
	EXPECT_EQ(window.GetEnd(), 65535);
	// Three glyphs of 10 fill the 30 pixels, so the window starts at 65535 - 3.
	EXPECT_EQ(window.GetFirst(), 65532);
	// One more step in a uint16_t would come out as 0, so the cursor has to stop at the end.
	window.CursorRight();
	EXPECT_EQ(window.GetCursor(), 65535) << "the cursor never wraps to 0";
	// The text shrinks beneath the window: every index comes back inside it.
	text = u"ab";
	std::u16string visible;
	window.GetVisibleText(visible);
	EXPECT_LE(window.GetEnd(), 2);
	EXPECT_LE(window.GetFirst(), window.GetEnd());
	EXPECT_LE(window.GetCursor(), 2);
	window.CursorRight();
	// Called with nothing deleted and the cursor already at the end: the range must still close at
	// the text's length.
	window.AfterDelete();
	EXPECT_LE(window.GetCursor(), 2);
	EXPECT_EQ(window.GetEnd(), 2);
	// Without a text every operation is a no-op.
	EditFieldWindow empty;
	empty.AfterInsert();
	empty.AfterBackspace();
	empty.End();
	// visible still holds the characters read above, so finding it empty shows that the call
	// clears its output even without a text.
	empty.GetVisibleText(visible);
	EXPECT_TRUE(visible.empty());
	EXPECT_EQ(empty.GetCursor(), 0);
}

} // namespace
} // namespace tarsk::test
