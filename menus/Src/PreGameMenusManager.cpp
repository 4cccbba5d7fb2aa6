#include "menus/PreGameMenusManager.h"

#include "menus/PageUtilities.h"

#include "menus/LoadingScreenPage.h"

#include "ui/Engine/PackageVortan.h"

#include "engine/Audio/AudioSubsystem.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Game/SaveGameManager.h"
#include "engine/Input/TarskInteraction.h"
#include "game/Pawns/EPlayerController.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/System/StartUp.h"
#include "core/Base/Parse.h"
#include "core/System/Localization.h"

#include <cstdlib>

CPreGameMenusManagerPC::CPreGameMenusManagerPC(UGHTarskInteraction* InInteraction, BYTE InPlayerIndex)
    : CMenusManager(InInteraction, InPlayerIndex), PrivateMessages(this), GameTypePage(this)
{
}

CPreGameMenusManagerPC::~CPreGameMenusManagerPC() { Shutdown(); }

bool CPreGameMenusManagerPC::Init()
{
	if (!LoadingScreen) LoadingScreen = new CLoadingScreenPage(this);
	CMenusManager::Init();
	// The player stands still while the front end is up.
	if (FEngineController* Controller = GetPlayerController()) Controller->SetPaused(1);
	tarsk::PackageVortan* Main = FindPackage("main_PC");
	if (!Main) return false;
	InitResult = GameTypePage.Init(Main);
	// Settings are offered when the package is there; without it the solo menu's row does nothing.
	CreateSettings();
	PrivateMessages.Init();
	SetCursorPosition(320, 240);
	ShowMainMenu();
	return InitResult;
}

bool CPreGameMenusManagerPC::Shutdown()
{
	if (FEngineController* Controller = bInitialised ? GetPlayerController() : nullptr) Controller->SetPaused(0);
	GameTypePage.ReleasePage();
	PrivateMessages.Release();
	return CMenusManager::Shutdown();
}

bool CPreGameMenusManagerPC::ShowMainMenu()
{
	const bool Shown = GameTypePage.Show(true);
	if (Shown && GLog) GLog->Logf(NAME_Init, TEXT("The front end shows its main menu"));
	return Shown;
}

bool CPreGameMenusManagerPC::HandleEvent(INT Code, INT Param1, INT Param2)
{
	(void)Param2;
	switch (Code)
	{
	case MENUEVENT_QuitGame:
		RequestExit();
		return false;
	case MENUEVENT_LoadResult:
		if (!Param1) return true;
		if (!IsMessageBoxQueued(MSGBOX_LoadFailed))
			ShowLocalizedBox(MSGBOX_LoadFailed, TEXT("LOADSAVE"), TEXT("LoadGameErrorTitle"), TEXT("LoadGameErrorMsg"), MENU_PreGameFile, MB_TwoButtons | MB_YesNo, 1, this);
		return true;
	case MENUEVENT_ExitRequest:
		if (Param1 == 1)
		{
			OnMessageBoxAccept(MSGBOX_ConfirmExit);
			return false;
		}
		ShowLocalizedBox(MSGBOX_ConfirmExit, TEXT("Misc"), TEXT("ConfirmExitTitle"), TEXT("ConfirmExitMsg"), MENU_PreGameFile, MB_TwoButtons | MB_YesNo, 5, this);
		return false;
	default:
		return false;
	}
}

bool CPreGameMenusManagerPC::HandleTextEvent(INT Code, INT Param1, const TCHAR* Text)
{
	if (Code == MENUEVENT_LoadResult && Param1) LoadErrorFile = Text ? Text : TEXT("");
	return HandleEvent(Code, Param1, 0);
}

void CPreGameMenusManagerPC::OnMessageBoxAccept(INT Id)
{
	if (Id == MSGBOX_ConfirmExit) RequestExit();
	if (Id == MSGBOX_LoadFailed)
	{
		// Only a save of the current profile, found by its file in that profile's save folder, is ever deleted.
		if (LoadErrorFile.Len() && HasProfile()) SaveGames().DeleteSaveByPath(*ProfileName, ProfileData, *LoadErrorFile);
		if (IsPageOnTop("P_MenuLoadGame") || IsPageOnTop("P_MenuSaveGame")) CloseTopPage();
	}
}

void CPreGameMenusManagerPC::RequestExit()
{
	// No console command ends the game: the menus ask the application to
	// leave its main loop after the frame.
	appRequestExit(0);
}

namespace
{
	bool GSessionSwitchesPending = true;
}

bool appMenuSessionSwitchesPending() { return GSessionSwitchesPending; }
void appClearMenuSessionSwitches() { GSessionSwitchesPending = false; }
void appResetMenuSessionSwitches() { GSessionSwitchesPending = true; }

namespace
{
	// The audio's kind of the sounds that play as music.
	const BYTE GMenuMusicKind = 4;
}

void CPreGameMenusManagerPC::PlayMenuMusic()
{
	if (bMenuMusicStarted || !Interaction) return;
	const INT Count = Interaction->MenuMusic.Num();
	// The C library's generator, not the game's seeded ones: the track drawn must not move any simulation's draws.
	// Its low fifteen bits keep the draw in [0, 1] whatever the library's range.
	const INT Index = Count > 0 ? static_cast<INT>(static_cast<DOUBLE>(std::rand() & 0x7FFF) / 32767.0 * Count) % Count : 0;
	UAudioSubsystem* Audio = GetAudio();
	if (Count > 0 && Audio) Audio->PlaySound(GetGamePlayer(), Interaction->MenuMusic(Index), GMenuMusicKind);
	bMenuMusicStarted = true;
}

bool CPreGameMenusManagerPC::IsHostRequested() const
{
	return appMenuSessionSwitchesPending() && appMenuHostRequested(appCmdLine());
}

bool CPreGameMenusManagerPC::GetConnectAddress(FString* Address) const
{
	if (!appMenuSessionSwitchesPending()) return false;
	FString Host;
	if (!appMenuConnectAddress(appCmdLine(), Host)) return false;
	if (Address) *Address = Host;
	return true;
}

namespace
{
	// Whether the command line holds Name as a switch word of its own ("-NAME" or "/NAME"):
	// a path or a value that merely contains the letters ("PLAYTIMEDEMO=/tmp/host.dem") is none.
	// Next gets the word behind the switch, empty when there is none.
	bool FindSwitchWord(const TCHAR* CmdLine, const TCHAR* Name, FString* Next)
	{
		if (!CmdLine) return false;
		const TCHAR* Stream = CmdLine;
		FString Word;
		while (*Stream)
		{
			if (!appParseToken(&Stream, Word, 0)) continue;
			if ((Word[0] == '-' || Word[0] == '/') && appStricmp(*Word + 1, Name) == 0)
			{
				if (Next) *Next = appParseToken(&Stream, 0);
				return true;
			}
		}
		return false;
	}
}

bool appMenuHostRequested(const TCHAR* CmdLine) { return FindSwitchWord(CmdLine, TEXT("HOST"), nullptr); }

bool appMenuConnectAddress(const TCHAR* CmdLine, FString& Address, INT* Port)
{
	if (Port) *Port = 0;
	FString Host;
	if (!FindSwitchWord(CmdLine, TEXT("CONNECT"), &Host) || !Host.Len()) return false;
	const INT Colon = Host.InStr(TEXT(":"));
	INT Number = 0;
	if (Colon >= 0)
	{
		// A port is a number of a port or none at all.
		const FString Digits = Host.Mid(Colon + 1);
		for (INT i = 0; i < Digits.Len() && Number <= 65535; ++i)
			Number = Digits[i] >= '0' && Digits[i] <= '9' ? Number * 10 + (Digits[i] - '0') : 65536;
		if (Number > 65535) Number = 0;
		Host = Host.Left(Colon);
	}
	if (!appMenuIsStationHost(*Host)) return false;
	Address = Host;
	if (Port) *Port = Number;
	return true;
}

bool appMenuIsStationHost(const TCHAR* Host)
{
	if (!Host || !*Host) return false;
	for (; *Host; ++Host)
	{
		const TCHAR C = *Host;
		const bool Allowed = (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '.' || C == '-';
		if (!Allowed) return false;
	}
	return true;
}
