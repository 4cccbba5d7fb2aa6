/*
 * Keeps the part of a text that fits an edit field's width as a half-open index range from first_
 * to end_, together with a cursor_. The text is read through text_, so an edit is made there first
 * and the matching After method is called next to move the cursor and refit the range.
 * GetVisibleText copies the range out, and it also carries out a reset that MarkReset has only
 * noted.
 */
#include "ui/EditFieldWindow.h"

#include "ui/Font.h"

#include "core/Base/SafeArith.h"

#include <cmath>

namespace tarsk {

std::size_t EditFieldWindow::Length() const
{
	if (!text_)
		return 0;
	return text_->size() < kMaxLength ? text_->size() : kMaxLength;
}

void EditFieldWindow::Clamp()
{
	const auto length = static_cast<uint16_t>(Length());
	if (end_ > length)
		end_ = length;
	// Held against the end_ just lowered, so that first_ <= end_ <= length; in the other order the
	// start could be left behind the end.
	if (first_ > end_)
		first_ = end_;
	if (cursor_ > length)
		cursor_ = length;
}

namespace {

int32_t WidthOf(std::size_t characters, double advances, float scale, float spacing)
{
	if (characters == 0)
		return 0;
	// Spacing falls only between characters and is not scaled: 3 characters with advances of 30 in
	// all, scale 0.5 and spacing 2 measure 2 * 2 + 15 = 19.
	return appTruncToInt(std::ceil((static_cast<double>(characters) - 1.0) * spacing + advances * scale));
}

} // namespace

int32_t EditFieldWindow::Width(std::size_t from, std::size_t to) const
{
	if (!text_ || to <= from)
		return 0;
	double advances = 0.0;
	if (font_)
		for (std::size_t i = from; i < to && i < text_->size(); ++i)
			advances += font_->CharAdvance((*text_)[i]);
	return WidthOf(to - from, advances, scale_, letterSpacing_);
}

// Both fits add one character at a time to a running sum of advances, so a
// long text with narrow glyphs is walked once, not once a character.
uint16_t EditFieldWindow::FitBackward(std::size_t end, bool* roomLeft) const
{
	if (end > Length())
		end = Length();
	bool room = width_ > 0;
	std::size_t first = end;
	double advances = 0.0;
	while (first > 0) {
		const double next = advances + (font_ ? font_->CharAdvance((*text_)[first - 1]) : 0);
		const int32_t width = WidthOf(end - first + 1, next, scale_, letterSpacing_);
		// An exact fit is kept but leaves no room. With advances of 10, scale 1, no spacing and a
		// width_ of 25, an end of 5 measures 10, 20, then 30, so the result is 3.
		if (width > width_) {
			room = false;
			break;
		}
		room = width < width_;
		advances = next;
		--first;
	}
	if (roomLeft)
		*roomLeft = first == 0 && room;
	return static_cast<uint16_t>(first);
}

uint16_t EditFieldWindow::FitForward(std::size_t first, bool* roomLeft) const
{
	const std::size_t length = Length();
	if (first > length)
		first = length;
	bool room = width_ > 0;
	std::size_t end = first;
	double advances = 0.0;
	while (end < length) {
		const double next = advances + (font_ ? font_->CharAdvance((*text_)[end]) : 0);
		const int32_t width = WidthOf(end - first + 1, next, scale_, letterSpacing_);
		if (width > width_) {
			room = false;
			break;
		}
		room = width < width_;
		advances = next;
		++end;
	}
	if (roomLeft)
		*roomLeft = end == length && room;
	return static_cast<uint16_t>(end);
}

void EditFieldWindow::MarkReset()
{
	pendingReset_ = 1;
	cursor_ = end_ = static_cast<uint16_t>(Length());
	first_ = 0;
}

void EditFieldWindow::ResetToEnd()
{
	const std::size_t length = Length();
	cursor_ = end_ = static_cast<uint16_t>(length);
	first_ = length ? FitBackward(length) : 0;
}

void EditFieldWindow::AfterInsert()
{
	Clamp();
	const std::size_t length = Length();
	if (cursor_ < length)
		++cursor_;
	if (length == 1) {
		first_ = 0;
		end_ = 1;
	} else if (cursor_ - 1 >= end_ || cursor_ == length) {
		// The character went in at or past the right edge, or at the text's end, so the window
		// ends at the cursor and its start moves instead.
		end_ = cursor_;
		first_ = FitBackward(cursor_);
	} else {
		end_ = FitForward(first_);
	}
}

void EditFieldWindow::AfterDelete()
{
	Clamp();
	const std::size_t length = Length();
	if (length == 0) {
		first_ = end_ = cursor_ = 0;
		return;
	}
	end_ = FitForward(first_);
	if (end_ >= length)
		first_ = FitBackward(end_);
}

void EditFieldWindow::AfterBackspace()
{
	// The indices still count the character that went: no clamping before they move.
	const uint16_t old = cursor_;
	if (old == 0)
		return;
	const std::size_t length = Length();
	if (length == 0) {
		first_ = end_ = cursor_ = 0;
		return;
	}
	cursor_ = static_cast<uint16_t>(static_cast<std::size_t>(old - 1) < length ? old - 1 : length);
	if (cursor_ < first_) {
		// Brings one character left of the cursor into view: from 5 the cursor goes to 4 and the
		// window starts at 3. From 1, old - 2 would be negative and wrap in the unsigned index.
		first_ = static_cast<uint16_t>(old == 1 ? 0 : old - 2);
		end_ = FitForward(first_);
	} else if (alignment_ != 0) {
		if (end_ > 0)
			--end_;
		bool room = false;
		first_ = FitBackward(end_, &room);
		end_ = static_cast<uint16_t>(end_ < length ? end_ : length);
		if (room)
			end_ = FitForward(first_);
	} else {
		bool room = false;
		end_ = FitForward(first_, &room);
		// The whole tail fits with space to spare, so the window is anchored at the text's end to
		// show more on the left.
		if (room) {
			end_ = static_cast<uint16_t>(length);
			first_ = FitBackward(length);
		}
	}
}

void EditFieldWindow::CursorRight()
{
	Clamp();
	if (cursor_ >= Length())
		return;
	++cursor_;
	// A cursor equal to end_ stands just after the last visible character, which needs no
	// scrolling.
	if (cursor_ > end_) {
		end_ = cursor_;
		first_ = FitBackward(cursor_);
	}
}

void EditFieldWindow::CursorLeft()
{
	Clamp();
	if (cursor_ == 0)
		return;
	--cursor_;
	if (cursor_ < first_) {
		first_ = cursor_;
		end_ = FitForward(cursor_);
	}
}

void EditFieldWindow::Home()
{
	if (Length() == 0)
		return;
	cursor_ = first_ = 0;
	end_ = FitForward(0);
}

void EditFieldWindow::End()
{
	const std::size_t length = Length();
	if (length == 0)
		return;
	cursor_ = end_ = static_cast<uint16_t>(length);
	first_ = FitBackward(length);
}

void EditFieldWindow::CursorOffset(std::size_t n)
{
	Clamp();
	const std::size_t at = first_ + n;
	const std::size_t length = Length();
	cursor_ = static_cast<uint16_t>(at < length ? at : length);
}

void EditFieldWindow::GetVisibleText(std::u16string& out)
{
	if (pendingReset_) {
		ResetToEnd();
		pendingReset_ = 0;
	}
	Clamp();
	if (text_ && first_ < end_)
		out.assign(*text_, first_, static_cast<std::size_t>(end_ - first_));
	else
		out.clear();
}

} // namespace tarsk
