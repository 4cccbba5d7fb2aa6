#pragma once
// The front end's menus manager: it opens the main menu once its packages are in.
#include "menus/MenusManager.h"

class CPreGameMenusManagerPC : public CMenusManager
{
public:
	using CMenusManager::CMenusManager;

	bool Init() override;
	void Tick(FLOAT Seconds) override { (void)Seconds; }
	// The main menu on top of the player's page stack; false without its page.
	bool ShowMainMenu();
};
