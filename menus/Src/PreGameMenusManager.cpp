#include "menus/PreGameMenusManager.h"

#include "ui/Engine/PackageVortan.h"

#include "engine/Input/TarskInteraction.h"

#include "core/System/Localization.h"

CPreGameMenusManagerPC::CPreGameMenusManagerPC(UGHTarskInteraction* InInteraction, BYTE InPlayerIndex)
    : CMenusManager(InInteraction, InPlayerIndex), MainMenu(this)
{
}

bool CPreGameMenusManagerPC::Init()
{
	const bool Dialogs = CMenusManager::Init();
	MainMenu.Init(FindPackage("Main"));
	ShowMainMenu();
	return Dialogs;
}

bool CPreGameMenusManagerPC::ShowMainMenu() { return MainMenu.Show(true); }

bool CPreGameMenusManagerPC::HandleEvent(INT Code, INT Param1, INT Param2)
{
	(void)Param1;
	(void)Param2;
	if (Code != MENUEVENT_ExitRequest) return false;
	return ShowMessageBox(MSGBOX_ConfirmExit, FString(Localize(TEXT("Misc"), TEXT("ExitTitle"), TEXT("PreGame_PC"))),
	    FString(Localize(TEXT("Misc"), TEXT("ExitQuestion"), TEXT("PreGame_PC"))), MB_TwoButtons | MB_YesNo, 0, this);
}

void CPreGameMenusManagerPC::OnMessageBoxAccept(INT Id)
{
	if (Id == MSGBOX_ConfirmExit) RequestExit();
}

void CPreGameMenusManagerPC::RequestExit()
{
	if (Interaction) Interaction->ConsoleCommand(TEXT("EXIT"));
}
