#pragma once
// The front end's menus manager: it holds the player still while the menus
// run, opens the main menu once its packages are in, asks before the game is
// left, offers to delete a save that failed to load, and reads the command
// line's switches for hosting or joining a co-operative game.
#include "menus/GameTypePage.h"
#include "menus/MenusManager.h"
#include "menus/PrivateMessages.h"

// The boxes: the exit question, and a save that failed to load.
enum { MSGBOX_ConfirmExit = 59, MSGBOX_LoadFailed = 93 };
// The menu events the front end answers.
enum { MENUEVENT_QuitGame = 11, MENUEVENT_LoadResult = 20 };

class CPreGameMenusManagerPC : public CMenusManager, public IMessageBoxCallback
{
public:
	CPreGameMenusManagerPC(UGHTarskInteraction* InInteraction, BYTE InPlayerIndex);
	~CPreGameMenusManagerPC() override;

	bool Init() override;
	bool Shutdown() override;
	void Tick(FLOAT Seconds) override { (void)Seconds; }
	bool IsFrontEnd() const override { return true; }
	bool HandleEvent(INT Code, INT Param1, INT Param2) override;
	// A failed load names the save the load-error box offers to delete.
	bool HandleTextEvent(INT Code, INT Param1, const TCHAR* Text) override;
	void OnMessageBoxAccept(INT Id) override;
	// The main menu on top of the player's page stack; false without its page.
	bool ShowMainMenu();
	// Starts one of the interaction's menu music tracks, drawn at random, once until the flag is cleared.
	void PlayMenuMusic();
	// The engine is asked to leave.
	virtual void RequestExit();
	// The command line's session switches while they are still pending: once a
	// lobby page has acted on them they read as absent for the rest of the run.
	bool IsHostRequested() const;
	// The host of "-CONNECT" into Address (when given); true at once without one.
	bool GetConnectAddress(FString* Address) const;
	// The file of the last load that failed, as event 20 named it.
	void SetLoadErrorFile(const FString& File) { LoadErrorFile = File; }

	// The online service's friends and private messages; the pages that read them go first.
	CPrivateMessages PrivateMessages;
	CGameTypePage GameTypePage;
	FString LoadErrorFile;
	bool InitResult = false;
};

// Whether the command line's session switches still wait for a lobby page
// to act on them (true from the start of the run until cleared).
bool appMenuSessionSwitchesPending();
void appClearMenuSessionSwitches();
// For tests that run one front end after another in a process.
void appResetMenuSessionSwitches();

// The command line's "-HOST" switch, as a word of its own.
bool appMenuHostRequested(const TCHAR* CmdLine);
// The address of the command line's "-CONNECT <host>[:port]" (the switch a
// word of its own, the address the word behind it): false without the switch,
// without a value, or with a host other than letters, digits, dots and dashes
// (it goes into a station URL, whose separators it must not carry); Address gets the host, Port (when given) the port behind it, 0 when
// there is none or it is no port number.
bool appMenuConnectAddress(const TCHAR* CmdLine, FString& Address, INT* Port = nullptr);
// A host name or address that may go into a station URL: letters, digits, dots and dashes, at least one.
bool appMenuIsStationHost(const TCHAR* Host);
