#include "ui/EditBoxInstance.h"

#include "ui/Area.h"
#include "ui/AreaInstance.h"
#include "ui/DrawContext.h"
#include "ui/Element.h"
#include "ui/Enumerations.h"
#include "ui/Font.h"
#include "ui/ShapeInstances.h"
#include "ui/TextHelpers.h"
#include "ui/TextLayout.h"
#include "ui/TimeMode.h"
#include "ui/Visitor.h"

#include "core/Base/SafeArith.h"

#include "NestingGuard.h"

namespace tarsk {

EditBoxInstance::EditBoxInstance() : Instance(&ownKeyState) { window_.SetText(&text_); }

void EditBoxInstance::Accept(Visitor& visitor) { visitor.VisitEditBoxInstance(this); }

std::size_t EditBoxInstance::MaxLength() const
{
	return limit && limit < kMaxLength ? limit : kMaxLength;
}

void EditBoxInstance::Prepare()
{
	// The readers and the host set the mask character directly.
	if (passwordChar) {
		if (maskedText_.size() != text_.size() || (!maskedText_.empty() && maskedText_[0] != passwordChar))
			maskedText_.assign(text_.size(), passwordChar);
		window_.SetText(&maskedText_);
	} else {
		maskedText_.clear();
		window_.SetText(&text_);
	}
}

const std::u16string& EditBoxInstance::GetShownText()
{
	Prepare();
	return passwordChar ? maskedText_ : text_;
}

void EditBoxInstance::SetText(std::u16string text)
{
	if (text.size() > MaxLength())
		text.resize(MaxLength());
	text_ = std::move(text);
	maskedText_.clear();
	Prepare();
	window_.MarkReset();
}

void EditBoxInstance::SetPasswordChar(char16_t mask)
{
	passwordChar = mask;
	Prepare();
}

TextInstance* EditBoxInstance::FieldText() const
{
	Area* field = fieldLink.GetArea();
	if (!field)
		return nullptr;
	for (Element* child : field->GetChildren())
		if (child->GetType() == TypeText)
			return static_cast<TextInstance*>(child->GetInstance());
	return nullptr;
}

void EditBoxInstance::TakeStyle()
{
	const TextInstance* style = FieldText();
	if (!style)
		return;
	const TextElement& placed = style->ownKeyState;
	window_.SetWidth(placed.rect.right - placed.rect.left);
	window_.SetFont(style->font);
	window_.SetScale(TextScale(style->font, placed));
	window_.SetLetterSpacing(TextLetterSpacing(style->font, placed));
	window_.SetAlignment(style->alignment);
}

float EditBoxInstance::VisibleAlignOffset()
{
	const TextInstance* style = FieldText();
	if (!style || !style->font)
		return 0.0f;
	const TextElement& placed = style->ownKeyState;
	return LineAlignOffset(*style, placed, visible_, TextScale(style->font, placed), TextLetterSpacing(style->font, placed));
}

void EditBoxInstance::Insert(char16_t character)
{
	const std::size_t at = window_.GetCursor() < text_.size() ? window_.GetCursor() : text_.size();
	text_.insert(text_.begin() + static_cast<std::ptrdiff_t>(at), character);
	if (passwordChar)
		maskedText_.insert(maskedText_.begin() + static_cast<std::ptrdiff_t>(at), passwordChar);
	window_.AfterInsert();
}

bool EditBoxInstance::KeyDown(InteractiveElement* element, const KeyEvent& event)
{
	const bool handled = Instance::KeyDown(element, event);
	Prepare();
	TakeStyle();
	const auto moved = [&](int direction) { return element && element->Navigate(direction) != element; };
	switch (event.keyCode) {
	case keys::Character: {
		char16_t character = event.character;
		if (character == keys::Backspace) {
			const std::size_t at = window_.GetCursor();
			if (at > 0 && at <= text_.size()) {
				text_.erase(at - 1, 1);
				if (passwordChar)
					maskedText_.erase(at - 1, 1);
				window_.AfterBackspace();
			}
			return true;
		}
		if (text_.size() >= MaxLength() || character < 32)
			return true;
		if (filter && !filter(event))
			return true;
		if (upperCase)
			character = UpperLatin1(character);
		Insert(character);
		if (autoAdvance && limit && text_.size() >= limit && (moved(DirRight) || moved(DirDown)))
			editing_ = 0;
		return true;
	}
	case keys::Enter:
	case keys::Escape:
	case keys::PadBack:
		// They act when released.
		return true;
	case keys::Tab:
		if (moved(DirRight)) {
			editing_ = 0;
			return true;
		}
		[[fallthrough]];
	case keys::Down:
	case keys::Up:
		if (moved(event.keyCode == keys::Up ? DirUp : DirDown))
			editing_ = 0;
		return true;
	case keys::End: window_.End(); return true;
	case keys::Home: window_.Home(); return true;
	case keys::Left: window_.CursorLeft(); return true;
	case keys::Right: window_.CursorRight(); return true;
	case keys::Delete:
		if (window_.GetCursor() < text_.size()) {
			text_.erase(window_.GetCursor(), 1);
			if (passwordChar)
				maskedText_.erase(window_.GetCursor(), 1);
			window_.AfterDelete();
		}
		return true;
	default: return handled;
	}
}

bool EditBoxInstance::KeyUp(InteractiveElement* element, const KeyEvent& event)
{
	switch (event.keyCode) {
	case keys::Enter:
		if (element)
			element->Activate();
		editing_ = 0;
		return true;
	case keys::Escape:
	case keys::PadBack:
		if (element)
			element->Escape();
		SetText(savedText_);
		editing_ = 0;
		return true;
	default: return Instance::KeyUp(element, event);
	}
}

void EditBoxInstance::CaretFromPoint(int x)
{
	const TextInstance* style = FieldText();
	if (!style)
		return;
	Prepare();
	TakeStyle();
	window_.GetVisibleText(visible_);
	const Font* font = style->font;
	const TextElement& placed = style->ownKeyState;
	const float scale = TextScale(font, placed);
	const float spacing = TextLetterSpacing(font, placed);
	const double local = static_cast<double>(x) - ownKeyState.x - placed.rect.left - VisibleAlignOffset();
	const int halfSpace = font ? appTruncToInt(font->CharAdvance(u' ') * scale * 0.5) : 0;
	std::size_t index = visible_.size();
	if (local >= -halfSpace && !visible_.empty()) {
		double sum = 0.0;
		for (std::size_t i = 0; i < visible_.size(); ++i) {
			const int advance = font ? font->CharAdvance(visible_[i]) : 0;
			if (spacing * static_cast<double>(i) + (sum + advance * 0.5) * scale > local) {
				index = i;
				break;
			}
			sum += advance;
		}
	}
	window_.CursorOffset(index);
}

bool EditBoxInstance::MouseDown(InteractiveElement* element, const PointerEvent& event)
{
	const bool handled = Instance::MouseDown(element, event);
	CaretFromPoint(event.x);
	return handled;
}

bool EditBoxInstance::MouseEnter(InteractiveElement* element)
{
	const bool handled = Instance::MouseEnter(element);
	if (element)
		element->SetOver(true);
	return handled;
}

bool EditBoxInstance::MouseLeave(InteractiveElement* element)
{
	const bool handled = Instance::MouseLeave(element);
	if (element)
		element->SetOver(false);
	return handled;
}

void EditBoxInstance::StateChanged(InteractiveElement* element)
{
	if (!element)
		return;
	if (auto* field = dynamic_cast<ButtonArea*>(fieldLink.GetArea())) {
		field->GotoStateFrame(element->GetVisualState(), true, fieldLink.GetTimeMode().KeepsOwnClock());
		savedTime = field->GetTime();
		savedPlaying = field->IsPlaying() ? 1 : 0;
	}
	const bool focused = element->IsFocused();
	if (Area* caret = caretLink.GetArea()) {
		if (!caret->IsVisible() && focused)
			caret->SetTime(0, true);
		caret->SetVisible(focused, false);
		caret->SetPlaying(focused && caretLink.GetTimeMode().KeepsOwnClock());
	}
	if (focused && !editing_) {
		editing_ = 1;
		savedText_ = text_;
	} else if (!focused) {
		editing_ = 0;
	}
}

namespace {

// Draws an area placed at a position of the box's parent, tinted by the box's
// colour, its text children showing the override text when there is one.
void DrawPlaced(Area& area, const PositionElement& at, const std::u16string* text)
{
	DrawContext* context = GetDrawContext();
	if (!context) {
		area.Draw();
		return;
	}
	PositionElement placed;
	context->Compose(placed, at);
	if (context->Push(placed)) {
		context->MultiplyColour(at.colour);
		context->overrideText = text;
		area.Draw();
		context->overrideText = nullptr;
	}
	context->Pop();
}

} // namespace

void EditBoxInstance::Draw()
{
	NestingGuard guard;
	Area* field = fieldLink.GetArea();
	if (!field || !guard.Entered())
		return;
	Prepare();
	TakeStyle();
	field->SetTime(savedTime, false);
	window_.GetVisibleText(visible_);
	DrawPlaced(*field, ownKeyState, &visible_);
	Area* caret = caretLink.GetArea();
	if (!caret)
		return;
	const TextInstance* style = FieldText();
	float x = static_cast<float>(ownKeyState.x) + VisibleAlignOffset();
	if (style && style->font) {
		const TextElement& placed = style->ownKeyState;
		const std::size_t before = window_.GetCursor() > window_.GetFirst() ? window_.GetCursor() - window_.GetFirst() : 0;
		const std::size_t count = before < visible_.size() ? before : visible_.size();
		x += static_cast<float>(style->font->StringWidth(std::u16string_view(visible_).substr(0, count))) * TextScale(style->font, placed);
		if (count > 0)
			x += static_cast<float>(count - 1) * TextLetterSpacing(style->font, placed);
	}
	DrawPlaced(*caret, PositionElement(ownKeyState.colour, static_cast<int16_t>(appTruncToInt(x)), ownKeyState.y), nullptr);
}

void EditBoxInstance::Tick(uint32_t time, uint32_t step)
{
	NestingGuard guard;
	if (!guard.Entered())
		return;
	if (Area* field = fieldLink.GetArea())
		fieldLink.GetTimeMode().Advance(savedTime, savedPlaying, *field, time, step);
	if (Area* caret = caretLink.GetArea())
		caretLink.GetTimeMode().Tick(*caret, caret->GetTime(), step);
}

void EditBoxInstance::GetBounds(Rect& out)
{
	NestingGuard guard;
	if (!guard.Entered())
		return;
	Rect bounds;
	if (Area* field = fieldLink.GetArea())
		bounds = field->GetBounds();
	const Point p = ownKeyState.GetPosition();
	bounds.left = static_cast<int16_t>(bounds.left + p.x);
	bounds.right = static_cast<int16_t>(bounds.right + p.x);
	bounds.top = static_cast<int16_t>(bounds.top + p.y);
	bounds.bottom = static_cast<int16_t>(bounds.bottom + p.y);
	out = bounds;
}

} // namespace tarsk
