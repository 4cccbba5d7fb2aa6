#pragma once
// The waiting room of an online match ("P_RoomOnline"): the local-network
// lobby's players, chat and ready-and-launch handshake over the session the
// multiplayer bridge holds, in the lobby server's room. Leaving the page
// leaves the room, and a lost service connection closes it.
#include "menus/LanLobbyPage.h"
#include "menus/OnlinePage.h"

#include <cstdint>

enum { MSGBOX_RoomError = 30 };

class CRoomOnlinePage : public CLobbyLanPage
{
public:
	explicit CRoomOnlinePage(CMenusManager* InManager) : CLobbyLanPage(InManager, "P_RoomOnline") {}

	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageUpdate(tarsk::Page* Updated, float Seconds) override;
	bool OnEscape(tarsk::InteractiveElement* Control) override;
	void OnMessageBoxAccept(INT Id) override;

	// The lobby server's room the client holds; false without one.
	bool ReadRoom();
	// The room left (the lobby server told), the room list asked again, the session ended and the page closed.
	void LeaveRoom();

	FOnlineConnectionWatch Watch;
	uint32_t LobbyServerId = 0;
	uint32_t RoomId = 0;
	uint32_t RoomPlayers = 0;
};
