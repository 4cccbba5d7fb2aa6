#pragma once
// The three lists of the friends page ("P_FriendsManagement"): the players
// of the current lobby, the player's friends and his ignore list. The
// buttons and the lists' right-click menus move names between them; every change is a request to the online
// service, and the lists follow its answers.
#include "menus/FriendMenus.h"
#include "menus/OnlinePage.h"

#include <cstdint>
#include <string>

namespace tarsk {
class ListInstance;
}

class CFriendsManagementPage : public COnlinePage
{
public:
	using COnlinePage::COnlinePage;
	~CFriendsManagementPage() override;

	bool FindControls() override;
	void OnInitDone() override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnMouseUp(tarsk::InteractiveElement* Control, const tarsk::PointerEvent& Event) override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageClosed(tarsk::Page* Closed) override;

	void OnPlayerJoined(const char* Name);
	void OnPlayerLeft(const char* Name);
	void OnFriend(const char* Name, int32_t Status);
	void OnIgnoreEntry(const char* Name);
	// The buttons that act on that list enabled, the others disabled.
	void EnableButtonsFor(const tarsk::ListInstance* Clicked);

	tarsk::ListInstance* Players = nullptr;
	tarsk::ListInstance* Ignored = nullptr;
	tarsk::ListInstance* Friends = nullptr;
	CPlayerMenuCallback PlayerMenu;
	CFriendMenuCallback FriendMenu;
	CIgnoreMenuCallback IgnoreMenu;

private:
	// The menu of the clicked list over the row the click names.
	void OpenMenuFor(tarsk::ListInstance* Clicked, const tarsk::PointerEvent& Event);
	void Unregister();
	bool bRegistered = false;
};
