#pragma once
// The menus manager of one local player during a mission. Its screens (the
// HUD, the pause and game-over pages) are not built yet: it holds the
// player's packages and the shared dialogs.
#include "menus/MenusManager.h"

class CInGameMenusManager : public CMenusManager
{
public:
	using CMenusManager::CMenusManager;
	void Tick(FLOAT Seconds) override { (void)Seconds; }
};
