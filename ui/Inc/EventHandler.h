#pragma once
// Listeners of interactive elements: the newest handler hears an event first
// and may consume it.
#include "ui/Action.h"
#include "ui/ElementPool.h"
#include "ui/Enumerations.h"
#include "ui/Geometry.h"
#include "ui/Memory.h"
#include "ui/RefCounted.h"

#include <array>

namespace tarsk {

class InteractiveElement;
class Visitor;

class EventHandler : public SharedHook {
public:
	TARSK_ALLOCATED
	virtual int GetKind() const { return HandlerClientDefined; }
	// Visitors reach the handler's own row through this; host handlers have none.
	virtual void Accept(Visitor&) {}
	// Each answers true when it consumed the event.
	virtual bool SetFocus(InteractiveElement*) { return false; }
	virtual bool KillFocus(InteractiveElement*) { return false; }
	virtual bool Activate(InteractiveElement*) { return false; }
	virtual bool Escape(InteractiveElement*) { return false; }
	virtual bool KeyDown(InteractiveElement*, const KeyEvent&) { return false; }
	virtual bool KeyUp(InteractiveElement*, const KeyEvent&) { return false; }
	virtual bool MouseDown(InteractiveElement*, const PointerEvent&) { return false; }
	virtual bool MouseUp(InteractiveElement*, const PointerEvent&) { return false; }
	virtual bool MouseDblClick(InteractiveElement*, const PointerEvent&) { return false; }
	virtual bool MouseMove(InteractiveElement*, const PointerEvent&) { return false; }
	virtual bool MouseEnter(InteractiveElement*) { return false; }
	virtual bool MouseLeave(InteractiveElement*) { return false; }
};

// The handler packages carry: for each event a list of actions, run in order;
// it never consumes an event, so older handlers still hear it.
class ActionEventHandler : public EventHandler {
public:
	TARSK_POOLED(ActionEventHandler)
	ActionEventHandler() = default;
	~ActionEventHandler() override;

	int GetKind() const override { return HandlerAction; }
	void Accept(Visitor& visitor) override;
	bool SetFocus(InteractiveElement*) override { return Run(EventSetFocus); }
	bool KillFocus(InteractiveElement*) override { return Run(EventKillFocus); }
	bool Activate(InteractiveElement*) override { return Run(EventActivate); }
	bool Escape(InteractiveElement*) override { return Run(EventEscape); }
	bool KeyDown(InteractiveElement*, const KeyEvent&) override { return Run(EventKeyDown); }
	bool KeyUp(InteractiveElement*, const KeyEvent&) override { return Run(EventKeyUp); }
	bool MouseDown(InteractiveElement*, const PointerEvent&) override { return Run(EventMouseDown); }
	bool MouseUp(InteractiveElement*, const PointerEvent&) override { return Run(EventMouseUp); }
	bool MouseDblClick(InteractiveElement*, const PointerEvent&) override { return Run(EventMouseDblClick); }
	bool MouseMove(InteractiveElement*, const PointerEvent&) override { return Run(EventMouseMove); }
	bool MouseEnter(InteractiveElement*) override { return Run(EventMouseEnter); }
	bool MouseLeave(InteractiveElement*) override { return Run(EventMouseLeave); }

	// Events outside 0..11 are refused.
	bool ReserveActions(int event, int count);
	bool AddAction(int event, Action* action);
	const ActionList* GetActions(int event) const;

private:
	bool Run(int event) const;
	std::array<ActionList*, kEventCount> actions_{};
};

} // namespace tarsk
