/*
 * Holds the state of controls and passes their events to handlers. The setters change flags and
 * then call NotifyInstance, so the instance sees the finished state. Events go through Dispatch,
 * which asks the handlers from newest to oldest until one consumes the event. Check boxes add a
 * checked state that flips on activation, and radio buttons also clear the other radio buttons
 * they can reach through their neighbours.
 */
#include "ui/Element.h"

#include "ui/Enumerations.h"
#include "ui/Instance.h"
#include "ui/Visitor.h"

#include <algorithm>

namespace tarsk {

InteractiveElement::~InteractiveElement() { ClearEventHandlers(); }

void InteractiveElement::Accept(Visitor& visitor) { visitor.VisitInteractiveElement(this); }

// The order of the tests is the priority: an element both focused and under the pointer shows as
// selected.
int InteractiveElement::GetVisualState() const
{
	if (!IsEnabled())
		return StateDisabled;
	if (IsPressed())
		return StatePressed;
	if (IsFocused())
		return StateSelected;
	if (IsOver())
		return StateOver;
	return StateEnabled;
}

void InteractiveElement::NotifyInstance()
{
	if (Instance* instance = GetInstance())
		instance->StateChanged(this);
}

void InteractiveElement::SetEnabled(bool enabled)
{
	if (IsEnabled() == enabled)
		return;
	SetFlag(FlagEnabled, enabled);
	// Both flags must go now, because SetPressed and SetOver ignore a disabled element and could
	// not clear them later. Focus is kept; KillFocus can still remove it.
	if (!enabled) {
		SetFlag(FlagPressed, false);
		SetFlag(FlagOver, false);
	}
	NotifyInstance();
}

void InteractiveElement::SetPressed(bool pressed)
{
	if (IsPressed() == pressed || !IsEnabled())
		return;
	SetFlag(FlagPressed, pressed);
	NotifyInstance();
}

void InteractiveElement::SetFocused(bool focused)
{
	if (IsFocused() == focused || !IsEnabled())
		return;
	SetFlag(FlagFocused, focused);
	NotifyInstance();
}

void InteractiveElement::SetOver(bool over)
{
	if (IsOver() == over || !IsEnabled())
		return;
	SetFlag(FlagOver, over);
	NotifyInstance();
}

// Unlike SetFocused, this notifies and dispatches even if the focus is already here. The result
// tells whether a handler consumed the event, not whether the focus was taken.
bool InteractiveElement::SetFocus()
{
	if (!IsEnabled())
		return false;
	SetFlag(FlagFocused, true);
	NotifyInstance();
	return DispatchSetFocus();
}

// Has no enabled test, so an element disabled while focused can still lose the focus.
bool InteractiveElement::KillFocus()
{
	SetFlag(FlagFocused, false);
	NotifyInstance();
	return DispatchKillFocus();
}

bool InteractiveElement::Activate() { return IsEnabled() && DispatchActivate(); }

bool InteractiveElement::Escape() { return IsEnabled() && DispatchEscape(); }

// Follows one direction past disabled neighbours and moves the focus to the first enabled one. If
// A leads to disabled B and B to enabled C, the focus goes from A to C. A bad direction, the end
// of a chain or a loop returns this element with the focus unchanged.
InteractiveElement* InteractiveElement::Navigate(int direction)
{
	if (direction < 0 || direction > 3)
		return this;
	// Neighbour chains come from package data; a loop that never meets an
	// enabled element nor comes back here ends once it revisits an element.
	std::vector<const InteractiveElement*> visited{this};
	InteractiveElement* candidate = neighbours[direction];
	while (candidate) {
		if (candidate == this)
			return this;
		if (candidate->IsEnabled())
			break;
		if (std::find(visited.begin(), visited.end(), candidate) != visited.end())
			return this;
		visited.push_back(candidate);
		candidate = candidate->neighbours[direction];
	}
	if (!candidate)
		return this;
	// The old element loses the focus before the new one gains it, so handlers never see the two
	// events the other way round.
	KillFocus();
	candidate->SetFocus();
	return candidate;
}

// Takes over the caller's reference: the element adds its own and releases the one passed in. A
// caller that goes on using the handler needs a further reference.
void InteractiveElement::AddEventHandler(EventHandler* handler)
{
	if (!handler)
		return;
	handler->AddRef();
	handlers_.push_back(handler);
	handler->Release();
}

EventHandler* InteractiveElement::PopEventHandler()
{
	if (handlers_.empty())
		return nullptr;
	// The list's reference passes to the caller, who must release it.
	EventHandler* handler = handlers_.back();
	handlers_.pop_back();
	return handler;
}

void InteractiveElement::ClearEventHandlers()
{
	std::vector<EventHandler*> handlers;
	// Emptying the member first means that code run by Release finds no handler that may already
	// be gone.
	handlers.swap(handlers_);
	for (EventHandler* handler : handlers)
		handler->Release();
}

// Calls the enabled handlers, last added first, and stops at the first that returns true. A
// handler added during the walk does not see this event, while one removed during it may still be
// called.
template <typename Call> bool InteractiveElement::Dispatch(Call call)
{
	// A handler may add or remove handlers while it runs: hold the ones walked.
	std::vector<EventHandler*> snapshot = handlers_;
	for (EventHandler* handler : snapshot)
		handler->AddRef();
	bool consumed = false;
	for (std::size_t i = snapshot.size(); i-- > 0;) {
		EventHandler* handler = snapshot[i];
		// Tested at its turn, so a handler disabled by a newer one during this event is skipped.
		if (handler->IsEnabled() && call(*handler)) {
			consumed = true;
			break;
		}
	}
	// Runs after an early break too, since every handler in the snapshot was given a reference.
	for (EventHandler* handler : snapshot)
		handler->Release();
	return consumed;
}

bool InteractiveElement::DispatchSetFocus() { return Dispatch([this](EventHandler& h) { return h.SetFocus(this); }); }
bool InteractiveElement::DispatchKillFocus() { return Dispatch([this](EventHandler& h) { return h.KillFocus(this); }); }
bool InteractiveElement::DispatchActivate() { return Dispatch([this](EventHandler& h) { return h.Activate(this); }); }
bool InteractiveElement::DispatchEscape() { return Dispatch([this](EventHandler& h) { return h.Escape(this); }); }
bool InteractiveElement::DispatchKeyDown(const KeyEvent& e) { return Dispatch([&](EventHandler& h) { return h.KeyDown(this, e); }); }
bool InteractiveElement::DispatchKeyUp(const KeyEvent& e) { return Dispatch([&](EventHandler& h) { return h.KeyUp(this, e); }); }
bool InteractiveElement::DispatchMouseDown(const PointerEvent& e) { return Dispatch([&](EventHandler& h) { return h.MouseDown(this, e); }); }
bool InteractiveElement::DispatchMouseUp(const PointerEvent& e) { return Dispatch([&](EventHandler& h) { return h.MouseUp(this, e); }); }
bool InteractiveElement::DispatchMouseDblClick(const PointerEvent& e) { return Dispatch([&](EventHandler& h) { return h.MouseDblClick(this, e); }); }
bool InteractiveElement::DispatchMouseMove(const PointerEvent& e) { return Dispatch([&](EventHandler& h) { return h.MouseMove(this, e); }); }
bool InteractiveElement::DispatchMouseEnter() { return Dispatch([this](EventHandler& h) { return h.MouseEnter(this); }); }
bool InteractiveElement::DispatchMouseLeave() { return Dispatch([this](EventHandler& h) { return h.MouseLeave(this); }); }

void CheckBoxControl::Accept(Visitor& visitor) { visitor.VisitCheckBoxControl(this); }

int CheckBoxControl::GetVisualState() const
{
	if (!IsChecked())
		return InteractiveElement::GetVisualState();
	if (!IsEnabled())
		return StateCheckedDisabled;
	if (IsPressed())
		return StateCheckedPressed;
	// Checked toggles let the pointer win over the focus.
	if (IsOver())
		return StateCheckedOver;
	if (IsFocused())
		return StateCheckedSelected;
	return StateCheckedEnabled;
}

void CheckBoxControl::SetChecked(bool checked)
{
	if (IsChecked() == checked)
		return;
	checked_ = checked ? 1 : 0;
	NotifyInstance();
}

bool CheckBoxControl::Activate()
{
	if (!IsEnabled())
		return false;
	// Toggled before the dispatch so that handlers read the new value. It stays toggled whether or
	// not a handler consumes the event.
	SetChecked(!IsChecked());
	return DispatchActivate();
}

void RadioButtonControl::Accept(Visitor& visitor) { visitor.VisitRadioButtonControl(this); }

// Unchecks the other radio buttons first, then sets this one. The group is whatever the neighbour
// links reach through radio buttons only: with A to B to C, checking A clears B and C, while a
// push button in between ends that path. Unchecking changes this button alone.
void RadioButtonControl::SetChecked(bool checked)
{
	if (checked) {
		// Depth first through the neighbours (UP, DOWN, LEFT, RIGHT) that are
		// radio buttons, each once; an explicit stack keeps long chains off the call stack.
		struct Step {
			InteractiveElement* at;
			int direction;
		};
		// Starting with this button keeps a link that leads back from unchecking it.
		std::vector<InteractiveElement*> visited{this};
		std::vector<Step> steps{{this, 0}};
		while (!steps.empty()) {
			Step& step = steps.back();
			if (step.direction > 3) {
				steps.pop_back();
				continue;
			}
			// The direction moves on before the push below, which may reallocate steps and leave
			// the step reference dangling.
			InteractiveElement* n = step.at->neighbours[step.direction++];
			if (!n || !IsRadioButtonElement(*n) || std::find(visited.begin(), visited.end(), n) != visited.end())
				continue;
			visited.push_back(n);
			// The qualified call runs the check box version directly and so does not start another
			// walk.
			static_cast<RadioButtonControl*>(n)->CheckBoxControl::SetChecked(false);
			steps.push_back({n, 0});
		}
	}
	CheckBoxControl::SetChecked(checked);
}

bool RadioButtonControl::Activate()
{
	// Activating a checked button does nothing, so the user cannot leave a group empty this way;
	// no handler is told.
	if (!IsEnabled() || IsChecked())
		return false;
	SetChecked(true);
	return DispatchActivate();
}

} // namespace tarsk
