#pragma once
// A one-line text field: its field area shows the control's states and, in
// its text child, the part of the text that fits; its caret area is drawn at
// the insertion point. Escape gives back the text the focus found.
#include "ui/AreaLink.h"
#include "ui/EditFieldWindow.h"
#include "ui/ElementPool.h"
#include "ui/Instance.h"

#include <functional>
#include <string>

namespace tarsk {

class Area;
class TextInstance;

class EditBoxInstance : public Instance {
public:
	TARSK_POOLED(EditBoxInstance)
	// The 16-bit indices of the field window reach this far.
	static constexpr std::size_t kMaxLength = EditFieldWindow::kMaxLength;

	EditBoxInstance();
	void Accept(Visitor& visitor) override;
	void Draw() override;
	int GetType() const override { return 9; }
	// The field area's bounds moved by the box's position; an empty rectangle there without one.
	void GetBounds(Rect& out) override;
	void Tick(uint32_t time, uint32_t step) override;
	bool KeyDown(InteractiveElement* element, const KeyEvent& event) override;
	bool KeyUp(InteractiveElement* element, const KeyEvent& event) override;
	bool MouseDown(InteractiveElement* element, const PointerEvent& event) override;
	bool MouseEnter(InteractiveElement* element) override;
	bool MouseLeave(InteractiveElement* element) override;
	void StateChanged(InteractiveElement* element) override;

	// Cut to the limit; shown from its tail at the next draw.
	void SetText(std::u16string text);
	const std::u16string& GetText() const { return text_; }
	void SetPasswordChar(char16_t mask);
	// What the field shows: the text, or one mask character for each of its characters.
	const std::u16string& GetShownText();
	bool IsEditing() const { return editing_ != 0; }
	const std::u16string& GetSavedText() const { return savedText_; }
	EditFieldWindow& GetWindow() { return window_; }
	// The caret before the character under x (screen pixels); the end of the
	// visible text for a click left of it.
	void CaretFromPoint(int x);

	PositionElement ownKeyState;
	AreaLink fieldLink;
	AreaLink caretLink;
	// 0 for none.
	uint16_t limit = 0;
	char16_t passwordChar = 0;
	uint8_t upperCase = 0;
	// Reaching the limit moves the focus on.
	uint8_t autoAdvance = 0;
	// Refuses a typed character by answering false.
	std::function<bool(const KeyEvent&)> filter;
	uint32_t savedTime = 0;
	uint8_t savedPlaying = 1;

private:
	// Points the window at what is shown, the mask kept as long as the text.
	void Prepare();
	std::size_t MaxLength() const;
	// The field's text child, whose style the window measures with.
	TextInstance* FieldText() const;
	void TakeStyle();
	float VisibleAlignOffset();
	void Insert(char16_t character);

	EditFieldWindow window_;
	std::u16string text_;
	std::u16string savedText_;
	std::u16string maskedText_;
	std::u16string visible_;
	uint8_t editing_ = 0;
};

} // namespace tarsk
