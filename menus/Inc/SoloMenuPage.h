#pragma once
// The solo menu ("P_MenuSolo" of "main_PC"), the hub of a profile's campaign:
// continue, the load-game page, a new game through the difficulty page, the
// profiles, the training videos, the settings and the extras.
#include "menus/DifficultyPage.h"
#include "menus/ExtrasPages.h"
#include "menus/LoadGamePage.h"
#include "menus/ProfilesPage.h"
#include "menus/TrainingVideoPages.h"

namespace tarsk {
class ListInstance;
}

class CSoloMenuPage : public CMenuPage
{
public:
	enum ERow { ROW_Continue, ROW_LoadGame, ROW_NewGame, ROW_TrainingVideos, ROW_Settings, ROW_Profiles, ROW_Extras };

	explicit CSoloMenuPage(CMenusManager* InManager) : CMenuPage(InManager), DifficultyPage(InManager), LoadGamePage(InManager), ProfilesPage(InManager), TrainingPage(InManager), ExtrasPage(InManager) {}
	bool Init(tarsk::PackageVortan* InPackage) override;
	bool ReleasePage() override;
	bool FindControls() override;
	void OnInitDone() override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	// Back from the profiles: the current profile may be another one.
	bool OnPageUncovered(tarsk::Page* Covered, tarsk::Page* Closed) override;
	// Continue and Load follow the profile's saves and unlocked missions.
	void UpdateRowStates();

	tarsk::ListInstance* List = nullptr;
	CDifficultyPage DifficultyPage;
	CLoadGamePage LoadGamePage;
	CProfilesPage ProfilesPage;
	CTrainingVideoMainPage TrainingPage;
	CExtrasPage ExtrasPage;
};
