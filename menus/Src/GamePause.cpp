#include "menus/GamePause.h"

#include "menus/MenusManager.h"

#include "game/Pawns/EPlayerController.h"

#include "engine/Client/PlayerInterfaces.h"

namespace
{
	void RaisePause(CMenusManager& Manager, const TCHAR* Event, bool bPause)
	{
		struct { INT Pause; } Parms{bPause ? 1 : 0};
		if (AEPlayerController* Player = Manager.GetGamePlayer()) Player->RaiseEvent(FName(Event), &Parms);
	}

	void SetPlayersPaused(CMenusManager& Manager, bool bPause)
	{
		if (FEngineController* Controller = Manager.GetPlayerController()) Controller->SetPaused(bPause ? 1 : 0);
	}
}

void appPauseGameForPage(CMenusManager& Manager)
{
	if (AEPlayerController* Player = Manager.GetGamePlayer()) Player->BeginIgnoreInput();
	RaisePause(Manager, TEXT("PauseGame"), true);
	SetPlayersPaused(Manager, true);
}

void appResumeGameFromPage(CMenusManager& Manager, bool bReleaseScript)
{
	if (AEPlayerController* Player = Manager.GetGamePlayer()) Player->EndIgnoreInput();
	SetPlayersPaused(Manager, false);
	if (bReleaseScript) RaisePause(Manager, TEXT("PauseGame"), false);
}

void appPauseGameNotSound(CMenusManager& Manager)
{
	RaisePause(Manager, TEXT("PauseGameNotSound"), true);
	SetPlayersPaused(Manager, true);
}
