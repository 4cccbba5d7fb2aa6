#pragma once
// Scrolls a text element upwards on a timer while its text reaches the bottom
// of its box, then by a tail of one line's height more, or back under two
// keys. Its hook writes the position into the text's vertical offset before
// the text draws; its tick handler and key handler drive it from a page.
#include "ui/Element.h"
#include "ui/EventHandler.h"
#include "ui/Memory.h"
#include "ui/Page.h"

#include <cstdint>
#include <vector>

namespace tarsk {

class TextScroller;

class ScrollOffsetHook : public DrawHook {
public:
	explicit ScrollOffsetHook(TextScroller* scroller) : scroller_(scroller) {}
	bool BeforeDraw(Element* element) override;
	// The scroller going leaves the hook harmless wherever it is still held.
	void Forget() { scroller_ = nullptr; }

private:
	TextScroller* scroller_;
};

class ScrollTickHandler : public PageListener {
public:
	explicit ScrollTickHandler(TextScroller* scroller) : scroller_(scroller) {}
	bool Tick(Page*, uint32_t step) override;
	void Forget() { scroller_ = nullptr; }

private:
	TextScroller* scroller_;
};

class ScrollKeyHandler : public EventHandler {
public:
	ScrollKeyHandler(TextScroller* scroller, uint32_t backKey, uint32_t forwardKey)
	    : scroller_(scroller), backKey_(backKey), forwardKey_(forwardKey) {}
	bool KeyDown(InteractiveElement*, const KeyEvent& event) override;
	bool KeyUp(InteractiveElement*, const KeyEvent& event) override;
	void Forget() { scroller_ = nullptr; }

private:
	TextScroller* scroller_;
	uint32_t backKey_;
	uint32_t forwardKey_;
};

class TextScroller {
public:
	TARSK_ALLOCATED
	static constexpr int32_t kNoDelay = -1;
	enum Mode { Stopped = 0, Backward = 1, Forward = 2 };

	// Intervals and delays in milliseconds; a delay of -1 is none. With wrap
	// the text returns to the start once its tail has scrolled.
	TextScroller(Element* text, int32_t stepInterval, uint8_t step, bool wrap, int32_t startDelay, int32_t endDelay);
	~TextScroller();
	TextScroller(const TextScroller&) = delete;
	TextScroller& operator=(const TextScroller&) = delete;

	// Back to the start, stopped, with the text's reaches-bottom bit cleared
	// until it draws again.
	void Reset();
	void Update(uint32_t elapsed);
	int GetMode() const;
	// The mode sits in the low four bits of its word; the others stay.
	void SetMode(int mode);
	int16_t GetPosition() const { return position_; }
	int16_t GetTail() const { return tail_; }
	Element* GetText() const { return text_; }

	// Each made once and kept by the scroller (none when out of memory); a
	// holder adds its own reference.
	ScrollOffsetHook* GetOffsetHook();
	ScrollTickHandler* GetTickHandler();
	// A new handler for the two keys (backward, forward), kept by the scroller.
	ScrollKeyHandler* MakeKeyHandler(uint32_t backKey, uint32_t forwardKey);

private:
	template <typename T> T* Companion(T*& slot);
	bool TextReachesBottom() const;
	int GlyphHeight() const;

	Element* text_;
	int32_t stepInterval_;
	int32_t startDelay_;
	int32_t endDelay_;
	uint32_t elapsed_ = 0;
	uint8_t step_;
	int16_t position_ = 0;
	int16_t tail_ = 0;
	uint8_t modeWord_ = 0;
	bool wrap_;
	ScrollOffsetHook* offsetHook_ = nullptr;
	ScrollTickHandler* tickHandler_ = nullptr;
	std::vector<ScrollKeyHandler*> keyHandlers_;
};

} // namespace tarsk
