#pragma once
// The interface sounds of the menus: attached to every control of a page, it
// plays the focus, activate and back sounds of the menus interaction and never
// takes an event, so the page's own handlers still run.
#include "ui/EventHandler.h"

class CMenusManager;

class CMenuSoundListener : public tarsk::EventHandler
{
public:
	explicit CMenuSoundListener(CMenusManager* InManager) : Manager(InManager) {}
	// Cleared when the manager goes: controls may hold the listener longer.
	CMenusManager* Manager;
	// The last key was an arrow: only a focus moved by one is heard.
	bool bNavigatedByKey = false;

	bool KeyDown(tarsk::InteractiveElement* Control, const tarsk::KeyEvent& Event) override;
	bool SetFocus(tarsk::InteractiveElement* Control) override;
	bool Activate(tarsk::InteractiveElement* Control) override;
	bool MouseUp(tarsk::InteractiveElement* Control, const tarsk::PointerEvent& Event) override;
	bool Escape(tarsk::InteractiveElement* Control) override;
};
