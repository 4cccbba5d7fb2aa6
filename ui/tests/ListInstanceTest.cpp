// The list instance: layout and scrolling, selection over disabled rows,
// navigation keys with and without wrap-around, activation, adding and
// removing rows, cells per column, sorting, and rows drawn through the shared
// item button with their own texts.
#include "UiTestSupport.h"

#include "ui/ControlInstances.h"
#include "ui/ListInstance.h"

namespace tarsk::test {
namespace {

// Builds the scene for the tests below: a list at (10, 50) with a button as its DOWN neighbour,
// both in area, and a separate item area that the list draws once per visible row. Members are
// destroyed in reverse order, so area with its list goes before item and art, which are pointed to
// from there.
class ListInstanceTest : public UiFixture {
protected:
	void SetUp() override
	{
		UiFixture::SetUp();
		item.stateFrames = {0, 10, 20, 30, 40};
		Element* back = AddChild(item, TypeImage, "Back");
		static_cast<ImageInstance*>(back->GetInstance())->ownKeyState.rect = {0, 100, 0, 20};
		static_cast<ImageInstance*>(back->GetInstance())->material = &art;
		label = AddChild(item, TypeText, "Label");
		static_cast<TextInstance*>(label->GetInstance())->ownKeyState.rect = {4, 96, 2, 18};
		element = AddControl(area, TypeList, "List");
		list = static_cast<ListInstance*>(element->GetInstance());
		list->itemLink.SetTarget(nullptr, &item);
		list->ownKeyState.x = 10;
		list->ownKeyState.y = 50;
		below = AddControl(area, TypeButton, "Below");
		element->neighbourIds[DirDown] = below->nameId;
		area.ResolveNeighbours();
	}
	// Appends rows named Row 0, Row 1 and so on, with the values 0, 10, 20. The digit is one
	// character counted up from '0', so count must not go above 10. Rows already there are kept.
	void Fill(int count, uint8_t places)
	{
		list->buttonCount = places;
		for (int i = 0; i < count; ++i) {
			const std::u16string text = u"Row " + std::u16string(1, static_cast<char16_t>(u'0' + i));
			list->AddItem(text.c_str(), i * 10);
		}
		list->UpdateLayout();
	}
	// Outlives the elements: handlers note their deletion in it.
	std::vector<std::string> log;
	TestMaterial art;
	ButtonArea item;
	Area area;
	Element* label = nullptr;
	InteractiveElement* element = nullptr;
	InteractiveElement* below = nullptr;
	ListInstance* list = nullptr;
};

TEST_F(ListInstanceTest, TheRowsRectangleHoldsEveryPlaceAndShowsTheRowsThereAre)
{
	list->verticalSpacing = 3;
	Fill(3, 5);
	EXPECT_EQ(list->GetVisibleCount(), 3);
	const Rect& rows = list->GetRowsRect();
	EXPECT_EQ(rows.left, 10);
	EXPECT_EQ(rows.top, 50);
	EXPECT_EQ(rows.right, 110);
	EXPECT_EQ(rows.bottom, 50 + 20 * 5 + 3 * 4);
	// Rows start 23 apart: row 0 covers 50 to 70, row 1 73 to 93 and row 2 96 to 116, both edges
	// included. 72 falls in a gap, and 140 is inside the rectangle but below the last row, so both
	// give -1.
	const struct {
		int16_t y;
		int16_t row;
	} hits[] = {{49, -1}, {50, 0}, {70, 0}, {72, -1}, {73, 1}, {93, 1}, {96, 2}, {116, 2}, {140, -1}};
	for (const auto& h : hits)
		EXPECT_EQ(list->HitTest({20, h.y}), h.row) << h.y;
}

TEST_F(ListInstanceTest, TheSelectionScrollsTheVisibleRows)
{
	// Without centring the view moves just far enough: with 4 places, row 7 needs a first row of 7
	// - 4 + 1 = 4, and row 2 then becomes the first itself. Centred in 5 places, the first row is
	// the selection less 2, held between 0 and 10 - 5: row 8 gives 6, cut to 5, and row 1 gives
	// -1, raised to 0.
	const struct {
		const char* name;
		bool centred;
		uint8_t places;
		std::vector<int16_t> selections;
		std::vector<int16_t> firsts;
	} cases[] = {
	    {"plain", false, 4, {7, 2, 9, 0}, {4, 2, 6, 0}},
	    {"keep centred", true, 5, {8, 1, 5}, {5, 0, 3}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		// Both cases use the same list and Fill appends, so without this the second case would run
		// on 20 rows.
		list->Clear();
		list->options = c.centred ? (list->options | ListInstance::OptKeepCentred) : (list->options & ~ListInstance::OptKeepCentred);
		Fill(10, c.places);
		for (std::size_t i = 0; i < c.selections.size(); ++i) {
			ASSERT_TRUE(list->Select(c.selections[i], false, false));
			EXPECT_EQ(list->GetFirstVisible(), c.firsts[i]) << "after selecting " << c.selections[i];
		}
	}
}

TEST_F(ListInstanceTest, KeysMoveTheSelectionOverDisabledRowsAndOutAtTheEnds)
{
	Fill(4, 4);
	ASSERT_EQ(list->GetSelected(), 0) << "the first row added is selected";
	list->SetRowDisabled(1, true);
	EXPECT_FALSE(list->Select(1, false, false));
	EXPECT_EQ(list->GetSelected(), -1) << "a refused row leaves no selection";
	// The refused Select dropped row 0 as well, so it has to be selected again for the keys to
	// start from it.
	list->Select(0, false, false);
	element->SetFocus();
	// Down from 0 skips the disabled row 1 to 2, then goes to 3. The third press finds no further
	// row: the selection stays at 3 and the focus leaves the list, yet the key still counts as
	// handled.
	const struct {
		uint32_t key;
		int16_t selected;
		bool focusOnList;
	} steps[] = {
	    {keys::Down, 2, true}, {keys::Down, 3, true}, {keys::Down, 3, false},
	};
	for (const auto& s : steps) {
		SCOPED_TRACE(s.key);
		EXPECT_TRUE(list->KeyDown(element, KeyEvent{s.key, 0}));
		EXPECT_EQ(list->GetSelected(), s.selected);
		EXPECT_EQ(element->IsFocused(), s.focusOnList);
	}
	EXPECT_TRUE(below->IsFocused()) << "Down past the last row goes to the DOWN neighbour";
	list->options |= ListInstance::OptWrapAround;
	EXPECT_TRUE(list->KeyDown(element, KeyEvent{keys::Down, 0}));
	EXPECT_EQ(list->GetSelected(), 0) << "with wrap-around the first enabled row";
	EXPECT_TRUE(list->KeyDown(element, KeyEvent{36, 0})) << "Home on row 0 still answers";
	EXPECT_EQ(list->GetSelected(), 0);
	EXPECT_TRUE(list->KeyDown(element, KeyEvent{keys::Up, 0}));
	EXPECT_EQ(list->GetSelected(), 3) << "Up from the first row wraps to the last";
	EXPECT_TRUE(list->KeyDown(element, KeyEvent{keys::Up, 0}));
	EXPECT_EQ(list->GetSelected(), 2) << "the disabled row is passed over";
}

TEST_F(ListInstanceTest, EnterActivatesOnlyAUsableSelection)
{
	auto* handler = new RecordingHandler(log, "h");
	handler->AddRef();
	element->AddEventHandler(handler);
	Fill(2, 2);
	list->Select(-1, false, false);
	// KeyUp answers true even with nothing to activate, so its result can't tell the two cases
	// apart; the count in the log does.
	EXPECT_TRUE(list->KeyUp(element, KeyEvent{keys::Enter, 0}));
	EXPECT_EQ(std::count(log.begin(), log.end(), "h:Activate"), 0) << "nothing selected";
	list->Select(1, false, false);
	EXPECT_TRUE(list->KeyUp(element, KeyEvent{keys::Enter, 0}));
	EXPECT_EQ(std::count(log.begin(), log.end(), "h:Activate"), 1);
}

TEST_F(ListInstanceTest, RowsComeAndGoWithTheSelectionFollowing)
{
	Fill(3, 3);
	list->Select(1, false, false);
	// Row 2 moves up to index 1 and the selected index stays as it is. When index 1 is removed
	// again it is the last row, so the selection has to step back to 0.
	EXPECT_TRUE(list->RemoveItem(1));
	EXPECT_EQ(list->GetSelected(), 1) << "the row that moved into its place";
	EXPECT_EQ(list->GetRow(1)->text, u"Row 2");
	EXPECT_FALSE(list->RemoveItem(5)) << "a row that is not there";
	EXPECT_FALSE(list->RemoveItem(-1));
	EXPECT_EQ(list->GetRowCount(), 2);
	EXPECT_TRUE(list->RemoveItem(1));
	EXPECT_EQ(list->GetSelected(), 0) << "removing the last selects the new last";
	EXPECT_TRUE(list->RemoveItem(0));
	EXPECT_EQ(list->GetSelected(), -1);
	EXPECT_TRUE(list->IsLastSelected()) << "an empty list without selection";
	list->AddColumnByName("Name");
	Fill(2, 2);
	list->Clear();
	EXPECT_EQ(list->GetRowCount(), 0);
	EXPECT_EQ(list->GetSelected(), -1);
	EXPECT_EQ(list->columnIds.size(), 1u) << "Clear keeps the columns";
}

TEST_F(ListInstanceTest, CellsArePaddedToTheColumnsAndSortingFollowsTheSelection)
{
	EXPECT_EQ(list->AddColumnByName("Name"), 0);
	EXPECT_EQ(list->AddColumnByName("Score"), 1);
	EXPECT_EQ(list->AddColumnByName("Name"), 0) << "a known column keeps its index";
	list->buttonCount = 3;
	list->AddItem(u"b", 1);
	list->AddItem(u"c", 2);
	list->AddItem(u"a", 3);
	// Only column 1 is written, yet the row also ends up with cell 0, left empty, so a cell's
	// index matches its column's.
	EXPECT_TRUE(list->SetItemText(2, 1, u"10"));
	EXPECT_EQ(list->GetRow(2)->cells.size(), 2u) << "filled up to every column";
	EXPECT_EQ(list->GetRow(2)->cells[0].text, u"");
	EXPECT_FALSE(list->SetItemText(2, 2, u"x")) << "no such column";
	EXPECT_FALSE(list->SetItemText(9, 0, u"x")) << "no such row";
	EXPECT_EQ(list->FindRowByText(u"c"), 1);
	EXPECT_EQ(list->FindRowByText(u"z"), -1);

	list->Select(1, false, false);
	list->SortByText();
	std::vector<std::u16string> order;
	for (const ListRow& row : list->rows)
		order.push_back(row.text);
	EXPECT_EQ(order, (std::vector<std::u16string>{u"a", u"b", u"c"}));
	EXPECT_EQ(list->GetSelected(), 2) << "the selection follows its text";
	// Rows without the column's cell sort as empty texts.
	list->SortByColumn(1);
	// This row has the one score, 10, and moves from first to last because the empty texts of b
	// and c sort before it.
	EXPECT_EQ(list->rows.back().text, u"a");
}

TEST_F(ListInstanceTest, EachVisibleRowDrawsTheItemWithItsOwnText)
{
	list->verticalSpacing = 2;
	Fill(3, 2);
	list->Draw();
	// The item's image and text per row, the rows 22 apart from the list's place.
	ASSERT_EQ(target.texts.size(), 2u);
	EXPECT_EQ(target.texts[0], u"Row 0");
	EXPECT_EQ(target.texts[1], u"Row 1");
	ASSERT_EQ(target.calls.size(), 4u);
	// The label's rectangle of left 4, right 96, top 2, bottom 18 is moved by the row's origin
	// (10, 50). The next row adds 20 + 2 to the vertical edges, which gives 74 and 90.
	EXPECT_NE(target.calls[1].find("text 00000005 14 106 52 68"), std::string::npos) << target.calls[1];
	EXPECT_NE(target.calls[3].find("text 00000005 14 106 74 90"), std::string::npos) << target.calls[3];
	EXPECT_EQ(GetDrawContext()->overrideText, nullptr);
}

TEST_F(ListInstanceTest, HeaderAndFooterSitCentredAroundTheRowsAndAnswerThePointer)
{
	ButtonArea header, footer;
	for (ButtonArea* end : {&header, &footer}) {
		end->stateFrames = {0, 10, 20, 30, 40};
		static_cast<ImageInstance*>(AddChild(*end, TypeImage, "End")->GetInstance())->ownKeyState.rect = {0, 60, 0, 10};
	}
	list->headerLink.SetTarget(nullptr, &header);
	list->footerLink.SetTarget(nullptr, &footer);
	Fill(3, 2);
	Rect bounds;
	list->GetBounds(bounds);
	// Header 10 high at y 50, two rows of 20 from 60, the footer from 100; both ends 20 in from the rows' left.
	EXPECT_EQ(list->GetRowsRect().top, 60);
	EXPECT_EQ(list->GetRowsRect().bottom, 100);
	EXPECT_EQ((std::vector<int>{bounds.left, bounds.right, bounds.top, bounds.bottom}), (std::vector<int>{10, 110, 50, 110}));
	// Row 1 of three has rows on both sides, so both ends have something to do. The header answers
	// -2, the footer -3 and a miss -1. The ends are 60 wide and start at x 30, which is why x 20
	// misses the header.
	list->Select(1, false, false);
	const struct {
		int16_t x, y;
		int16_t part;
	} cases[] = {{40, 55, -2}, {20, 55, -1}, {40, 105, -3}, {40, 65, 0}, {40, 85, 1}};
	for (const auto& c : cases)
		EXPECT_EQ(list->HitTestParts({c.x, c.y}), c.part) << c.x << "," << c.y;
	list->Select(0, false, false);
	EXPECT_EQ(list->HitTestParts({40, 55}), -1) << "the header does nothing with row 0 selected";
	const Point focus = list->GetFocusPoint();
	EXPECT_EQ(focus.x, 60);
	EXPECT_EQ(focus.y, 80 - 5);
}

TEST_F(ListInstanceTest, ColumnModeMovesTheCurrentColumnWithTheSideKeys)
{
	// With the flags at 0 the side keys work on columns. This is set before Fill, since adding the
	// first row is what picks column 0.
	list->modeFlags = 0;
	list->AddColumnByName("Name");
	list->AddColumnByName("Score");
	Fill(2, 2);
	EXPECT_EQ(list->GetCurrentColumn(), 0) << "the first row added starts the first column";
	EXPECT_TRUE(list->KeyDown(element, KeyEvent{keys::Right, 0}));
	EXPECT_EQ(list->GetCurrentColumn(), 1);
	EXPECT_TRUE(list->KeyDown(element, KeyEvent{keys::Right, 0}));
	EXPECT_EQ(list->GetCurrentColumn(), 1) << "no column past the last";
	EXPECT_TRUE(list->KeyDown(element, KeyEvent{keys::Left, 0}));
	EXPECT_EQ(list->GetCurrentColumn(), 0);
	EXPECT_TRUE(list->KeyDown(element, KeyEvent{keys::Tab, 0}));
	EXPECT_EQ(list->GetCurrentColumn(), 1);
}

// AddItem obeys selectFirstOnAdd and AddItemText does not. The Clear between them matters, because
// the second row would otherwise not be the first one.
TEST_F(ListInstanceTest, AddItemTextSelectsTheFirstRowWhateverTheListSays)
{
	list->selectFirstOnAdd = 0;
	list->buttonCount = 2;
	list->AddItem(u"plain", 0);
	EXPECT_EQ(list->GetSelected(), -1);
	list->Clear();
	list->AddItemText(u"first", 0);
	EXPECT_EQ(list->GetSelected(), 0);
	list->SetRowState(0, 4);
	EXPECT_EQ(list->GetRow(0)->time, 40u * static_cast<uint32_t>(item.GetMsPerFrame())) << "the OVER frame's clock is kept";
}

TEST_F(ListInstanceTest, ALinkedSliderAndTheRowsScrollEachOther)
{
	InteractiveElement* knob = AddControl(area, TypeSlider, "Slider");
	auto* slider = static_cast<SliderInstance*>(knob->GetInstance());
	list->sliderLinkId = knob->nameId;
	area.ResolveSliderLinks();
	ASSERT_EQ(list->slider, knob);
	Fill(10, 4);
	EXPECT_EQ(slider->GetMinimum(), 0.0f);
	EXPECT_EQ(slider->GetMaximum(), 6.0f) << "the rows that do not fit the places";

	// The selection scrolls the list only when asked to, and the slider follows.
	EXPECT_TRUE(list->Select(7, false, false));
	EXPECT_EQ(list->GetFirstVisible(), 0) << "with a slider a plain Select does not scroll";
	// The third argument asks for scrolling: row 7 in 4 places gives 7 - 4 + 1 = 4, and the slider
	// takes the same value.
	EXPECT_TRUE(list->Select(7, false, true));
	EXPECT_EQ(list->GetFirstVisible(), 4);
	EXPECT_EQ(slider->GetIntValue(), 4);

	// The slider moves the rows, kept within the range.
	const struct {
		int value;
		int16_t first;
	} moves[] = {{2, 2}, {100, 6}, {-3, 0}, {5, 5}};
	// Values are held between 0 and 6. Row 7 stays selected even at first row 0, where rows 0 to 3
	// show and it is out of sight.
	for (const auto& m : moves) {
		slider->SetIntValue(m.value);
		EXPECT_EQ(list->GetFirstVisible(), m.first) << m.value;
		EXPECT_EQ(list->GetSelected(), 7) << "scrolling leaves the selection";
	}

	// The scroll keys step the slider, one row each, in the slider's order.
	const struct {
		int32_t order;
		uint32_t key;
		int16_t first;
	} steps[] = {{0, 237, 6}, {0, 237, 6}, {0, 236, 5}, {1, 236, 6}, {1, 237, 5}};
	// The rows start at 5 from the moves above. Key 237 goes to 6 and then stays at the end, and
	// 236 goes back to 5. With order 1 the two keys swap directions.
	for (const auto& st : steps) {
		slider->order = st.order;
		EXPECT_TRUE(list->KeyDown(element, KeyEvent{st.key, 0}));
		EXPECT_EQ(list->GetFirstVisible(), st.first) << st.key << " order " << st.order;
	}
	EXPECT_EQ(list->GetSelected(), 7);

	// Fewer rows shrink the range and pull the rows back within it.
	for (int i = 0; i < 5; ++i)
		list->RemoveItem(0);
	// 5 rows remain for 4 places, so the highest first row is 1 and the old position of 5 no
	// longer fits.
	EXPECT_EQ(slider->GetMaximum(), 1.0f);
	EXPECT_LE(list->GetFirstVisible(), 1);
	EXPECT_EQ(slider->GetIntValue(), list->GetFirstVisible());
	list->Clear();
	EXPECT_EQ(slider->GetMaximum(), 0.0f);
	EXPECT_EQ(list->GetFirstVisible(), 0);
}

TEST_F(ListInstanceTest, EitherTheListOrItsSliderMayGoFirst)
{
	// A list that goes first leaves the slider's clients: moving the slider
	// afterwards reaches nobody (the sanitizers see any touch of the list).
	auto* knob = new SliderInstance();
	knob->SetRange(0.0f, 10.0f);
	// This list has no element around it. AddClient ties both ends: the slider knows its client,
	// and followedKnob points back.
	auto* other = new ListInstance(false, false, false);
	knob->AddClient(other);
	ASSERT_EQ(other->followedKnob, knob);
	delete other;
	knob->SetIntValue(3);
	EXPECT_EQ(knob->GetIntValue(), 3);

	// A slider that goes first is forgotten by its list, which scrolls on alone.
	Fill(10, 4);
	knob->AddClient(list);
	ASSERT_EQ(list->followedKnob, knob);
	delete knob;
	EXPECT_EQ(list->followedKnob, nullptr);
	EXPECT_TRUE(list->Select(7, false, true));
	EXPECT_EQ(list->GetSelected(), 7);
}

TEST_F(ListInstanceTest, WithoutASliderTheScrollKeysMoveTheSelection)
{
	Fill(4, 4);
	element->SetFocus();
	// The same key codes as in the slider test, but with no slider linked 237 selects the next row
	// and 236 the previous one.
	EXPECT_TRUE(list->KeyDown(element, KeyEvent{237, 0}));
	EXPECT_EQ(list->GetSelected(), 1);
	EXPECT_TRUE(list->KeyDown(element, KeyEvent{236, 0}));
	EXPECT_EQ(list->GetSelected(), 0);
}

} // namespace
} // namespace tarsk::test
