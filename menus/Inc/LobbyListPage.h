#pragma once
// The list of the online service's base lobbies ("P_MenuLobbyList"), shown
// after a log-in: their player counts, the message of the day, and the join
// that leads to the online menu. Leaving it logs the player off once he
// confirms.
#include "menus/OnlineMenuPage.h"
#include "menus/OnlinePage.h"

#include <cstdint>

namespace tarsk {
class ListInstance;
}

enum { MSGBOX_Logoff = 61 };

class CLobbyListPage : public COnlinePage
{
public:
	explicit CLobbyListPage(CMenusManager* InManager) : COnlinePage(InManager), OnlineMenu(InManager) {}
	~CLobbyListPage() override;

	bool Init(tarsk::PackageVortan* InPackage) override;
	bool ReleasePage() override;
	bool FindControls() override;
	void OnInitDone() override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnEscape(tarsk::InteractiveElement* Control) override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageClosed(tarsk::Page* Closed) override;
	bool OnPageUpdate(tarsk::Page* Updated, float Seconds) override;
	void OnMessageBoxAccept(INT Id) override;

	void OnLobbyEntry(uint32_t Lobby, const char* Name, uint32_t Players);
	void OnMotd(const char* First, const char* Second);
	// The lobby of the selected row joined, with the progress screen while the lobby server answers.
	bool JoinSelected();

	COnlineMenuPage OnlineMenu;
	tarsk::ListInstance* List = nullptr;
	bool bJoining = false;
	// The lobby with the fewest players seen so far (the first one wins a tie).
	int32_t PreferredLobby = -1;
	int32_t PreferredRow = -1;
	uint32_t PreferredCount = 99999;

private:
	void Unregister();
	bool JoinLobby(uint32_t Lobby, const FString& Name);
};
