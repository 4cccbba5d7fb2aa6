#pragma once
// The solo game-over page ("P_MenuGameOver" of "pause_PC"), shown after a
// failed mission: continue from the profile's latest save when it belongs to
// this map, the load-game page, the mission again, or the front end. Escape
// does not close it.
#include "menus/LoadGamePage.h"

namespace tarsk {
class ListInstance;
}

class CInGameMenusManager;

class CGameOverPage : public CMenuPage
{
public:
	enum ERow { ROW_Continue = 0, ROW_LoadGame = 1, ROW_Retry = 2, ROW_Quit = 3 };

	explicit CGameOverPage(CInGameMenusManager* InOwner);
	bool Init(tarsk::PackageVortan* InPackage) override;
	bool ReleasePage() override;
	bool FindControls() override;
	void OnInitDone() override;
	bool Show(bool bShow) override;
	bool IsShown() override { return bShown; }
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnEscape(tarsk::InteractiveElement* Control) override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	void OnMessageBoxAccept(INT Id) override;
	// The profile's latest save belongs to the map being played.
	bool CanContinue() const;
	// Closes the page when it is on top, as a level change asks.
	void Restore();

	tarsk::ListInstance* List = nullptr;
	CInGameMenusManager* Owner;
	CLoadGamePage LoadGamePage;
	bool bShown = false;
};
