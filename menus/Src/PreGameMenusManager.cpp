#include "menus/PreGameMenusManager.h"

#include "ui/Engine/PackageVortan.h"
#include "ui/Names.h"
#include "ui/Page.h"

namespace
{
	const char* const GMainPackage = "Main";
	const char* const GMainPage = "P_Main";
}

bool CPreGameMenusManagerPC::Init()
{
	const bool Dialogs = CMenusManager::Init();
	ShowMainMenu();
	return Dialogs;
}

bool CPreGameMenusManagerPC::ShowMainMenu()
{
	tarsk::PackageVortan* Package = FindPackage(GMainPackage);
	tarsk::Page* Main = Package ? dynamic_cast<tarsk::Page*>(Package->FindDefinitionById(tarsk::NameCrc(GMainPage))) : nullptr;
	if (!Main) return false;
	if (IsTopPage(Main)) return true;
	Main->FocusFirstInteractive();
	return ShowPage(Main, true, true, MENU_LAYER_Pages);
}
