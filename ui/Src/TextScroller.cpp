/*
 * Scrolls a text element by changing a vertical position over time. Key handlers set the mode, the
 * tick handler passes elapsed time to Update, and the offset hook copies the resulting position
 * into the element's key state before it draws. Drawing reports whether the text reaches the
 * bottom of its box, and Update reads that to decide how a forward scroll goes on.
 */
#include "ui/TextScroller.h"

#include "ui/Instance.h"
#include "ui/KeyStates.h"
#include "ui/ShapeInstances.h"

namespace tarsk {

namespace {

TextInstance* TextOf(Element* element)
{
	Instance* instance = element ? element->GetInstance() : nullptr;
	return instance && instance->GetType() == 8 ? static_cast<TextInstance*>(instance) : nullptr;
}

} // namespace

// Creates the companion on first use and returns the same one afterwards. The scroller holds one
// reference until its destructor; the caller gets none of its own.
template <typename T> T* TextScroller::Companion(T*& slot)
{
	if (!slot) {
		slot = new T(this);
		if (slot)
			slot->AddRef();
	}
	return slot;
}

bool ScrollOffsetHook::BeforeDraw(Element* element)
{
	if (!scroller_)
		return false;
	Instance* instance = element ? element->GetInstance() : nullptr;
	// For a text without a linked slider, the layout adds this offset to y, which grows upwards,
	// so a larger position lifts the text.
	if (auto* placed = instance ? dynamic_cast<TextElement*>(instance->GetKeyState()) : nullptr)
		placed->absOffsetY = scroller_->GetPosition();
	return false;
}

bool ScrollTickHandler::Tick(Page*, uint32_t step)
{
	if (scroller_)
		scroller_->Update(step);
	return false;
}

bool ScrollKeyHandler::KeyDown(InteractiveElement*, const KeyEvent& event)
{
	if (event.keyCode != backKey_ && event.keyCode != forwardKey_)
		return false;
	if (scroller_)
		scroller_->SetMode(event.keyCode == backKey_ ? TextScroller::Backward : TextScroller::Forward);
	return true;
}

// Releasing either key stops the scroll, whichever key started it.
bool ScrollKeyHandler::KeyUp(InteractiveElement*, const KeyEvent& event)
{
	if (event.keyCode != backKey_ && event.keyCode != forwardKey_)
		return false;
	if (scroller_)
		scroller_->SetMode(TextScroller::Stopped);
	return true;
}

TextScroller::TextScroller(Element* text, int32_t stepInterval, uint8_t step, bool wrap, int32_t startDelay, int32_t endDelay)
    : text_(text), stepInterval_(stepInterval), startDelay_(startDelay), endDelay_(endDelay), step_(step), wrap_(wrap)
{
}

// Companions may outlive the scroller if others hold references, so each is told to forget it
// before the scroller's own reference goes.
TextScroller::~TextScroller()
{
	if (offsetHook_) {
		offsetHook_->Forget();
		offsetHook_->Release();
	}
	if (tickHandler_) {
		tickHandler_->Forget();
		tickHandler_->Release();
	}
	for (ScrollKeyHandler* handler : keyHandlers_) {
		handler->Forget();
		handler->Release();
	}
}

void TextScroller::Reset()
{
	elapsed_ = 0;
	position_ = 0;
	tail_ = 0;
	SetMode(Stopped);
	// Only drawing sets the bit again: a text put in after the reset must not
	// scroll on what the old one reached.
	if (TextInstance* text = TextOf(text_))
		text->state = static_cast<uint8_t>(text->state & ~TextInstance::kReachesBottom);
}

int TextScroller::GetMode() const
{
	// A signed four-bit field.
	const int bits = modeWord_ & 0xF;
	return bits >= 8 ? bits - 16 : bits;
}

// Only the low four bits change. A mode of -1 is stored as 0xF and read back as 15 - 16 = -1.
void TextScroller::SetMode(int mode)
{
	modeWord_ = static_cast<uint8_t>((modeWord_ & 0xF0) | (static_cast<unsigned>(mode) & 0xF));
}

bool TextScroller::TextReachesBottom() const
{
	const TextInstance* text = TextOf(text_);
	return text && (text->state & TextInstance::kReachesBottom) != 0;
}

int TextScroller::GlyphHeight() const
{
	const TextInstance* text = TextOf(text_);
	return text ? text->GetGlyphHeight() : 10;
}

// Time adds up over ticks until the step interval has passed, and a step then clears it with any
// excess: at an interval of 50, ticks of 20 step at 60. A stopped scroller gathers no time.
void TextScroller::Update(uint32_t elapsed)
{
	const int mode = GetMode();
	if (mode == Stopped)
		return;
	elapsed_ += elapsed;
	const auto below = [this](int32_t delay) { return delay >= 0 && elapsed_ < static_cast<uint32_t>(delay); };
	if (position_ == 0 && startDelay_ != kNoDelay && below(startDelay_))
		return;
	if (tail_ == 0 && endDelay_ != kNoDelay && below(endDelay_))
		return;
	if (below(stepInterval_))
		return;
	if (mode == Backward) {
		if (position_ > 0)
			position_ = static_cast<int16_t>(position_ > step_ ? position_ - step_ : 0);
	} else if (mode == Forward) {
		// While the text reaches the bottom, each step sets tail_ to the glyph height again. After
		// that tail_ falls by one per step while the text keeps moving; at 0 the position returns
		// to the start if wrapping, or stays where it is.
		if (TextReachesBottom()) {
			position_ = static_cast<int16_t>(position_ + step_);
			tail_ = static_cast<int16_t>(GlyphHeight());
		} else if (wrap_ && tail_ == 0) {
			position_ = 0;
		} else if (tail_ != 0) {
			position_ = static_cast<int16_t>(position_ + step_);
			tail_ = static_cast<int16_t>(tail_ - 1);
		}
	}
	elapsed_ = 0;
}

ScrollOffsetHook* TextScroller::GetOffsetHook() { return Companion(offsetHook_); }

ScrollTickHandler* TextScroller::GetTickHandler() { return Companion(tickHandler_); }

ScrollKeyHandler* TextScroller::MakeKeyHandler(uint32_t backKey, uint32_t forwardKey)
{
	auto* handler = new ScrollKeyHandler(this, backKey, forwardKey);
	if (!handler)
		return nullptr;
	handler->AddRef();
	keyHandlers_.push_back(handler);
	return handler;
}

} // namespace tarsk
