#pragma once
// The receivers of the UI library's events on the menus' side: a menu object
// handles its controls' events and its page's notifications, and small counted
// handles attached to the controls and the page forward to it, so the library
// never holds the menu object itself.
#include "ui/EventHandler.h"
#include "ui/Page.h"

namespace tarsk {
class InteractiveElement;
}

class CMenuEventHandler;
class CMenuPageListener;

// Forwards every control event to its target; a handle whose target is gone answers false,
// one whose target ignores its events answers that they were handled.
class CEventHandle : public tarsk::EventHandler
{
public:
	explicit CEventHandle(CMenuEventHandler* InTarget) : Target(InTarget) {}
	CMenuEventHandler* Target;

	bool SetFocus(tarsk::InteractiveElement* Control) override;
	bool KillFocus(tarsk::InteractiveElement* Control) override;
	bool Activate(tarsk::InteractiveElement* Control) override;
	bool Escape(tarsk::InteractiveElement* Control) override;
	bool KeyDown(tarsk::InteractiveElement* Control, const tarsk::KeyEvent& Event) override;
	bool KeyUp(tarsk::InteractiveElement* Control, const tarsk::KeyEvent& Event) override;
	bool MouseDown(tarsk::InteractiveElement* Control, const tarsk::PointerEvent& Event) override;
	bool MouseUp(tarsk::InteractiveElement* Control, const tarsk::PointerEvent& Event) override;
	bool MouseDblClick(tarsk::InteractiveElement* Control, const tarsk::PointerEvent& Event) override;
	bool MouseMove(tarsk::InteractiveElement* Control, const tarsk::PointerEvent& Event) override;
	bool MouseEnter(tarsk::InteractiveElement* Control) override;
	bool MouseLeave(tarsk::InteractiveElement* Control) override;
};

// Forwards the page's notifications; the update in seconds.
class CPageListenerHandle : public tarsk::PageListener
{
public:
	explicit CPageListenerHandle(CMenuPageListener* InTarget) : Target(InTarget) {}
	CMenuPageListener* Target;

	bool Activated(tarsk::Page* Page) override;
	bool Deactivated(tarsk::Page* Page) override;
	bool Covered(tarsk::Page* Page, tarsk::Page* Covering) override;
	bool Uncovered(tarsk::Page* Page, tarsk::Page* Gone) override;
	bool Tick(tarsk::Page* Page, uint32_t Step) override;
};

// True from a handler means handled: the control's older listeners do not hear the event.
class CMenuEventHandler
{
public:
	CMenuEventHandler();
	virtual ~CMenuEventHandler();
	CMenuEventHandler(const CMenuEventHandler&) = delete;
	CMenuEventHandler& operator=(const CMenuEventHandler&) = delete;
	// While true every control event is taken without a handler running.
	virtual bool IgnoresEvents() const { return false; }

	virtual bool OnSetFocus(tarsk::InteractiveElement*) { return false; }
	virtual bool OnKillFocus(tarsk::InteractiveElement*) { return false; }
	virtual bool OnActivate(tarsk::InteractiveElement*) { return false; }
	virtual bool OnEscape(tarsk::InteractiveElement*) { return false; }
	virtual bool OnKeyDown(tarsk::InteractiveElement*, int) { return false; }
	virtual bool OnKeyUp(tarsk::InteractiveElement*, int) { return false; }
	virtual bool OnMouseDown(tarsk::InteractiveElement*, const tarsk::PointerEvent&) { return false; }
	virtual bool OnMouseUp(tarsk::InteractiveElement*, const tarsk::PointerEvent&) { return false; }
	virtual bool OnMouseDblClick(tarsk::InteractiveElement*, const tarsk::PointerEvent&) { return false; }
	virtual bool OnMouseMove(tarsk::InteractiveElement*, const tarsk::PointerEvent&) { return false; }
	virtual bool OnMouseEnter(tarsk::InteractiveElement*) { return false; }
	virtual bool OnMouseLeave(tarsk::InteractiveElement*) { return false; }

	// Held by this object; the controls hold references of their own.
	CEventHandle* EventHandle;
};

class CMenuPageListener
{
public:
	virtual ~CMenuPageListener() = default;
	virtual bool OnPageOpened(tarsk::Page*) { return false; }
	virtual bool OnPageClosed(tarsk::Page*) { return false; }
	virtual bool OnPageCovered(tarsk::Page*, tarsk::Page* /*NewTop*/) { return false; }
	virtual bool OnPageUncovered(tarsk::Page*, tarsk::Page* /*Closed*/) { return false; }
	virtual bool OnPageUpdate(tarsk::Page*, float /*Seconds*/) { return false; }
};

// A menu object with events and page notifications.
class CMenuBase : public CMenuEventHandler, public CMenuPageListener
{
public:
	CMenuBase();
	~CMenuBase() override;
	CPageListenerHandle* PageListenerHandle;
};

// Attaches a counted handler to a control: the control's reference is a new one, the caller keeps its own.
void AttachEventHandler(tarsk::InteractiveElement* Control, tarsk::EventHandler* Handler);
// The handler on every interactive control among the area's children, each with a reference of its own.
void AttachEventHandlerToControls(tarsk::Area* Area, tarsk::EventHandler* Handler);
// A page object's handle on the page's controls, under the manager's shared interface-sound
// listener: the listener stays the first to hear each event, once, however many page objects
// bind to the same page.
void AttachPageHandlers(tarsk::Area* Area, tarsk::EventHandler* PageHandle, tarsk::EventHandler* Sounds);
