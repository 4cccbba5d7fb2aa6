#pragma once
// The pause page of a co-operative game over the network ("P_PauseOnline" of
// "pause_PC"): both players' ready flags, the two players' chat, and the rows
// that need both players. Nothing here changes the game: each choice goes out
// as a lock-step event that both stations carry out when it comes back.
#include "menus/SessionChatPage.h"

namespace tarsk {
class CheckBoxControl;
class ListInstance;
}

class CInGameMenusManager;

// The co-operative pause page's questions: retry, load the co-operative save, and leave for the lobby.
enum { MSGBOX_CoopRetry = 1325, MSGBOX_CoopLoad = 87, MSGBOX_CoopQuitLobby = 1327 };

class CPauseOnlinePage : public CSessionChatPage
{
public:
	enum EHostRow { HOST_Retry = 0, HOST_QuickSave = 1, HOST_QuickLoad = 2, HOST_Settings = 3, HOST_QuitLobby = 4 };
	enum EClientRow { CLIENT_Settings = 0, CLIENT_QuitLobby = 1 };

	explicit CPauseOnlinePage(CInGameMenusManager* InOwner);

	bool Init(tarsk::PackageVortan* InPackage) override;
	bool ReleasePage() override;
	bool FindControls() override;
	void OnInitDone() override;
	bool Show(bool bShow) override;
	bool IsShown() override { return bActive; }
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnEscape(tarsk::InteractiveElement* Control) override;
	bool OnKeyDown(tarsk::InteractiveElement* Control, int Key) override;
	bool OnKeyUp(tarsk::InteractiveElement* Control, int Key) override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageUpdate(tarsk::Page* Updated, float Seconds) override;
	void OnMessageBoxAccept(INT Id) override;

	// A ready button's check and caption follow the flag; forced, they are set again anyway.
	void UpdateReadyButton(bool bRemote, bool bReady, bool bForce);
	void OnMenuItem(INT Row);
	// Both controllers must allow a save, else box 92 says why nothing was sent.
	void RequestCoopSave();
	// The resume event came back: the pages above go, then this one, and play goes on.
	void CloseAndResume();
	// The manager leaves or resets: the page goes without resuming the game.
	void Close();

	CInGameMenusManager* Owner;
	tarsk::ListInstance* List = nullptr;
	tarsk::CheckBoxControl* LocalReady = nullptr;
	tarsk::CheckBoxControl* RemoteReady = nullptr;
	tarsk::InteractiveElement* ResumeButton = nullptr;
	bool bActive = false;

private:
	bool IsHost() const;
	// The partner's station drives this page's controller: it acts on nothing.
	bool IsDrivenRemotely() const;
	void SetLocalReady(bool bReady);
	void ShowWaitBox();
	void QuitToLobby();
	bool bLastLoadDisabled = false;
};

// The game-over page of a co-operative game over the network ("P_GameOverOnline"
// of "pause_PC"): the host reloads or retries the mission at once, either
// player leaves for the lobby; the two players' chat runs on.
class CGameOverOnlinePage : public CSessionChatPage
{
public:
	enum EHostRow { HOST_QuickLoad = 0, HOST_Retry = 1, HOST_QuitLobby = 2 };

	explicit CGameOverOnlinePage(CInGameMenusManager* InOwner);

	bool Init(tarsk::PackageVortan* InPackage) override;
	bool ReleasePage() override;
	bool FindControls() override;
	void OnInitDone() override;
	bool Show(bool bShow) override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnEscape(tarsk::InteractiveElement* Control) override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	void OnMessageBoxAccept(INT Id) override;
	void OnMenuItem(INT Row);
	// Pops the page when it is on top, as a level change asks.
	void Close();

	CInGameMenusManager* Owner;
	tarsk::ListInstance* List = nullptr;
};

// The box both co-operative pages ask before leaving for the lobby.
enum { MSGBOX_CoopGameOverQuit = 56 };
