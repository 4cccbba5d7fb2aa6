/*
 * Runs the main page, where both the quit button and Escape ask to leave the game. The button
 * sends the request through the player's controller, while Escape hands it straight to the menus
 * manager.
 */
#include "menus/MainMenuPage.h"

#include "menus/MenusManager.h"

#include "ui/Element.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "engine/Client/PlayerInterfaces.h"

namespace
{
	const uint32_t GQuitId = tarsk::NameCrc("B_Quit");
}

bool CMainMenuPage::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	if (!CMenuPage::Init(InPackage)) return false;
	bInitialised = true;
	return true;
}

bool CMainMenuPage::FindControls()
{
	Page = FindPage("P_Main");
	return Page != nullptr;
}

bool CMainMenuPage::OnActivate(tarsk::InteractiveElement* Control)
{
	// A null control goes to the base as well.
	if (!Control || Control->nameId != GQuitId) return CMenuPage::OnActivate(Control);
	if (FEngineController* Controller = Manager ? Manager->GetPlayerController() : nullptr) Controller->SendMenuEvent(MENUEVENT_ExitRequest, 0, TEXT(""));
	if (Manager) Manager->bInputConsumed = true;
	return true;
}

bool CMainMenuPage::OnEscape(tarsk::InteractiveElement* Control)
{
	(void)Control;
	if (Manager) Manager->bInputConsumed = true;
	// The key is consumed in either case, but the request goes out only while this page is shown.
	return Manager && IsShown() && Manager->HandleEvent(MENUEVENT_ExitRequest, 0, 0);
}
