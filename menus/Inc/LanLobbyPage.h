#pragma once
// The lobby page of a local-network session ("P_LobbyLan" of "online_PC"):
// the players with their ready flags, the session's name, map and
// difficulty, the chat box, and the ready-and-launch button.
#include "menus/LanLobby.h"
#include "menus/SessionChatPage.h"
#include "menus/SessionSettings.h"

namespace tarsk {
class ListInstance;
}

// The lobby's boxes: leaving asked or the session lost, a launch refused, the partner missing or not ready.
enum { MSGBOX_LobbyQuit = 56, MSGBOX_LobbyWait = 67, MSGBOX_LobbyLaunchError = 68 };

// A box of the co-operative pages under their common title, its text from that section, key and file.
bool appShowCoopBox(CMenusManager* Manager, INT Id, const TCHAR* Section, const TCHAR* Key, const TCHAR* File, DWORD Flags, DWORD Priority,
    IMessageBoxCallback* Callback);

class CLobbyLanPage : public CSessionChatPage
{
public:
	explicit CLobbyLanPage(CMenusManager* InManager) : CLobbyLanPage(InManager, "P_LobbyLan") {}
	bool Init(tarsk::PackageVortan* InPackage) override;
	bool ReleasePage() override;
	bool FindControls() override;
	void OnInitDone() override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageUpdate(tarsk::Page* Updated, float Seconds) override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnEscape(tarsk::InteractiveElement* Control) override;
	void OnMessageBoxAccept(INT Id) override;

	CLanLobby Lobby;
	CManageGamePage ManagePage;
	tarsk::ListInstance* Players = nullptr;

protected:
	// The online room is the same lobby on a page of its own.
	CLobbyLanPage(CMenusManager* InManager, const char* InPageName);
	void Tell(CLanLobby::ENotice Notice);
	void ShowRecord();

private:
	const char* PageName;
};
