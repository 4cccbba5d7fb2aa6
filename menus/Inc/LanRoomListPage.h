#pragma once
// The pages of the local network's sessions ("online_PC"): the room list
// ("P_MenuRoomListLan"), which searches, lists and joins, and the creation
// page ("P_MenuRoomCreateLan"), where the host sets the options and makes
// the session. Both lead to the one lobby page the room list owns.
#include "menus/LanLobbyPage.h"
#include "menus/LanRoomList.h"
#include "menus/SessionSettings.h"

// A join refused at once, or failed later.
enum { MSGBOX_JoinRefused = 0, MSGBOX_JoinFailed = 104, MSGBOX_CreateFailed = 105 };

class CRoomCreateLanPage : public CMenuPage
{
public:
	CRoomCreateLanPage(CMenusManager* InManager, CLobbyLanPage& InLobby) : CMenuPage(InManager), Options(InManager), Lobby(InLobby) {}
	bool FindControls() override;
	void OnInitDone() override;
	bool Show(bool bShow) override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;

	CSessionOptionList Options;
	GameNet::FNetSessionInfo Record;

private:
	CLobbyLanPage& Lobby;
	bool bShown = false;
};

class CRoomListLanPage : public CMenuPage
{
public:
	explicit CRoomListLanPage(CMenusManager* InManager)
	    : CMenuPage(InManager), Rooms(appLanSession()), LobbyPage(InManager), CreatePage(InManager, LobbyPage)
	{
	}
	bool Init(tarsk::PackageVortan* InPackage) override;
	bool ReleasePage() override;
	bool FindControls() override;
	void OnInitDone() override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageClosed(tarsk::Page* Closed) override;
	bool OnPageUpdate(tarsk::Page* Updated, float Seconds) override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	void OnMessageBoxAccept(INT Id) override;
	// The list shows the rooms as they stand, one of them open to a join.
	bool ShowsJoinableRoom() const;

	CLanRoomList Rooms;
	CLobbyLanPage LobbyPage;
	CRoomCreateLanPage CreatePage;
	tarsk::ListInstance* List = nullptr;
	// The LAN menu's create entry: the creation page follows at once.
	bool bOpenCreatePage = false;

private:
	void ShowRooms();
	void Tell(CLanRoomList::ENotice Notice);
	INT ShownGeneration = -1;
};
