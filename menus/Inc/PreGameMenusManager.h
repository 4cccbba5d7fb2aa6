#pragma once
// The front end's menus manager: it opens the main menu once its packages are
// in, and asks before the game is left.
#include "menus/MainMenuPage.h"
#include "menus/MenusManager.h"

// The exit question's box.
enum { MSGBOX_ConfirmExit = 1 };

class CPreGameMenusManagerPC : public CMenusManager, public IMessageBoxCallback
{
public:
	CPreGameMenusManagerPC(UGHTarskInteraction* InInteraction, BYTE InPlayerIndex);

	bool Init() override;
	void Tick(FLOAT Seconds) override { (void)Seconds; }
	bool HandleEvent(INT Code, INT Param1, INT Param2) override;
	void OnMessageBoxAccept(INT Id) override;
	// The main menu on top of the player's page stack; false without its page.
	bool ShowMainMenu();
	// Yes to the exit question: the engine is asked to leave.
	virtual void RequestExit();

	CMainMenuPage MainMenu;
};
