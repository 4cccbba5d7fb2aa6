#pragma once
// The solo menu ("P_MenuSolo" of "main_PC"), the hub of a profile's campaign:
// continue, the load-game page, a new game through the difficulty page, and
// the rows whose pages come later (training videos, settings, profiles, extras).
#include "menus/DifficultyPage.h"
#include "menus/LoadGamePage.h"

namespace tarsk {
class ListInstance;
}

class CSoloMenuPage : public CMenuPage
{
public:
	enum ERow { ROW_Continue, ROW_LoadGame, ROW_NewGame, ROW_TrainingVideos, ROW_Settings, ROW_Profiles, ROW_Extras };

	explicit CSoloMenuPage(CMenusManager* InManager) : CMenuPage(InManager), DifficultyPage(InManager), LoadGamePage(InManager) {}
	bool Init(tarsk::PackageVortan* InPackage) override;
	bool ReleasePage() override;
	bool FindControls() override;
	void OnInitDone() override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	// Continue and Load follow the profile's saves and unlocked missions.
	void UpdateRowStates();

	tarsk::ListInstance* List = nullptr;
	CDifficultyPage DifficultyPage;
	CLoadGamePage LoadGamePage;
};
