#pragma once
// The solo pause page ("P_Pause" of "pause_PC"), as far as the mission's flow
// needs it: it pauses the game while shown, resumes on its first row or on
// Escape, and leaves for the front end on its second.
#include "menus/MenuPage.h"

namespace tarsk {
class ListInstance;
}

class CInGameMenusManager;

class CPausePage : public CMenuPage
{
public:
	enum ERow { ROW_Resume = 0, ROW_QuitToMenu = 1 };

	CPausePage(CMenusManager* InManager, CInGameMenusManager* InOwner) : CMenuPage(InManager), Owner(InOwner) {}
	bool Init(tarsk::PackageVortan* InPackage) override;
	bool FindControls() override;
	void OnInitDone() override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnEscape(tarsk::InteractiveElement* Control) override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	// Hides the page and lets the game run on.
	void CloseAndResume();

	tarsk::ListInstance* List = nullptr;
	CInGameMenusManager* Owner;
};
