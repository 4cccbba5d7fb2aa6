#pragma once
// The load-game page ("P_MenuLoadGame" of "Save_Load_PC"), of the front end's
// solo menu and of the pause and game-over pages: the selected save loads at
// once in the front end and after box 87 during play. It owns the mission list.
#include "menus/LoadLevelPage.h"
#include "menus/SaveLoadPage.h"

class CLoadGamePage : public CSaveLoadPage
{
public:
	explicit CLoadGamePage(CMenusManager* InManager) : CSaveLoadPage(InManager, "P_MenuLoadGame"), LoadLevelPage(InManager) {}

	bool Init(tarsk::PackageVortan* InPackage) override;
	bool ReleasePage() override;
	void OnInitDone() override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;

	CLoadLevelPage LoadLevelPage;
};
