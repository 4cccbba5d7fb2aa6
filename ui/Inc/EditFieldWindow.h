#pragma once
// The part of an edit box's text that fits its field: the cursor and the
// visible window [first, end), recomputed after every edit and cursor move
// with the font, scale and letter spacing of the box's text style.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tarsk {

class Font;

class EditFieldWindow {
public:
	// The indices are 16-bit: a longer text is seen only up to this length.
	static constexpr std::size_t kMaxLength = 0xFFFF;

	EditFieldWindow() = default;
	virtual ~EditFieldWindow() = default;

	// The text the box shows (its own or its masked copy); null for none.
	void SetText(const std::u16string* text) { text_ = text; }
	void SetWidth(int32_t width) { width_ = width; }
	void SetFont(const Font* font) { font_ = font; }
	void SetScale(float scale) { scale_ = scale; }
	void SetLetterSpacing(float spacing) { letterSpacing_ = spacing; }
	void SetAlignment(int32_t alignment) { alignment_ = alignment; }

	// The lowest index from which the characters before end fit the field; roomLeft
	// tells whether all of them fitted with room to spare.
	uint16_t FitBackward(std::size_t end, bool* roomLeft = nullptr) const;
	// One past the last character from first on that fits the field.
	uint16_t FitForward(std::size_t first, bool* roomLeft = nullptr) const;
	// Width in pixels of the characters [from, to).
	int32_t Width(std::size_t from, std::size_t to) const;

	// The window jumps to the text's tail at the next GetVisibleText.
	void MarkReset();
	void ResetToEnd();
	// After one character was put in at the cursor.
	void AfterInsert();
	// After the character at the cursor was taken out.
	void AfterDelete();
	// After the character before the cursor was taken out.
	void AfterBackspace();
	void CursorRight();
	void CursorLeft();
	void Home();
	void End();
	// A click at the n-th visible character.
	void CursorOffset(std::size_t n);

	uint16_t GetCursor() const { return cursor_; }
	uint16_t GetFirst() const { return first_; }
	uint16_t GetEnd() const { return end_; }
	uint16_t VisibleCount() const { return static_cast<uint16_t>(end_ - first_); }
	bool IsResetPending() const { return pendingReset_ != 0; }
	void GetVisibleText(std::u16string& out);

private:
	std::size_t Length() const;
	// The text may have changed under the window: keep every index inside it.
	void Clamp();

	uint16_t first_ = 0;
	uint16_t end_ = 0;
	uint16_t cursor_ = 0;
	int32_t width_ = 0;
	const std::u16string* text_ = nullptr;
	float scale_ = 1.0f;
	float letterSpacing_ = 0.0f;
	const Font* font_ = nullptr;
	uint8_t pendingReset_ = 0;
	int32_t alignment_ = 0;
};

} // namespace tarsk
