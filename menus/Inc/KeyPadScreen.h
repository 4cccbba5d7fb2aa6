#pragma once
// The key pad the player operates in play ("P_KeyPad" of the HUD package):
// while it is open the game takes the clicks on its keys, so the page itself
// handles no event, Escape included, and the player's input stays with it.
#include "menus/MenuPage.h"

class CInGameMenusManager;

class CKeyPadScreen : public CMenuPage
{
public:
	explicit CKeyPadScreen(CInGameMenusManager* InOwner);
	bool FindControls() override;
	bool Show(bool bShow) override;
	bool IsShown() override;
	// Closed without a word, as a level change asks.
	void Reset();
	// The controller's key-pad flag is on while the page is open.
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageClosed(tarsk::Page* Closed) override;
	bool OnActivate(tarsk::InteractiveElement* Control) override { (void)Control; return false; }
	bool OnEscape(tarsk::InteractiveElement* Control) override { (void)Control; return false; }

	CInGameMenusManager* Owner;
	bool bShown = false;
};
