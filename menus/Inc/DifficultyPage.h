#pragma once
// The difficulty page ("P_Difficulty" of "Save_Load_PC"): it asks for the
// difficulty, then starts a new campaign or the chosen mission of the current
// profile through the save-game manager. One start per opening.
#include "menus/MenuPage.h"

namespace tarsk {
class ListInstance;
}

// A start that failed.
enum { MSGBOX_StartFailed = 601 };

class CDifficultyPage : public CMenuPage
{
public:
	enum EMode { MODE_None = 0, MODE_NewCampaign = 1, MODE_Mission = 2 };

	using CMenuPage::CMenuPage;
	bool Init(tarsk::PackageVortan* InPackage) override;
	bool FindControls() override;
	void OnInitDone() override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnPageClosed(tarsk::Page* Closed) override;
	void OnMessageBoxAccept(INT Id) override;

	void SetNewCampaign();
	void SetMission(INT Index);
	// Difficulty 1..3 (2 for anything else); false when nothing could be started.
	bool StartGame(INT Difficulty);

	tarsk::ListInstance* List = nullptr;
	INT Mode = MODE_None;
	INT MissionIndex = 0;
	bool bEnabled = false;
};
