/*
 * Gives instances their default behaviour: bounds come from the key state, and input events are
 * passed to the element, whose handlers decide whether they are consumed. Without an element an
 * event counts as not consumed.
 */
#include "ui/Instance.h"

#include "ui/Element.h"
#include "ui/Enumerations.h"

namespace tarsk {

// Leaves out untouched for other types or when the key state is null or no RectElement, so callers
// should fill it beforehand.
void Instance::GetBounds(Rect& out)
{
	if (!IsStaticInstanceType(GetType()))
		return;
	if (const auto* rect = dynamic_cast<const RectElement*>(keyState_))
		out = rect->rect;
}

bool Instance::KeyDown(InteractiveElement* element, const KeyEvent& event) { return element && element->DispatchKeyDown(event); }
bool Instance::KeyUp(InteractiveElement* element, const KeyEvent& event) { return element && element->DispatchKeyUp(event); }
bool Instance::MouseDown(InteractiveElement* element, const PointerEvent& event) { return element && element->DispatchMouseDown(event); }
bool Instance::MouseUp(InteractiveElement* element, const PointerEvent& event) { return element && element->DispatchMouseUp(event); }
bool Instance::MouseDblClick(InteractiveElement* element, const PointerEvent& event) { return element && element->DispatchMouseDblClick(event); }
bool Instance::MouseMove(InteractiveElement* element, const PointerEvent& event) { return element && element->DispatchMouseMove(event); }
bool Instance::MouseEnter(InteractiveElement* element) { return element && element->DispatchMouseEnter(); }
bool Instance::MouseLeave(InteractiveElement* element) { return element && element->DispatchMouseLeave(); }

Point Instance::GetFocusPoint()
{
	Rect r;
	GetBounds(r);
	Point p;
	// Centred across and a quarter of the height up from the bottom: left 10, right 50, top 0,
	// bottom 80 gives (30, 60).
	p.x = static_cast<int16_t>(r.left + (r.right - r.left) / 2);
	p.y = static_cast<int16_t>(r.bottom - (r.bottom - r.top) / 4);
	return p;
}

} // namespace tarsk
