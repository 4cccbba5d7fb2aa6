#pragma once
// The interactions the engine creates by class name for each menu type: the
// front end's, which owns the pre-game menus manager, and the solo mission's.
#include "engine/Input/TarskInteraction.h"

class CMenusManager;

class UGHTarskInteractionPREGame : public UGHTarskInteraction
{
	DECLARE_CLASS(UGHTarskInteractionPREGame, UGHTarskInteraction, 0, TesseraMenus)

	// Set by script; bit 0: co-operative play is not available.
	DWORD MenuFlags = 0;
	CMenusManager* Manager = nullptr;

	UBOOL CreateMenusManagers(UEngine* Engine) override;
	void DestroyMenusManagers() override;
	UBOOL KeyEvent(BYTE& Key, BYTE& Action, FLOAT Delta) override;
	void Destroy() override;
};

// The UI package names a menus interaction class loads: the "UIPackages" list
// (comma-separated) of its section in the game ini, else its built-in list.
void appMenuPackageNames(const TCHAR* ClassSection, const char* const* Defaults, INT Count, CMenusManager& Manager);
// The id of the viewport's first local player, 0 without one.
BYTE appFirstLocalPlayerId(UViewport* Viewport);
// The menus' one-time start-up; later calls return at once.
void appMenusStaticInit();
