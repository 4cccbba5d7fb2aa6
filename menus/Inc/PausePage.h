#pragma once
// The solo pause page ("P_Pause" of "pause_PC"): it holds the game while
// shown and offers the save-game and load-game pages, the mission's retry,
// the settings, the training videos and the way back to the front end.
#include "menus/LoadGamePage.h"
#include "menus/SaveGamePage.h"
#include "menus/TrainingVideoPages.h"

namespace tarsk {
class ListInstance;
}

class CInGameMenusManager;

// The pause page's questions: retry from the automatic save, and leave for the front end.
enum { MSGBOX_PauseRetry = 1305, MSGBOX_QuitToMain = 56 };

class CPausePage : public CMenuPage
{
public:
	enum ERow { ROW_SaveGame = 0, ROW_LoadGame = 1, ROW_Retry = 2, ROW_Settings = 3, ROW_TrainingVideos = 4, ROW_Quit = 5 };

	CPausePage(CMenusManager* InManager, CInGameMenusManager* InOwner)
	    : CMenuPage(InManager), Owner(InOwner), SaveGamePage(InManager), LoadGamePage(InManager), TrainingPage(InManager) {}
	bool Init(tarsk::PackageVortan* InPackage) override;
	bool ReleasePage() override;
	bool FindControls() override;
	void OnInitDone() override;
	bool Show(bool bShow) override;
	bool IsShown() override { return bShown; }
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnEscape(tarsk::InteractiveElement* Control) override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageClosed(tarsk::Page* Closed) override;
	void OnMessageBoxAccept(INT Id) override;
	void OnMessageBoxCancel(INT Id) override;
	// The pause key while the page is up: the pages above it go, unless a box asks something
	// or the settings above hold changes, which are asked about first.
	void ForceClose();
	// The pages above the pause page go, then the page, and the game runs on.
	void CloseAndResume();
	// Every sub-page and the pause page itself, as a level change asks.
	void CloseAll();

	tarsk::ListInstance* List = nullptr;
	CInGameMenusManager* Owner;
	CSaveGamePage SaveGamePage;
	CLoadGamePage LoadGamePage;
	CTrainingVideoMainPage TrainingPage;
	bool bShown = false;

private:
	// Pops the pages above the pause page; false when a message box is left on top.
	bool PopPagesAbove();
	// The pages above and the pause page go, and the players play on.
	void CloseAbove();
};
