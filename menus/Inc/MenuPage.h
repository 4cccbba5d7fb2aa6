#pragma once
// The base of every menu screen: bound to one page of a UI package, it hears
// the events of the page's controls and the page's notifications, hides
// itself on Escape and on its back button, asks for the exit on its exit
// button, and hears the answers of the message boxes it shows.
#include "menus/MenuEventHandler.h"
#include "menus/MenuHelpText.h"
#include "menus/MessageBox.h"

class CMenusManager;

namespace tarsk {
class PackageVortan;
}

class CMenuPage : public CMenuBase, public IMessageBoxCallback
{
public:
	explicit CMenuPage(CMenusManager* InManager) : Manager(InManager) {}

	// The pages of a co-operative partner's controller take their events without acting on them.
	bool IgnoresEvents() const override;

	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnEscape(tarsk::InteractiveElement* Control) override;
	bool OnPageUncovered(tarsk::Page* Page, tarsk::Page* Closed) override;
	// Over the back and exit buttons the help line tells what they do.
	bool OnMouseEnter(tarsk::InteractiveElement* Control) override;
	bool OnMouseLeave(tarsk::InteractiveElement* Control) override;
	bool OnPageCovered(tarsk::Page* Page, tarsk::Page* NewTop) override;

	// Binds the page to the package once: its controls, the cursor and the listeners.
	virtual bool Init(tarsk::PackageVortan* InPackage);
	virtual bool ReleasePage();
	virtual bool Show(bool bShow);
	// The page is the top page of the player's page stack.
	virtual bool IsShown();
	// Finds the page in Package (sets Page) and its controls; false stops Init.
	virtual bool FindControls() = 0;
	virtual void OnInitDone() {}

	CMenusManager* Manager;
	CMenuHelpText HelpText;
	tarsk::PackageVortan* Package = nullptr;
	tarsk::Page* Page = nullptr;
	bool bInitialised = false;

protected:
	// The page of that name in Package, null when none.
	tarsk::Page* FindPage(const char* Name) const;
};

// The notification a page's exit button sends through the player's controller.
enum { MENUEVENT_ExitRequest = 40 };
