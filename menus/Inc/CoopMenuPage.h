#pragma once
// The way from the main menu into co-operative play ("online_PC"): the
// co-operative main menu ("P_OfflineOnline": the local network and the
// online service; the settings and the profiles have no pages there yet)
// and the local-network menu ("P_MenuCoop": join or create).
#include "menus/LanRoomListPage.h"
#include "menus/LoginPage.h"

namespace tarsk {
class ListInstance;
}

class CMenuCoopPage : public CMenuPage
{
public:
	enum ERow { ROW_Join = 0, ROW_Create = 1 };
	explicit CMenuCoopPage(CMenusManager* InManager) : CMenuPage(InManager), RoomListPage(InManager) {}
	bool Init(tarsk::PackageVortan* InPackage) override;
	bool ReleasePage() override;
	bool FindControls() override;
	void OnInitDone() override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;

	tarsk::ListInstance* List = nullptr;
	CRoomListLanPage RoomListPage;
};

class COfflineOnlinePage : public CMenuPage
{
public:
	enum ERow { ROW_Lan = 0, ROW_Online = 1, ROW_Settings = 2, ROW_Profiles = 3 };
	explicit COfflineOnlinePage(CMenusManager* InManager) : CMenuPage(InManager), LanPage(InManager), LoginPage(InManager) {}
	bool Init(tarsk::PackageVortan* InPackage) override;
	bool ReleasePage() override;
	bool FindControls() override;
	void OnInitDone() override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;

	tarsk::ListInstance* List = nullptr;
	CMenuCoopPage LanPage;
	CLoginPage LoginPage;
	// The bridge's network was started for the online service.
	bool bOnlineNetwork = false;
	// The chosen session sent the player on to its lobby's pages.
	bool bSentOn = false;
};
