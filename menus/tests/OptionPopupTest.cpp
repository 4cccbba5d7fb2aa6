// The option popup and the context menu of the front end's manager, driven
// with keys and the pointer as the viewport hands them over: rows shown and
// chosen, typed values, greyed-out commands, placement on the screen, and
// every way of closing telling the caller once.
#include "MenusTestSupport.h"

#include "menus/ElementGeometry.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/AreaInstance.h"

#include "menus/PageUtilities.h"

namespace menustest {
namespace {

using tarsk::NameCrc;

// Every answer, as "accept 2 5 TEXT", "cancel ..." or "highlight ...".
struct FRecordingOptions : IOptionCallback {
	// The tests compare this whole vector, so an answer that comes twice or not at all fails them
	// just as a wrong one does.
	std::vector<std::string> Heard;
	bool bEmptyAllowed = false;
	void Note(const char* What, int16_t Index, int32_t Value, const FString& Text)
	{
		// Index 2, value 5 and text "AB" give "accept 2 5 AB". An empty text leaves the space at
		// the end, which is why one test below expects "accept 0 0 ".
		std::string Line = std::string(What) + " " + std::to_string(Index) + " " + std::to_string(Value) + " ";
		// Each character is cut to a single byte, so a test's texts have to stay within ASCII to
		// compare faithfully.
		for (INT i = 0; i < Text.Len(); ++i) Line += static_cast<char>(Text[i]);
		Heard.push_back(Line);
	}
	void OnOptionAccept(int16_t Index, int32_t Value, const FString& Text) override { Note("accept", Index, Value, Text); }
	void OnOptionCancel(int16_t Index, int32_t Value, const FString& Text) override { Note("cancel", Index, Value, Text); }
	// Nothing is recorded for a highlight, so the expected vectors hold accepts and cancels only.
	void OnOptionHighlight(int16_t, int32_t, const FString&) override {}
	bool IsEmptyValueAllowed() const override { return bEmptyAllowed; }
};

// The number in a text is the row's index: Items(3) gives ROW0, ROW1 and ROW2. An answer's index
// and text can therefore be checked against each other.
TArray<FString> Items(int Count)
{
	TArray<FString> Out;
	for (int i = 0; i < Count; ++i) Out.AddItem(FString::Printf(TEXT("ROW%i"), i));
	return Out;
}

// Each test starts with P_MenuGameType on top and expects that page back once the dialog has
// closed.
class OptionPopupTest : public MenusFixture {
protected:
	COptionPopup& Popup() const { return Manager()->OptionPopup; }
	CContextMenu& Menu() const { return Manager()->ContextMenu; }
	size_t StackDepth() const { return Manager()->GetPageStack()->GetEntries().size(); }
	// Sends one typed key per character, "\b" being the backspace. The cast through unsigned char
	// keeps a byte above 127 from arriving as a negative number.
	void Type(const char* Text)
	{
		for (const char* C = Text; *C; ++C) Manager()->SendTypedKey(static_cast<unsigned char>(*C), 0, nullptr);
	}
	// A press without a release. The page stack gets the pointer's position first, and the event
	// carries the same coordinates.
	void ClickAt(int16_t X, int16_t Y)
	{
		tarsk::PointerEvent Event;
		Event.buttons = 1;
		Event.x = X;
		Event.y = Y;
		Manager()->GetPageStack()->SetPointerPosition(X, Y);
		Manager()->GetPageStack()->MouseDown(Event);
	}
	// The dialogs get this object's address, so it is a member that lives as long as the test.
	// Every test has its own fixture and so begins with nothing heard.
	FRecordingOptions Callback;
};

TEST_F(OptionPopupTest, TheShippedSystemPackageHoldsBothDialogs)
{
	EXPECT_TRUE(Popup().IsInitialised());
	EXPECT_TRUE(Menu().IsInitialised());
	EXPECT_TRUE(Manager()->bInitialised);
}

TEST_F(OptionPopupTest, AListShowsAtMostSevenRowsCentredAndAnswersWithTheChosenRow)
{
	struct FCase
	{
		int Count, Selected, Shown;
	};
	// Ten rows are more than the list shows, so seven are visible; three rows all fit.
	for (const FCase& C : {FCase{10, 4, 7}, FCase{3, 2, 3}})
	{
		Callback.Heard.clear();
		ASSERT_TRUE(Manager()->ShowOptionPopup(Items(C.Count), C.Selected, &Callback));
		ASSERT_EQ(TopPageId(), NameCrc("P_OptionPopup"));
		tarsk::ListInstance* List = Popup().GetList();
		EXPECT_EQ(List->GetRowCount(), C.Count);
		EXPECT_EQ(List->GetVisibleCount(), C.Shown);
		EXPECT_EQ(List->GetSelected(), C.Selected);
		tarsk::Rect Bounds{};
		List->GetBounds(Bounds);
		// The middle of a screen 640 wide is 320. The tolerance of 1 covers the integer halving of
		// an odd sum.
		EXPECT_NEAR((Bounds.left + Bounds.right) / 2, 320, 1) << "centred across the screen";
		// The first key moves the selection up one row and the second accepts it. From row 4 of
		// ten the answer is "accept 3 0 ROW3", from row 2 of three "accept 1 0 ROW1". The value is
		// 0 because the call passes none.
		Press(38);
		Press(13);
		EXPECT_EQ(TopPageId(), NameCrc("P_MenuGameType"));
		EXPECT_EQ(Callback.Heard, std::vector<std::string>({"accept " + std::to_string(C.Selected - 1) + " 0 ROW" + std::to_string(C.Selected - 1)}));
		EXPECT_FALSE(Popup().IsOpen());
	}
}

TEST_F(OptionPopupTest, ShowingItAgainOnTopRefreshesTheRowsWithoutASecondPage)
{
	ASSERT_TRUE(Manager()->ShowOptionPopup(Items(5), 0, &Callback));
	// Taken while the popup is already open, so the same depth after the second call means its
	// page was reused and not pushed again.
	const size_t Depth = StackDepth();
	ASSERT_TRUE(Manager()->ShowOptionPopup(Items(2), 1, &Callback));
	EXPECT_EQ(StackDepth(), Depth);
	EXPECT_EQ(Popup().GetList()->GetRowCount(), 2);
	Press(27);
	// The cancel carries the refreshed selection and text. It is also the only line, so replacing
	// the first set of rows gave no answer of its own.
	EXPECT_EQ(Callback.Heard, std::vector<std::string>({"cancel 1 0 ROW1"}));
	EXPECT_EQ(TopPageId(), NameCrc("P_MenuGameType")) << "one Escape closes it";
}

TEST_F(OptionPopupTest, ATypedValueIsAcceptedEmptyOnlyWhenTheRowAllowsItAndEscapeReportsTheText)
{
	// The popup starts with "AB" and holds at most 4 characters. Of "CDE" the C and D fit and the
	// E is dropped; the backspace then takes the D, which leaves the "ABC" reported on cancel.
	Manager()->ShowOptionTextPopup(FString(TEXT("AB")), 4, &Callback);
	ASSERT_EQ(TopPageId(), NameCrc("P_OptionPopup"));
	EXPECT_TRUE(Popup().IsTextMode());
	Type("CDE");
	EXPECT_EQ(Popup().GetTypedText(), FString(TEXT("ABCD"))) << "no more than its length";
	Type("\b");
	Press(27);
	EXPECT_EQ(Callback.Heard, std::vector<std::string>({"cancel 0 0 ABC"}));
	EXPECT_EQ(TopPageId(), NameCrc("P_MenuGameType"));
	EXPECT_EQ(Manager()->TextHook, nullptr) << "typing goes back to the pages";

	// Accepting an empty text closes the popup either way. If the callback forbids empty values it
	// hears nothing, not even a cancel, so a caller must not count on an answer.
	for (bool Allowed : {false, true})
	{
		Callback.Heard.clear();
		Callback.bEmptyAllowed = Allowed;
		Manager()->ShowOptionTextPopup(FString(), 8, &Callback);
		Popup().Accept();
		EXPECT_EQ(Callback.Heard, Allowed ? std::vector<std::string>({"accept 0 0 "}) : std::vector<std::string>()) << Allowed;
		EXPECT_FALSE(Popup().IsOpen());
	}
}

TEST_F(OptionPopupTest, AMaskedValueShowsOneStarATypedCharacterAndReportsWhatWasTyped)
{
	tarsk::Element* Shown = FindChild(Popup().GetPage(), "L_Option");
	ASSERT_NE(Shown, nullptr);
	// Reads the label afresh on each call, since typing changes it. The cast is unchecked and
	// relies on L_Option being an area.
	auto ShownText = [&] { return static_cast<tarsk::AreaInstance*>(Shown->GetInstance())->label; };
	Manager()->ShowOptionTextPopup(FString(TEXT("AB")), 8, &Callback, true);
	EXPECT_EQ(ShownText(), u"**") << "a stored password is not shown either";
	Type("CD");
	EXPECT_EQ(ShownText(), u"****");
	Type("\b");
	EXPECT_EQ(ShownText(), u"***");
	Popup().Accept();
	// The mask changes only what is drawn: two stored and two typed characters less one deleted
	// come back as plain "ABC".
	EXPECT_EQ(Callback.Heard, std::vector<std::string>({"accept 0 0 ABC"}));

	Manager()->ShowOptionTextPopup(FString(TEXT("AB")), 8, &Callback);
	Type("C");
	EXPECT_EQ(ShownText(), u"ABC") << "the next plain popup shows its text again";
	Popup().Cancel();
}

TEST_F(OptionPopupTest, AContextMenuGreysOutTheCommandsOutsideItsMaskAndCarriesTheirValues)
{
	// Only two values for 34 commands, so the rows from 2 on have to do without one.
	TArray<FLOAT> Values;
	Values.AddItem(7.9f);
	Values.AddItem(-2.5f);
	TArray<FString> Commands = Items(34);
	// The mask has every bit set but bit 1, which greys out row 1 alone among rows 0 to 31. 34
	// commands reach two rows past its last bit.
	Manager()->ShowContextMenu(Commands, &Callback, &Values, 0xFFFFFFFDu);
	ASSERT_EQ(TopPageId(), NameCrc("P_ContextMenu"));
	tarsk::ListInstance* List = Menu().GetList();
	ASSERT_EQ(List->GetRowCount(), 34);
	// 7.9 becomes 7 and -2.5 becomes -2: the fraction is cut towards zero, where rounding down
	// would give -3.
	EXPECT_EQ(List->GetRow(0)->value, 7) << "the value truncated";
	EXPECT_EQ(List->GetRow(1)->value, -2);
	EXPECT_EQ(List->GetRow(5)->value, 0) << "a missing value is 0";
	EXPECT_TRUE(List->GetRow(1)->disabled);
	EXPECT_FALSE(List->Select(1, true, false)) << "a greyed-out command cannot be chosen";
	EXPECT_FALSE(List->GetRow(31)->disabled);
	EXPECT_TRUE(List->GetRow(32)->disabled) << "the mask has no bit for the rows from 32 on";
	EXPECT_TRUE(List->GetRow(33)->disabled);
	ASSERT_TRUE(List->Select(0, true, false));
	Menu().Choose();
	EXPECT_EQ(Callback.Heard, std::vector<std::string>({"accept 0 7 ROW0"}));
	EXPECT_EQ(TopPageId(), NameCrc("P_MenuGameType"));
	Menu().Dismiss();
	EXPECT_EQ(Callback.Heard.size(), 1u) << "the callback hears once per opening";
}

TEST_F(OptionPopupTest, AContextMenuNearTheCornerStaysOnTheScreenAndAClickBesideItCancels)
{
	// Only 10 pixels from the right and bottom edges of a 640 by 480 screen, so the menu has to
	// move inwards to fit. The width check below keeps an empty rectangle from passing.
	Manager()->SetCursorPosition(630, 470);
	Manager()->ShowContextMenu(Items(3), &Callback, nullptr, 0x7u);
	ASSERT_EQ(TopPageId(), NameCrc("P_ContextMenu"));
	tarsk::Rect Bounds{};
	Menu().GetList()->GetBounds(Bounds);
	EXPECT_LE(Bounds.right, 640);
	EXPECT_LE(Bounds.bottom, 480);
	EXPECT_GT(Bounds.right - Bounds.left, 0);
	// The last row is selected so that the cancel must report the current selection, not simply
	// row 0.
	ASSERT_TRUE(Menu().GetList()->Select(2, true, false));
	ClickAt(5, 5);
	EXPECT_EQ(Callback.Heard, std::vector<std::string>({"cancel 2 0 ROW2"}));
	EXPECT_EQ(TopPageId(), NameCrc("P_MenuGameType"));

	// Escape without a callback only closes it.
	Callback.Heard.clear();
	// The recording callback is not passed this time; its empty list shows that the menu does not
	// go on answering the caller of the opening before.
	Manager()->ShowContextMenu(Items(2), nullptr, nullptr, 0x3u);
	ASSERT_EQ(TopPageId(), NameCrc("P_ContextMenu"));
	Menu().Dismiss();
	EXPECT_EQ(TopPageId(), NameCrc("P_MenuGameType"));
	EXPECT_TRUE(Callback.Heard.empty());
}

} // namespace
} // namespace menustest
