/*
 * Runs a scrolling list in which one item definition is drawn again for each visible row. Rows
 * keep their own clock: a state change sets the shared definition to a state frame and reads its
 * time back into the row, and in whole-row mode DrawRow loads that time before drawing. Keys and
 * pointer events change the selected, pressed and over rows, from which UpdateRowState picks the
 * look. UpdateLayout works out the rectangles and visible row count that hit testing, scrolling,
 * the slider range and drawing read, so it has to run after rows change. A linked slider and
 * firstVisible_ follow each other.
 */
#include "ui/ListInstance.h"

#include "ui/Area.h"
#include "ui/AreaInstance.h"
#include "ui/ControlInstances.h"
#include "ui/DrawContext.h"
#include "ui/Element.h"
#include "ui/Enumerations.h"
#include "ui/Names.h"
#include "ui/TimeMode.h"
#include "ui/Visitor.h"

#include <algorithm>

namespace tarsk {

namespace {

bool Independent(const AreaLink& link) { return link.GetTimeMode().GetIndex() == 1; }

// Moves a definition's bounds to a new corner and keeps their size: bounds from 5 to 45 placed at
// x 100 run from 100 to 140.
Rect PlacedAt(const Rect& bounds, int16_t x, int16_t y)
{
	Rect r;
	r.left = x;
	r.top = y;
	r.right = static_cast<int16_t>(x + (bounds.right - bounds.left));
	r.bottom = static_cast<int16_t>(y + (bounds.bottom - bounds.top));
	return r;
}

// Sets a button or check-box definition to a state; its clock and playing bit come back.
bool SetDefinitionState(Area* area, int state, const AreaLink& link, uint32_t& time, uint8_t& playing)
{
	// A null area or one of another class ends here with time and playing untouched, so callers
	// keep the values they passed in.
	auto* button = dynamic_cast<ButtonArea*>(area);
	if (!button)
		return false;
	// The definition has a single clock shared by its users, so the frame is set first and the
	// resulting time is read straight back for the caller to store.
	button->GotoStateFrame(state, true, Independent(link));
	time = button->GetTime();
	playing = button->IsPlaying() ? 1 : 0;
	return true;
}

// Lines up an end part and the rows across the direction of the list by shifting the smaller one
// half the difference. With placement 0, an end 60 wide over rows 100 wide moves 20 to the right.
// It compares sizes only, so it counts on both rectangles starting at the same left or top edge,
// as UpdateLayout first places them. Other placement values leave both alone.
void Centre(Rect& end, Rect& rows, int32_t placement)
{
	if (placement == 0) {
		const int endWidth = end.right - end.left, rowsWidth = rows.right - rows.left;
		if (endWidth < rowsWidth) {
			const int16_t dx = static_cast<int16_t>((rowsWidth - endWidth) / 2);
			end.left = static_cast<int16_t>(end.left + dx);
			end.right = static_cast<int16_t>(end.right + dx);
		} else {
			// Here the end is the larger one, so the rows move instead; rowsRect_ then no longer
			// starts at the list's own corner, and drawing and hit testing follow it.
			const int16_t dx = static_cast<int16_t>((endWidth - rowsWidth) / 2);
			rows.left = static_cast<int16_t>(rows.left + dx);
			rows.right = static_cast<int16_t>(rows.right + dx);
		}
	} else if (placement == 1) {
		const int endHeight = end.bottom - end.top, rowsHeight = rows.bottom - rows.top;
		if (endHeight < rowsHeight) {
			const int16_t dy = static_cast<int16_t>((rowsHeight - endHeight) / 2);
			end.top = static_cast<int16_t>(end.top + dy);
			end.bottom = static_cast<int16_t>(end.bottom + dy);
		} else {
			const int16_t dy = static_cast<int16_t>((endHeight - rowsHeight) / 2);
			rows.top = static_cast<int16_t>(rows.top + dy);
			rows.bottom = static_cast<int16_t>(rows.bottom + dy);
		}
	}
}

} // namespace

ListInstance::ListInstance(bool keepCentred, bool showSelection, bool alwaysShowSelection) : Instance(&ownKeyState)
{
	if (keepCentred)
		options |= OptKeepCentred;
	if (showSelection)
		options |= OptShowSelection;
	if (alwaysShowSelection)
		options |= OptAlwaysShowSelection;
}

void ListInstance::Accept(Visitor& visitor) { visitor.VisitListInstance(this); }

const ListRow* ListInstance::GetRow(int16_t row) const
{
	// Answers null for an index out of range, which lets the other methods use this as their range
	// check before they index rows.
	return row >= 0 && row < GetRowCount() ? &rows[static_cast<std::size_t>(row)] : nullptr;
}

// Height of one row without the vertical spacing; callers that step from row to row add the
// spacing themselves.
int ListInstance::ItemHeight() const
{
	Area* item = Item();
	if (!item)
		return 0;
	const Rect bounds = item->GetBounds();
	return bounds.bottom - bounds.top;
}

// The selected look needs OptShowSelection plus either the focus or the option that shows it
// without focus.
bool ListInstance::SelectionShows() const
{
	return Shows(OptShowSelection) && (Shows(OptAlwaysShowSelection) || Shows(OptFocused));
}

int16_t ListInstance::AddItem(const char16_t* text, int32_t value)
{
	ListRow row;
	row.text = text ? text : u"";
	row.value = value;
	rows.push_back(std::move(row));
	if (rows.size() == 1 && selectFirstOnAdd) {
		// Select gives the new row its selected frame only if SelectionShows agrees, so for an
		// independent item link the focus flag is lent during the call. Taking it away again does
		// not refresh the row, which therefore keeps that frame.
		const bool lend = Independent(itemLink) && !Shows(OptFocused);
		if (lend)
			options |= OptFocused;
		Select(0, false, false);
		if (lend)
			options = static_cast<uint8_t>(options & ~OptFocused);
		if (ColumnMode())
			currentColumn_ = 0;
	} else if (rows.size() == 2) {
		// With one row, row 0 was also the last; a second row changes that, so the footer may have
		// to leave its disabled state.
		UpdateFooterState();
	}
	// The layout comes first because it sets visibleCount_, from which UpdateSlider takes the
	// range.
	UpdateLayout();
	UpdateSlider();
	return static_cast<int16_t>(rows.size() - 1);
}

int16_t ListInstance::AddItemText(const std::u16string& text, int32_t value)
{
	// Forces selection of a first row for this one call and then puts the caller's setting back.
	const uint8_t saved = selectFirstOnAdd;
	selectFirstOnAdd = 1;
	const int16_t row = AddItem(text.c_str(), value);
	selectFirstOnAdd = saved;
	return row;
}

// Writes a state's clock into the row without touching the selected, pressed or over row, so the
// next UpdateRowState for that row can replace it.
void ListInstance::SetRowState(int16_t row, int state)
{
	uint32_t time = 0;
	uint8_t playing = 1;
	if (GetRow(row) && SetDefinitionState(Item(), state, itemLink, time, playing)) {
		rows[static_cast<std::size_t>(row)].time = time;
		rows[static_cast<std::size_t>(row)].playing = playing;
	}
}

int16_t ListInstance::HitTestParts(Point point) const
{
	// The ends answer with -2 and -3 in place of a row index. An end whose limit is already
	// selected is passed over, and the point then goes to the row test.
	if (headerLink.GetArea() && headerRect_.Contains(point.x, point.y) && selected_ != 0)
		return -2;
	if (footerLink.GetArea() && footerRect_.Contains(point.x, point.y) && selected_ != GetRowCount() - 1)
		return -3;
	return HitTest(point);
}

bool ListInstance::PreviousColumn()
{
	if (rows.empty() || columnIds.empty() || currentColumn_ <= 0)
		return false;
	--currentColumn_;
	return true;
}

bool ListInstance::NextColumn()
{
	// With three columns the last index is 2, and 2 + 1 equals the size, so the step is refused
	// and the caller can move the focus elsewhere.
	if (rows.empty() || columnIds.empty() || static_cast<std::size_t>(currentColumn_ + 1) == columnIds.size())
		return false;
	++currentColumn_;
	return true;
}

Point ListInstance::GetFocusPoint()
{
	// firstVisible_ and rowsRect_ are read below, so they are brought up to date first.
	UpdateLayout();
	Area* item = Item();
	if (!item || selected_ == kNone)
		return Instance::GetFocusPoint();
	const int height = ItemHeight();
	Rect place = PlacedAt(item->GetBounds(), rowsRect_.left, rowsRect_.top);
	const int16_t dy = static_cast<int16_t>(height * (selected_ - firstVisible_));
	place.top = static_cast<int16_t>(place.top + dy);
	place.bottom = static_cast<int16_t>(place.bottom + dy);
	Point p;
	// The point lies halfway across the row and a quarter of its height above the bottom: for a
	// row from 100 to 140 the y value is 140 - 10 = 130.
	p.x = static_cast<int16_t>(place.left + (place.right - place.left) / 2);
	p.y = static_cast<int16_t>(place.bottom - (place.bottom - place.top) / 4);
	return p;
}

void ListInstance::UpdateColumnState(int16_t row, std::size_t column, Element& child)
{
	auto* button = dynamic_cast<ButtonArea*>(Item());
	if (!button)
		return;
	// A cell looks selected only where the selected row and the current column meet, and only
	// while the selection shows.
	const bool selected = row == selected_ && currentColumn_ >= 0 && static_cast<std::size_t>(currentColumn_) == column
	    && SelectionShows();
	const std::size_t state = selected ? StateSelected : StateEnabled;
	if (state >= button->stateFrames.size())
		return;
	// State frames are frame numbers, so they are turned into a time: frame 5 at 40 ms per frame
	// gives 200 ms.
	const uint32_t time = static_cast<uint32_t>(button->GetMsPerFrame()) * static_cast<uint32_t>(button->stateFrames[state]);
	child.SetTime(time, button->GetMsPerFrame(), false);
}

bool ListInstance::RemoveItem(int16_t row)
{
	if (!GetRow(row))
		return false;
	rows.erase(rows.begin() + row);
	// Rows behind the removed one move up by one, so with row 4 selected and row 2 removed, the
	// same entry is now row 3. Otherwise the index stays, or drops to the new last row, and a
	// refresh is forced because another entry may now stand at that index.
	if (row < selected_)
		Select(static_cast<int16_t>(selected_ - 1), false, false);
	else
		Select(std::min<int16_t>(selected_, static_cast<int16_t>(GetRowCount() - 1)), true, false);
	UpdateLayout();
	UpdateSlider();
	return true;
}

void ListInstance::Clear()
{
	// The rows go first, so the refreshes started by Select find no row to write to.
	rows.clear();
	Select(kNone, false, false);
	SetFirstVisibleRow(0);
	visibleCount_ = 0;
	UpdateLayout();
	UpdateSlider();
}

// Moves the selection and refreshes what depends on it. kNone is a valid request and counts as
// success, while an index out of range or a disabled row returns false. Choosing the row already
// selected returns true but renews its state only with forceRefresh.
bool ListInstance::Select(int16_t row, bool forceRefresh, bool scrollEvenWithSlider)
{
	if ((row != kNone && !GetRow(row)) || (GetRow(row) && GetRow(row)->disabled)) {
		selected_ = kNone;
		return false;
	}
	const int16_t old = selected_;
	selected_ = row;
	// With a slider, the scroll position is left to it unless the caller asks otherwise; the step
	// methods pass true so that the new row comes into view.
	if (scrollEvenWithSlider || !slider)
		UpdateScroll();
	if (old != row || forceRefresh) {
		// Both calls come after selected_ has changed, because UpdateRowState reads it to choose
		// the look of each row. An old index that no longer exists is ignored there.
		UpdateRowState(old);
		UpdateRowState(row);
	}
	// The header depends on whether row 0 is selected, so it needs a refresh only when the
	// selection enters or leaves that row; the footer follows the last row in the same way.
	if (row == 0 || old == 0)
		UpdateHeaderState();
	const int16_t last = static_cast<int16_t>(GetRowCount() - 1);
	if (row == last || old == last)
		UpdateFooterState();
	return true;
}

bool ListInstance::SelectPrevious()
{
	if (rows.empty())
		return false;
	// The rows to try follow from where the selection stood: a refused row clears it.
	const int16_t start = selected_;
	for (int16_t r = static_cast<int16_t>(start - 1); start > 0 && r >= 0; --r)
		if (Select(r, false, true))
			return true;
	// With wrap-around the answer is true whatever SelectLast finds, so KeyDown does not pass the
	// focus on to a neighbour.
	if (Shows(OptWrapAround)) {
		SelectLast();
		return true;
	}
	return false;
}

bool ListInstance::SelectNext()
{
	if (rows.empty())
		return false;
	const int16_t last = static_cast<int16_t>(GetRowCount() - 1);
	const int16_t start = selected_;
	// From row 2 of six with row 3 disabled, the loop is refused at 3 and settles on 4.
	if (start != last)
		for (int16_t r = static_cast<int16_t>(start + 1); r <= last; ++r)
			if (Select(r, false, true))
				return true;
	if (Shows(OptWrapAround)) {
		SelectFirst();
		return true;
	}
	return false;
}

bool ListInstance::SelectFirst()
{
	// Already being on row 0 counts as no move and gives false, as does a list with no row that
	// can be selected.
	if (rows.empty() || selected_ == 0)
		return false;
	for (int16_t r = 0; r < GetRowCount(); ++r)
		if (Select(r, false, true))
			return true;
	return false;
}

bool ListInstance::SelectLast()
{
	const int16_t last = static_cast<int16_t>(GetRowCount() - 1);
	if (rows.empty() || selected_ == last)
		return false;
	for (int16_t r = last; r >= 0; --r)
		if (Select(r, false, true))
			return true;
	return false;
}

void ListInstance::UpdateScroll()
{
	const int visible = visibleCount_;
	const int count = GetRowCount();
	int first = firstVisible_;
	if (Shows(OptKeepCentred)) {
		// Puts the selection in the middle and then holds the window inside the list. With 20 rows
		// and 5 visible, selecting row 10 gives a first row of 8; selecting row 19 gives 17, which
		// would run past the end and becomes 15.
		first = std::max(0, selected_ - visible / 2);
		if (first + visible >= count)
			first = std::max(0, count - visible);
	} else if (selected_ == kNone) {
		first = 0;
	} else if (selected_ > first + visible - 1) {
		// Scrolls just far enough to make the selection the last visible row: with 5 visible,
		// selecting row 7 gives a first row of 3.
		first = selected_ - visible + 1;
	} else if (selected_ < first) {
		first = selected_;
	}
	SetFirstVisibleRow(static_cast<int16_t>(std::max(0, first)));
}

SliderInstance* ListInstance::LinkedSlider() const
{
	// The knob the list joined, kept by the link itself and cleared when the
	// knob goes, so a list that outlives its slider never reaches into it.
	return followedKnob;
}

void ListInstance::SetFirstVisibleRow(int16_t row)
{
	if (row == firstVisible_)
		return;
	// The field is stored before the knob is told, so if the knob reports back through
	// OnSliderValue the list already holds the new row.
	firstVisible_ = row;
	if (SliderInstance* knob = LinkedSlider())
		knob->SetIntValue(firstVisible_);
}

void ListInstance::SetSlider(Element* element)
{
	// The element is kept even when it has no SliderInstance, and the tests on slider in Select
	// and UpdateLayout then still leave scrolling to it.
	slider = element;
	// The list leaves its former knob before joining another; a null element just ends the link.
	if (followedKnob)
		followedKnob->RemoveClient(this);
	if (auto* knob = slider ? dynamic_cast<SliderInstance*>(slider->GetInstance()) : nullptr) {
		// Joining comes before UpdateSlider, which reaches the knob through the link and does
		// nothing without one.
		knob->AddClient(this);
		UpdateSlider();
	}
}

void ListInstance::OnSliderValue(int value)
{
	const int last = std::max(0, GetRowCount() - static_cast<int>(visibleCount_));
	// Writes the field directly, so the knob that sent the value is not set again from here. With
	// 20 rows and 5 visible, a value of 18 is held to 15.
	firstVisible_ = static_cast<int16_t>(std::clamp(value, 0, last));
}

void ListInstance::UpdateSlider()
{
	SliderInstance* knob = LinkedSlider();
	if (!knob)
		return;
	const int count = GetRowCount(), visible = visibleCount_;
	// The range is the number of hidden rows: 12 rows with 5 visible give 0 to 7, and a list that
	// fits gives 0 to 0.
	knob->SetRange(0, count < visible ? 0 : count - visible);
}

void ListInstance::UpdateRowState(int16_t row)
{
	if (!GetRow(row))
		return;
	// Pressed outranks over, and over outranks selected, except that a selected row under the
	// pointer keeps its selected look while overWins is off.
	int state = StateEnabled;
	if (row == pressed_)
		state = StatePressed;
	else if (row == over_)
		state = (!overWins && row == selected_ && SelectionShows()) ? StateSelected : StateOver;
	else if (row == selected_ && SelectionShows())
		state = StateSelected;
	uint32_t time = 0;
	uint8_t playing = 1;
	// A disabled row keeps the clock it already has.
	if (SetDefinitionState(Item(), state, itemLink, time, playing) && !rows[static_cast<std::size_t>(row)].disabled) {
		rows[static_cast<std::size_t>(row)].time = time;
		rows[static_cast<std::size_t>(row)].playing = playing;
	}
}

void ListInstance::UpdateHeaderState()
{
	const bool disabled = rows.empty() || selected_ == 0;
	SetDefinitionState(headerLink.GetArea(), disabled ? StateDisabled : StateEnabled, headerLink, headerTime_, headerPlaying_);
}

void ListInstance::UpdateFooterState()
{
	const bool disabled = rows.empty() || IsLastSelected();
	SetDefinitionState(footerLink.GetArea(), disabled ? StateDisabled : StateEnabled, footerLink, footerTime_, footerPlaying_);
}

bool ListInstance::IsLastSelected() const
{
	return rows.empty() ? selected_ == kNone : selected_ == GetRowCount() - 1;
}

void ListInstance::SetRowDisabled(int16_t row, bool disabled)
{
	// Changes the flag only. A selected row stays selected until the next Select, which is why
	// KeyUp tests the flag again before it activates.
	if (GetRow(row))
		rows[static_cast<std::size_t>(row)].disabled = disabled ? 1 : 0;
}

// Walks a cursor p from the list's position over header, rows and footer, to the right for
// placement 1 and downwards otherwise. A part with no area gets an empty rectangle at the cursor
// and takes up no room.
void ListInstance::UpdateLayout()
{
	Point p = ownKeyState.GetPosition();
	auto movePast = [&](const Rect& r) {
		if (placement == 1)
			p.x = r.right;
		else
			p.y = r.bottom;
	};
	if (Area* header = headerLink.GetArea()) {
		headerRect_ = PlacedAt(header->GetBounds(), p.x, p.y);
		movePast(headerRect_);
	} else {
		headerRect_ = Rect{p.x, p.x, p.y, p.y};
	}
	if (Area* item = Item()) {
		// The row count taken modulo 256 for this comparison, as the count byte holds it.
		visibleCount_ = std::min<uint8_t>(buttonCount, static_cast<uint8_t>(rows.size() & 0xFF));
		// Select may have scrolled with the old count. After Clear, adding a first row that is
		// selected computes first = 0 - 0 + 1 = 1; now that one row is visible, this call brings
		// it back to 0.
		if (Shows(OptKeepCentred) || !slider)
			UpdateScroll();
		// Closes the gap at the end after a removal: first row 5 with 5 visible and 9 rows left
		// reaches 10, so the window moves back to 4. One step is enough there because RemoveItem
		// lays out after each row.
		if (firstVisible_ + visibleCount_ > GetRowCount() && firstVisible_ > 0)
			SetFirstVisibleRow(static_cast<int16_t>(firstVisible_ - 1));
		rowsRect_ = PlacedAt(item->GetBounds(), p.x, p.y);
		const int places = buttonCount;
		// Room is kept for buttonCount places even when there are fewer rows: 5 places of height
		// 20 with spacing 2 take 100 + 8 = 108. The footer therefore does not move as rows are
		// added.
		rowsRect_.bottom = static_cast<int16_t>(rowsRect_.top + ItemHeight() * places + verticalSpacing * (places - 1));
		movePast(rowsRect_);
	} else {
		visibleCount_ = 0;
		SetFirstVisibleRow(0);
		rowsRect_ = Rect{p.x, p.x, p.y, p.y};
	}
	if (Area* footer = footerLink.GetArea()) {
		footerRect_ = PlacedAt(footer->GetBounds(), p.x, p.y);
		Centre(footerRect_, rowsRect_, placement);
	} else {
		footerRect_ = Rect{p.x, p.x, p.y, p.y};
	}
	if (headerLink.GetArea())
		Centre(headerRect_, rowsRect_, placement);
}

void ListInstance::GetBounds(Rect& out)
{
	// Laying out here lets the caller have current bounds without waiting for a draw.
	UpdateLayout();
	Rect bounds = headerRect_;
	bounds.Union(rowsRect_);
	bounds.Union(footerRect_);
	out = bounds;
}

int16_t ListInstance::HitTest(Point point) const
{
	Area* item = Item();
	if (!item || !rowsRect_.Contains(point.x, point.y))
		return kNone;
	const int height = ItemHeight();
	int top = rowsRect_.top;
	for (int i = 0; i < visibleCount_; ++i) {
		const int bottom = top + height;
		// Both edges count. With height 20 and spacing 4 the rows cover 0 to 20 and 24 to 44, and
		// 22 hits none; with spacing 0 the shared edge goes to the upper row, which is tested
		// first.
		if (point.y >= top && point.y <= bottom)
			return static_cast<int16_t>(firstVisible_ + i);
		top = bottom + verticalSpacing;
	}
	return kNone;
}

void ListInstance::DrawEnd(Area* area, uint32_t time, const Rect& rect)
{
	DrawContext* context = GetDrawContext();
	if (!area || !context)
		return;
	// The definition takes the time the list stored for this end just before drawing, as its own
	// clock may have been moved by another user.
	area->SetTime(time, false);
	PositionElement at(kWhite, rect.left, rect.top);
	PositionElement placed;
	context->Compose(placed, at);
	const bool position = context->PushPosition(placed);
	const bool mask = context->PushMaskLevel();
	area->Draw();
	// Undone in reverse order, and only where the matching push reported success.
	if (mask)
		context->PopMaskLevel();
	if (position)
		context->PopPosition();
}

void ListInstance::DrawRow(int16_t row, int16_t x, int16_t y)
{
	const ListRow* r = GetRow(row);
	Area* item = Item();
	DrawContext* context = GetDrawContext();
	if (!r || !item || !context)
		return;
	if (modeFlags & ModeWholeRow)
		item->SetTime(r->time + static_cast<uint32_t>(r->timeOffset), false);
	drawingRow_ = row;
	PositionElement at(kWhite, x, y);
	PositionElement placed;
	context->Compose(placed, at);
	const bool position = context->PushPosition(placed);
	// The context borrows a pointer into the row, so it has to be cleared before this method
	// returns; the row must not go away while its children draw.
	context->overrideText = &r->text;
	const bool mask = context->PushMaskLevel();
	if (columnIds.empty()) {
		item->Draw();
	} else {
		// Static because its text address is handed to the context and must stay valid through the
		// child's draw.
		static const ListCell kEmpty;
		for (Element* child : item->GetChildren()) {
			// Children are matched to columns by name id. One that matches takes the cell's text
			// and material, and the others show the row's own text.
			const auto column = std::find(columnIds.begin(), columnIds.end(), child->nameId);
			if (column == columnIds.end()) {
				context->overrideText = &r->text;
				child->Draw();
				continue;
			}
			// A row the host has not filled for this column shows an empty cell.
			const std::size_t j = static_cast<std::size_t>(column - columnIds.begin());
			const ListCell& cell = j < r->cells.size() ? r->cells[j] : kEmpty;
			context->overrideText = &cell.text;
			context->overrideMaterial = cell.material;
			// The same child element serves every row, so its selected or enabled frame has to be
			// set right before each draw.
			if (ColumnMode())
				UpdateColumnState(row, j, *child);
			child->Draw();
			// Cleared after each cell so that its text and material do not carry over to the next
			// child.
			context->overrideText = nullptr;
			context->overrideMaterial = nullptr;
		}
	}
	if (mask)
		context->PopMaskLevel();
	context->overrideText = nullptr;
	if (position)
		context->PopPosition();
}

void ListInstance::Draw()
{
	drawingRow_ = 0;
	// The end states and the layout are worked out on the first draw after layoutPending_ is set;
	// the part rectangles are used right below.
	if (layoutPending_) {
		UpdateHeaderState();
		UpdateFooterState();
		UpdateLayout();
		layoutPending_ = false;
	}
	DrawContext* context = GetDrawContext();
	if (!context)
		return;
	PositionElement here;
	context->Compose(here, PositionElement());
	const bool pushed = context->Push(here);
	context->MultiplyColour(ownKeyState.colour);
	DrawEnd(headerLink.GetArea(), headerTime_, headerRect_);
	if (Item()) {
		// Rows of height 20 with spacing 4 start at 0, 24 and 48 from the top of rowsRect_, the
		// same steps that HitTest takes.
		const int step = ItemHeight() + verticalSpacing;
		for (int i = 0; i < visibleCount_; ++i)
			DrawRow(static_cast<int16_t>(firstVisible_ + i), rowsRect_.left, static_cast<int16_t>(rowsRect_.top + i * step));
	}
	DrawEnd(footerLink.GetArea(), footerTime_, footerRect_);
	(void)pushed;
	context->Pop();
}

void ListInstance::Tick(uint32_t time, uint32_t step)
{
	if (Area* header = headerLink.GetArea())
		headerLink.GetTimeMode().Advance(headerTime_, headerPlaying_, *header, time, step);
	// Each row's own clock and playing flag advance against the one definition, so rows can be at
	// different times; disabled rows stand still.
	if (Area* item = Item())
		for (ListRow& row : rows)
			if (!row.disabled)
				itemLink.GetTimeMode().Advance(row.time, row.playing, *item, time, step);
	if (Area* footer = footerLink.GetArea())
		footerLink.GetTimeMode().Advance(footerTime_, footerPlaying_, *footer, time, step);
}

void ListInstance::ClearPointerRows()
{
	SetPressed(kNone);
	SetOver(kNone);
}

void ListInstance::SetPressed(int16_t row)
{
	if (row == pressed_)
		return;
	const int16_t old = pressed_;
	// The field changes before both refreshes, since UpdateRowState compares each row with it; the
	// old row falls back to its over, selected or enabled look.
	pressed_ = row;
	UpdateRowState(old);
	UpdateRowState(row);
}

void ListInstance::SetOver(int16_t row)
{
	if (row == over_)
		return;
	const int16_t old = over_;
	over_ = row;
	UpdateRowState(old);
	UpdateRowState(row);
}

bool ListInstance::KeyDown(InteractiveElement* element, const KeyEvent& event)
{
	// The base class sees the key first, but its answer counts only when input is off or the key
	// is not handled below.
	const bool answer = Instance::KeyDown(element, event);
	if (!Shows(OptInputEnabled) || !element)
		return answer;
	// Dropping the pressed and over rows lets the selected look show, as both outrank it in
	// UpdateRowState.
	auto focusAndClear = [&] {
		element->SetFocus();
		ClearPointerRows();
	};
	switch (event.keyCode) {
	case 9:
		// Tries the next column, then the next row if selection follows the pointer, and then
		// leaves to the right. Navigate handing back this same element is taken as no move, so
		// down is tried.
		if (ColumnMode() && NextColumn())
			element->SetFocus();
		else if (selectFollowsPointer && SelectNext())
			focusAndClear();
		else if (element->Navigate(DirRight) == element)
			element->Navigate(DirDown);
		return true;
	case 35:
		// The key counts as handled even when the selection did not move.
		if (SelectLast())
			focusAndClear();
		return true;
	case 36:
		if (SelectFirst())
			focusAndClear();
		return true;
	case 37:
		if (ColumnMode() && PreviousColumn())
			element->SetFocus();
		else
			element->Navigate(DirLeft);
		return true;
	case 39:
		if (ColumnMode() && NextColumn())
			element->SetFocus();
		else
			element->Navigate(DirRight);
		return true;
	case 236:
		// With a knob linked, this key steps the knob and leaves the selection alone; without one
		// it acts as key 38.
		if (SliderInstance* knob = LinkedSlider()) {
			knob->StepUp();
			return true;
		}
		[[fallthrough]];
	case 38:
		if (SelectPrevious())
			focusAndClear();
		else
			element->Navigate(DirUp);
		return true;
	case 237:
		if (SliderInstance* knob = LinkedSlider()) {
			knob->StepDown();
			return true;
		}
		[[fallthrough]];
	case 40:
		// At the last row without wrap-around SelectNext fails, and the focus may move on to the
		// element below.
		if (SelectNext())
			focusAndClear();
		else
			element->Navigate(DirDown);
		return true;
	default:
		return answer;
	}
}

bool ListInstance::KeyUp(InteractiveElement* element, const KeyEvent& event)
{
	const bool answer = Instance::KeyUp(element, event);
	if (!Shows(OptInputEnabled) || !element)
		return answer;
	switch (event.keyCode) {
	case 13:
	case 197:
		// Activation happens on release and needs a selected row that still exists and is enabled.
		if (const ListRow* row = GetRow(selected_); row && !row->disabled) {
			element->Activate();
			ClearPointerRows();
		}
		return true;
	case 27:
	case 198:
	case 202:
		element->Escape();
		ClearPointerRows();
		return true;
	default:
		return answer;
	}
}

bool ListInstance::MouseDown(InteractiveElement* element, const PointerEvent& event)
{
	Instance::MouseDown(element, event);
	if (!Shows(OptInputEnabled))
		return true;
	const int16_t row = HitTest({event.x, event.y});
	// A press outside the rows stores kNone in both fields, which clears any earlier highlight.
	SetPressed(row);
	SetOver(row);
	return false;
}

bool ListInstance::MouseUp(InteractiveElement* element, const PointerEvent& event)
{
	Instance::MouseUp(element, event);
	if (!Shows(OptInputEnabled))
		return true;
	const int16_t row = HitTest({event.x, event.y});
	// A click counts only if press and release fall on the same row and Select accepts it, so a
	// disabled row neither takes the focus nor activates.
	if (row != kNone && row == pressed_ && Select(row, false, false) && element) {
		element->SetFocus();
		if (!clickWithoutActivation)
			element->Activate();
	}
	SetPressed(kNone);
	return false;
}

bool ListInstance::MouseDblClick(InteractiveElement* element, const PointerEvent& event)
{
	Instance::MouseDblClick(element, event);
	if (!Shows(OptInputEnabled))
		return true;
	// Double click activates only when a single click does not, so a row is not activated through
	// both paths. It must also hit the selected row and neither end.
	if (clickWithoutActivation && element) {
		const bool inHeader = headerLink.GetArea() && headerRect_.Contains(event.x, event.y);
		const bool inFooter = footerLink.GetArea() && footerRect_.Contains(event.x, event.y);
		if (!inHeader && !inFooter && selected_ != kNone && HitTest({event.x, event.y}) == selected_)
			element->Activate();
	}
	SetPressed(kNone);
	return false;
}

bool ListInstance::MouseMove(InteractiveElement* element, const PointerEvent& event)
{
	Instance::MouseMove(element, event);
	if (!Shows(OptInputEnabled))
		return true;
	const int16_t row = HitTest({event.x, event.y});
	if (selectFollowsPointer) {
		Select(row, false, false);
		// Moving off the pressed row cancels the press, so coming back and releasing there is no
		// longer a click.
		if (selected_ != pressed_)
			SetPressed(kNone);
	} else {
		SetOver(row);
		if (over_ != pressed_)
			SetPressed(kNone);
	}
	return false;
}

bool ListInstance::MouseLeave(InteractiveElement* element)
{
	Instance::MouseLeave(element);
	if (!Shows(OptInputEnabled))
		return true;
	ClearPointerRows();
	if (selectFollowsPointer)
		Select(kNone, false, false);
	return false;
}

void ListInstance::StateChanged(InteractiveElement* element)
{
	if (!element)
		return;
	const bool focused = element->IsFocused();
	// Other state changes end here. When the focus does change, SelectionShows may change with it,
	// so the selected row is refreshed below.
	if (focused == Shows(OptFocused))
		return;
	options = focused ? static_cast<uint8_t>(options | OptFocused) : static_cast<uint8_t>(options & ~OptFocused);
	UpdateRowState(selected_);
}

bool ListInstance::SetItemText(int16_t row, int8_t column, const char16_t* text)
{
	if (!GetRow(row) || column < 0 || static_cast<std::size_t>(column) >= columnIds.size())
		return false;
	ListRow& r = rows[static_cast<std::size_t>(row)];
	// Columns can be added after the row, so its cells grow on first use; DrawRow shows an empty
	// cell until then.
	if (r.cells.size() < columnIds.size())
		r.cells.resize(columnIds.size());
	r.cells[static_cast<std::size_t>(column)].text = text ? text : u"";
	return true;
}

bool ListInstance::SetItemValue(int16_t row, int8_t column, Material* material)
{
	if (!GetRow(row) || column < 0 || static_cast<std::size_t>(column) >= columnIds.size())
		return false;
	ListRow& r = rows[static_cast<std::size_t>(row)];
	if (r.cells.size() < columnIds.size())
		r.cells.resize(columnIds.size());
	// Keeps the pointer as given, and DrawRow hands it to the context while the cell draws.
	r.cells[static_cast<std::size_t>(column)].material = material;
	return true;
}

int8_t ListInstance::AddColumn(uint32_t nameId)
{
	// Adding a name id twice gives back the first index, so a repeated call makes no second
	// column.
	const auto found = std::find(columnIds.begin(), columnIds.end(), nameId);
	if (found != columnIds.end())
		return static_cast<int8_t>(found - columnIds.begin());
	// Column indices are signed bytes.
	if (columnIds.size() >= 127)
		return -1;
	columnIds.push_back(nameId);
	return static_cast<int8_t>(columnIds.size() - 1);
}

int8_t ListInstance::AddColumnByName(const char* name) { return AddColumn(NameCrc(name ? name : "")); }

// Returns the first exact match, so later rows with the same text are not found; null is treated
// as empty text.
int16_t ListInstance::FindRowByText(const char16_t* text) const
{
	const std::u16string wanted = text ? text : u"";
	for (std::size_t i = 0; i < rows.size(); ++i)
		if (rows[i].text == wanted)
			return static_cast<int16_t>(i);
	return kNone;
}

void ListInstance::SortByText()
{
	if (rows.empty())
		return;
	// The sort moves whole rows, so the selected text is copied beforehand and looked up
	// afterwards. With b, a, c and row 0 selected, b is found again at row 1. Among equal texts
	// the first one is taken, and a list without a selection ends up asking for row 0.
	const std::u16string previous = GetRow(selected_) ? GetRow(selected_)->text : std::u16string();
	const bool hadSelection = GetRow(selected_) != nullptr;
	std::sort(rows.begin(), rows.end(), [](const ListRow& a, const ListRow& b) { return a.text < b.text; });
	const int16_t found = hadSelection ? FindRowByText(previous.c_str()) : kNone;
	Select(found == kNone ? 0 : found, true, false);
}

void ListInstance::SortByColumn(int8_t column)
{
	if (rows.size() < 2 || column < 0 || static_cast<std::size_t>(column) >= columnIds.size())
		return;
	const std::size_t j = static_cast<std::size_t>(column);
	// Gives a view, so comparing copies no strings; a row whose cells were never filled counts as
	// empty text and sorts first.
	auto text = [j](const ListRow& row) -> std::u16string_view {
		return j < row.cells.size() ? std::u16string_view(row.cells[j].text) : std::u16string_view();
	};
	std::sort(rows.begin(), rows.end(), [&](const ListRow& a, const ListRow& b) { return text(a) < text(b); });
}

} // namespace tarsk
