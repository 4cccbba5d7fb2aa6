#pragma once
// The online main menu ("P_MenuOnline"), reached from the lobby list once
// the player is in a lobby: the quick match, match creation, the lobby's
// match list and the friends page.
// Backing out of it leaves the lobby.
#include "menus/FriendsManagementPage.h"
#include "menus/OnlineLobbyPage.h"
#include "menus/OnlinePage.h"
#include "menus/QuickMatchFilterPage.h"

namespace tarsk {
class ListInstance;
}

class COnlineMenuPage : public COnlinePage
{
public:
	enum ERow { ROW_PlayNow = 0, ROW_Create = 1, ROW_Lobby = 2, ROW_Friends = 3 };

	explicit COnlineMenuPage(CMenusManager* InManager) : COnlinePage(InManager), LobbyPage(InManager), FriendsPage(InManager), FilterPage(InManager) {}

	bool Init(tarsk::PackageVortan* InPackage) override;
	bool ReleasePage() override;
	bool FindControls() override;
	void OnInitDone() override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageClosed(tarsk::Page* Closed) override;

	CLobbyOnlinePage LobbyPage;
	CFriendsManagementPage FriendsPage;
	CQuickMatchFilterPage FilterPage;
	tarsk::ListInstance* List = nullptr;
	// Cleared whenever the menu hands over to another page: while set, closing the menu leaves the lobby.
	bool bStay = true;
};
