/*
 * Links the UI library's events to the menu classes through small reference-counted handles. A
 * menu object owns one reference to its handle and is the handle's target, while controls hold
 * references of their own. The owner cuts the target when it dies, so a handle that outlives it
 * answers false and calls nobody. The attach functions hand handlers to an area's controls and
 * keep the count right.
 */
#include "menus/MenuEventHandler.h"

#include "ui/Element.h"

#include <algorithm>

// A target that ignores events answers true without hearing of them, and a missing target answers
// false. The forwarders down to MouseLeave share this rule.
bool CEventHandle::SetFocus(tarsk::InteractiveElement* C) { return Target && (Target->IgnoresEvents() || Target->OnSetFocus(C)); }
bool CEventHandle::KillFocus(tarsk::InteractiveElement* C) { return Target && (Target->IgnoresEvents() || Target->OnKillFocus(C)); }
bool CEventHandle::Activate(tarsk::InteractiveElement* C) { return Target && (Target->IgnoresEvents() || Target->OnActivate(C)); }
bool CEventHandle::Escape(tarsk::InteractiveElement* C) { return Target && (Target->IgnoresEvents() || Target->OnEscape(C)); }
bool CEventHandle::KeyDown(tarsk::InteractiveElement* C, const tarsk::KeyEvent& E) { return Target && (Target->IgnoresEvents() || Target->OnKeyDown(C, static_cast<int>(E.keyCode))); }
bool CEventHandle::KeyUp(tarsk::InteractiveElement* C, const tarsk::KeyEvent& E) { return Target && (Target->IgnoresEvents() || Target->OnKeyUp(C, static_cast<int>(E.keyCode))); }
bool CEventHandle::MouseDown(tarsk::InteractiveElement* C, const tarsk::PointerEvent& E) { return Target && (Target->IgnoresEvents() || Target->OnMouseDown(C, E)); }
bool CEventHandle::MouseUp(tarsk::InteractiveElement* C, const tarsk::PointerEvent& E) { return Target && (Target->IgnoresEvents() || Target->OnMouseUp(C, E)); }
bool CEventHandle::MouseDblClick(tarsk::InteractiveElement* C, const tarsk::PointerEvent& E) { return Target && (Target->IgnoresEvents() || Target->OnMouseDblClick(C, E)); }
bool CEventHandle::MouseMove(tarsk::InteractiveElement* C, const tarsk::PointerEvent& E) { return Target && (Target->IgnoresEvents() || Target->OnMouseMove(C, E)); }
bool CEventHandle::MouseEnter(tarsk::InteractiveElement* C) { return Target && (Target->IgnoresEvents() || Target->OnMouseEnter(C)); }
bool CEventHandle::MouseLeave(tarsk::InteractiveElement* C) { return Target && (Target->IgnoresEvents() || Target->OnMouseLeave(C)); }

// Page events skip the IgnoresEvents test, so a target still learns that its page opened, closed
// or ticked while it ignores its controls' events.
bool CPageListenerHandle::Activated(tarsk::Page* P) { return Target && Target->OnPageOpened(P); }
bool CPageListenerHandle::Deactivated(tarsk::Page* P) { return Target && Target->OnPageClosed(P); }
bool CPageListenerHandle::Covered(tarsk::Page* P, tarsk::Page* C) { return Target && Target->OnPageCovered(P, C); }
bool CPageListenerHandle::Uncovered(tarsk::Page* P, tarsk::Page* G) { return Target && Target->OnPageUncovered(P, G); }
// The step comes in milliseconds and goes on in seconds: 16 becomes 0.016.
bool CPageListenerHandle::Tick(tarsk::Page* P, uint32_t Step) { return Target && Target->OnPageUpdate(P, static_cast<float>(Step) * 0.001f); }

// This reference is the owner's own, given back in the destructor.
CMenuEventHandler::CMenuEventHandler() : EventHandle(new CEventHandle(this)) { EventHandle->AddRef(); }

CMenuEventHandler::~CMenuEventHandler()
{
	// The library may still hold the handle until it detaches it: it must find no target.
	EventHandle->Target = nullptr;
	EventHandle->Release();
}

CMenuBase::CMenuBase() : PageListenerHandle(new CPageListenerHandle(this)) { PageListenerHandle->AddRef(); }

CMenuBase::~CMenuBase()
{
	// The target is cut first, since the handle may be gone after Release.
	PageListenerHandle->Target = nullptr;
	PageListenerHandle->Release();
}

void AttachEventHandler(tarsk::InteractiveElement* Control, tarsk::EventHandler* Handler)
{
	if (!Control || !Handler) return;
	// The control takes over a reference: this one is made for it.
	Handler->AddRef();
	Control->AddEventHandler(Handler);
}

// Visits only the area's own children, not what nested areas hold.
void AttachEventHandlerToControls(tarsk::Area* Area, tarsk::EventHandler* Handler)
{
	if (!Area) return;
	for (tarsk::Element* Child : Area->GetChildren())
		if (Child && tarsk::IsInteractiveElement(*Child)) AttachEventHandler(Child->AsInteractive(), Handler);
}

// Puts the page's handler on each control but leaves the sound listener above it. Handlers [A,
// Sounds] become [A, Page, Sounds], and [A] alone ends the same way. When the listener sits lower,
// as in [Sounds, A], the result is [Sounds, A, Page] with no second listener.
void AttachPageHandlers(tarsk::Area* Area, tarsk::EventHandler* PageHandle, tarsk::EventHandler* Sounds)
{
	if (!Area) return;
	for (tarsk::Element* Child : Area->GetChildren())
	{
		if (!Child || !tarsk::IsInteractiveElement(*Child)) continue;
		tarsk::InteractiveElement* Control = Child->AsInteractive();
		const std::vector<tarsk::EventHandler*>& Held = Control->GetEventHandlers();
		// Both answers are taken before the handlers change below.
		const bool OnTop = Sounds && !Held.empty() && Held.back() == Sounds;
		const bool Holds = Sounds && std::find(Held.begin(), Held.end(), Sounds) != Held.end();
		// The control keeps the reference it holds on the listener while it is lifted off.
		tarsk::EventHandler* Lifted = OnTop ? Control->PopEventHandler() : nullptr;
		AttachEventHandler(Control, PageHandle);
		// The lifted listener still has its reference, so it goes back directly;
		// AttachEventHandler would count one more.
		if (Lifted) Control->AddEventHandler(Lifted);
		else if (!Holds) AttachEventHandler(Control, Sounds);
	}
}
