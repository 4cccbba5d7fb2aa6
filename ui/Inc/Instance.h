#pragma once
// The visible or interactive thing an element owns.
#include "ui/Geometry.h"
#include "ui/KeyStates.h"
#include "ui/Memory.h"

#include <cstdint>

namespace tarsk {

class InteractiveElement;
class Visitor;

class Instance {
public:
	TARSK_ALLOCATED
	virtual ~Instance() = default;
	Instance(const Instance&) = delete;
	Instance& operator=(const Instance&) = delete;

	virtual void Accept(Visitor&) {}
	virtual void Draw() = 0;
	virtual int GetType() const = 0;
	// Static types copy their rectangle key state's edges; others leave out as it is.
	virtual void GetBounds(Rect& out);
	virtual void SetPlaying(bool) {}
	virtual void Tick(uint32_t /*time*/, uint32_t /*step*/) {}
	virtual void SetTime(uint32_t /*time*/) {}
	// The event operations pass the event on to the element's handlers.
	virtual bool KeyDown(InteractiveElement* element, const KeyEvent& event);
	virtual bool KeyUp(InteractiveElement* element, const KeyEvent& event);
	virtual bool MouseDown(InteractiveElement* element, const PointerEvent& event);
	virtual bool MouseUp(InteractiveElement* element, const PointerEvent& event);
	virtual bool MouseDblClick(InteractiveElement* element, const PointerEvent& event);
	virtual bool MouseMove(InteractiveElement* element, const PointerEvent& event);
	virtual bool MouseEnter(InteractiveElement* element);
	virtual bool MouseLeave(InteractiveElement* element);
	// The element's enabled, pressed, focused or over bit changed.
	virtual void StateChanged(InteractiveElement*) {}
	virtual bool WantsCapture() const { return false; }
	// Horizontal centre, three quarters down the bounds.
	virtual Point GetFocusPoint();

	ColourElement* GetKeyState() const { return keyState_; }

protected:
	explicit Instance(ColourElement* keyState) : keyState_(keyState) {}
	// The values the timeline writes and drawing reads; usually a member of the instance.
	ColourElement* keyState_;
};

// Instances that scroll with a slider (texts and lists).
class SliderClient {
public:
	// A client that goes first leaves its slider's list.
	virtual ~SliderClient();
	// The slider element that scrolls this client, none to follow none.
	virtual void SetSlider(class Element* element) { slider = element; }
	// The slider moved to value; the client follows without telling it back.
	virtual void OnSliderValue(int /*value*/) {}
	uint32_t sliderLinkId = 0;
	class Element* slider = nullptr;
	// The slider instance that lists this client, cleared when it goes, so
	// that either may be destroyed first.
	class SliderInstance* followedKnob = nullptr;
};

} // namespace tarsk
