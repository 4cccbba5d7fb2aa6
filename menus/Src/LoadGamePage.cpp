/*
 * Lists saved games through the base CSaveLoadPage and adds the way to the mission list, kept in
 * the LoadLevelPage member that is initialised and released along with this page. An activation
 * goes to the base first; the missions button then opens that second page, while the load button
 * and the save list both lead to a load.
 */
#include "menus/LoadGamePage.h"

#include "menus/MenusManager.h"
#include "menus/PageUtilities.h"

#include "ui/Element.h"
#include "ui/Names.h"

namespace
{
	const uint32_t GLoadGameLoadId = tarsk::NameCrc("B_Load");
	const uint32_t GLoadGameListId = tarsk::NameCrc("Lst_Saves");
	const uint32_t GLoadGameMissionsId = tarsk::NameCrc("B_LoadMission");
}

bool CLoadGamePage::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	if (!CSaveLoadPage::Init(InPackage)) return false;
	LoadLevelPage.Init(InPackage);
	return true;
}

bool CLoadGamePage::ReleasePage()
{
	LoadLevelPage.ReleasePage();
	return CSaveLoadPage::ReleasePage();
}

void CLoadGamePage::OnInitDone()
{
	CSaveLoadPage::OnInitDone();
	SetCaption(SaveInfo, "L_Map", TEXT("LOADSAVE"), TEXT("MissionInfo"), MENU_PreGameMenusFile);
	SetCaption(SaveInfo, "L_Difficulty", TEXT("LOADSAVE"), TEXT("DifficultyInfo"), MENU_PreGameMenusFile);
	SetCaption(Page, "A_press", TEXT("MenuLoadGame"), TEXT("Saves"), MENU_PreGameFile);
}

bool CLoadGamePage::OnActivate(tarsk::InteractiveElement* Control)
{
	const bool Handled = CSaveLoadPage::OnActivate(Control);
	if (!Control || !Manager) return Handled;
	// The package's pages carry no actions of their own here: the missions button opens the mission list.
	if (Control->nameId == GLoadGameMissionsId)
	{
		LoadLevelPage.Show(true);
		Manager->bInputConsumed = true;
		return true;
	}
	if (Control->nameId != GLoadGameLoadId && Control->nameId != GLoadGameListId) return Handled;
	// In the front end the load starts at once. During play a Yes/No box comes first, and only
	// with a save selected; the input is consumed either way.
	if (Manager->IsFrontEnd()) LoadSelected();
	else if (GetSelectedIndex() >= 0)
		Manager->ShowLocalizedBox(MSGBOX_LoadDuringPlay, TEXT("MenuLoadGame"), TEXT("Load"), TEXT("LoadSaveMsg"), MENU_PreGameFile, MB_YesNo, 1, this);
	Manager->bInputConsumed = true;
	return true;
}
