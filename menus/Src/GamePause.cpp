/*
 * Pauses and resumes the game for menu pages through two channels: an event raised on the player
 * controller, and a pause flag set on the engine's controller. Either half is skipped when its
 * controller is absent. The functions keep no state, so a caller has to match the resume to the
 * pause it made.
 */
#include "menus/GamePause.h"

#include "menus/MenusManager.h"

#include "game/Pawns/EPlayerController.h"

#include "engine/Client/PlayerInterfaces.h"

namespace
{
	// The parameter blocks as the controller's events declare them: the pause
	// event takes its value and a second one (0 here) and answers.
	void RaisePause(CMenusManager& Manager, bool bPause)
	{
		// The block is a local the event works on during the call; its answer lands in ReturnValue
		// and is dropped.
		struct { INT Pause; INT Second; INT ReturnValue; } Parms{bPause ? 1 : 0, 0, 0};
		if (AEPlayerController* Player = Manager.GetGamePlayer()) Player->RaiseEvent(FName(TEXT("PauseGame")), &Parms);
	}

	void RaisePauseNotSound(CMenusManager& Manager, bool bPause)
	{
		struct { INT Pause; } Parms{bPause ? 1 : 0};
		if (AEPlayerController* Player = Manager.GetGamePlayer()) Player->RaiseEvent(FName(TEXT("PauseGameNotSound")), &Parms);
	}

	void SetPlayersPaused(CMenusManager& Manager, bool bPause)
	{
		if (FEngineController* Controller = Manager.GetPlayerController()) Controller->SetPaused(bPause ? 1 : 0);
	}
}

// Player input is ignored from here until appResumeGameFromPage ends it, so the two belong
// together.
void appPauseGameForPage(CMenusManager& Manager)
{
	if (AEPlayerController* Player = Manager.GetGamePlayer()) Player->BeginIgnoreInput();
	RaisePause(Manager, true);
	SetPlayersPaused(Manager, true);
}

// Without bReleaseScript the engine's flag is lifted but no "PauseGame" event with 0 is raised.
void appResumeGameFromPage(CMenusManager& Manager, bool bReleaseScript)
{
	if (AEPlayerController* Player = Manager.GetGamePlayer()) Player->EndIgnoreInput();
	SetPlayersPaused(Manager, false);
	if (bReleaseScript) RaisePause(Manager, false);
}

// Leaves the player's input alone, unlike appPauseGameForPage.
void appPauseGameNotSound(CMenusManager& Manager)
{
	RaisePauseNotSound(Manager, true);
	SetPlayersPaused(Manager, true);
}

void appResumeGameAfterLoading(CMenusManager& Manager)
{
	RaisePause(Manager, false);
	SetPlayersPaused(Manager, false);
}
