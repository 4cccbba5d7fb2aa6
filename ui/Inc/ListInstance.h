#pragma once
// The list instance: a scrolling list of rows drawn through one shared item
// button definition, with an optional header above (or left of) the rows and
// a footer below (or right of) them. Rows carry a text, a host value and one
// cell per column; the list keeps a selected, a pressed and an over row,
// shows them through the item button's state frames and answers navigation
// keys and the pointer.
#include "ui/AreaLink.h"
#include "ui/ElementPool.h"
#include "ui/Instance.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarsk {

class Area;
class Element;
class Material;

struct ListCell {
	std::u16string text;
	Material* material = nullptr;
};

struct ListRow {
	std::u16string text;
	int32_t value = 0;
	std::vector<ListCell> cells;
	// The item button's clock and playing bit for this row.
	uint32_t time = 0;
	uint8_t playing = 1;
	uint8_t disabled = 0;
	int32_t timeOffset = 0;
};

class ListInstance : public Instance, public SliderClient {
public:
	TARSK_POOLED(ListInstance)
	enum : uint8_t {
		OptWrapAround = 1, OptInputEnabled = 2, OptShowSelection = 4, OptAlwaysShowSelection = 8, OptKeepCentred = 16,
		OptFocused = 32,
	};
	enum : uint8_t { ModeWholeRow = 1 };
	static constexpr int16_t kNone = -1;

	ListInstance(bool keepCentred, bool showSelection, bool alwaysShowSelection);
	void Accept(Visitor& visitor) override;
	void Draw() override;
	int GetType() const override { return 10; }
	// The union of the header, rows and footer rectangles after a layout.
	void GetBounds(Rect& out) override;
	void Tick(uint32_t time, uint32_t step) override;
	bool KeyDown(InteractiveElement* element, const KeyEvent& event) override;
	bool KeyUp(InteractiveElement* element, const KeyEvent& event) override;
	bool MouseDown(InteractiveElement* element, const PointerEvent& event) override;
	bool MouseUp(InteractiveElement* element, const PointerEvent& event) override;
	bool MouseDblClick(InteractiveElement* element, const PointerEvent& event) override;
	bool MouseMove(InteractiveElement* element, const PointerEvent& event) override;
	bool MouseLeave(InteractiveElement* element) override;
	void StateChanged(InteractiveElement* element) override;

	Point GetFocusPoint() override;

	// Joins the slider's clients and gives it this list's range.
	void SetSlider(Element* element) override;
	// The first visible row follows, kept within the rows.
	void OnSliderValue(int value) override;
	// The slider's range: 0 to the rows that do not fit the places.
	void UpdateSlider();

	// The new row's index.
	int16_t AddItem(const char16_t* text, int32_t value);
	// As AddItem, and the first row is selected whatever select-first-on-add says.
	int16_t AddItemText(const std::u16string& text, int32_t value);
	// Sets the item button to a state and keeps its clock in the row, disabled or not.
	void SetRowState(int16_t row, int state);
	// -2 on the header (unless row 0 is selected), -3 on the footer (unless
	// the last row is), otherwise the row under the point or -1.
	int16_t HitTestParts(Point point) const;
	bool PreviousColumn();
	bool NextColumn();
	int8_t GetCurrentColumn() const { return currentColumn_; }
	// A row that does not exist is refused (false) and nothing changes.
	bool RemoveItem(int16_t row);
	void Clear();
	// False for a row that does not exist or is disabled: the selection is then none.
	bool Select(int16_t row, bool forceRefresh, bool scrollEvenWithSlider);
	bool SelectPrevious();
	bool SelectNext();
	bool SelectFirst();
	bool SelectLast();
	// Rows with fewer cells than columns are first filled with empty cells;
	// a row or column that does not exist is refused.
	bool SetItemText(int16_t row, int8_t column, const char16_t* text);
	bool SetItemValue(int16_t row, int8_t column, Material* material);
	int8_t AddColumn(uint32_t nameId);
	int8_t AddColumnByName(const char* name);
	int16_t FindRowByText(const char16_t* text) const;
	// Ascending by text; the selection follows the selected row's text (row 0 when none matches).
	void SortByText();
	// A row without that column's cell sorts as an empty text.
	void SortByColumn(int8_t column);
	bool IsLastSelected() const;
	void SetRowDisabled(int16_t row, bool disabled);
	void UpdateLayout();
	// The visible row under the point, or -1.
	int16_t HitTest(Point point) const;

	int16_t GetRowCount() const { return static_cast<int16_t>(rows.size()); }
	const ListRow* GetRow(int16_t row) const;
	int16_t GetSelected() const { return selected_; }
	// The row being drawn, for the draw hooks of the item's elements.
	int16_t GetDrawingRow() const { return drawingRow_; }
	int16_t GetFirstVisible() const { return firstVisible_; }
	uint8_t GetVisibleCount() const { return visibleCount_; }
	const Rect& GetRowsRect() const { return rowsRect_; }

	PositionElement ownKeyState;
	AreaLink itemLink;
	AreaLink headerLink;
	AreaLink footerLink;
	int8_t verticalSpacing = 0;
	uint8_t buttonCount = 0;
	int32_t placement = 0;
	uint8_t options = OptInputEnabled;
	uint8_t clickWithoutActivation = 0;
	uint8_t selectFollowsPointer = 0;
	uint8_t overWins = 0;
	uint8_t modeFlags = ModeWholeRow;
	uint8_t selectFirstOnAdd = 1;
	std::vector<ListRow> rows;
	std::vector<uint32_t> columnIds;

private:
	class SliderInstance* LinkedSlider() const;
	// Tells a linked slider when the first visible row changes.
	void SetFirstVisibleRow(int16_t row);
	Area* Item() const { return itemLink.GetArea(); }
	int ItemHeight() const;
	bool Shows(uint8_t bit) const { return (options & bit) != 0; }
	bool SelectionShows() const;
	void UpdateScroll();
	void UpdateRowState(int16_t row);
	void UpdateHeaderState();
	void UpdateFooterState();
	void SetPressed(int16_t row);
	void SetOver(int16_t row);
	void DrawEnd(Area* area, uint32_t time, const Rect& rect);
	void DrawRow(int16_t row, int16_t x, int16_t y);
	void ClearPointerRows();
	void UpdateColumnState(int16_t row, std::size_t column, Element& child);
	bool ColumnMode() const { return (modeFlags & ModeWholeRow) == 0; }

	uint32_t headerTime_ = 0;
	uint32_t footerTime_ = 0;
	uint8_t headerPlaying_ = 1;
	uint8_t footerPlaying_ = 1;
	Rect headerRect_;
	Rect rowsRect_;
	Rect footerRect_;
	uint8_t visibleCount_ = 0;
	int16_t firstVisible_ = 0;
	int16_t selected_ = kNone;
	int16_t pressed_ = kNone;
	int16_t over_ = kNone;
	int16_t drawingRow_ = 0;
	int8_t currentColumn_ = -1;
	// The first draw updates the header and footer states and the layout.
	bool layoutPending_ = true;
};

} // namespace tarsk
