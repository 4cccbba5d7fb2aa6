#pragma once
// The waiting room of an online match ("P_RoomOnline"): the local-network
// lobby's players, chat and ready-and-launch handshake over the session the
// multiplayer bridge holds, in the lobby server's room. Leaving the page
// leaves the room, and a lost service connection closes it.
#include "menus/LanLobbyPage.h"
#include "menus/OnlinePage.h"

#include "netbridge/Bridge/BridgeState.h"

#include <cstdint>

enum { MSGBOX_RoomError = 30, MSGBOX_RoomConfirmKick = 108, MSGBOX_RoomKicked = 109 };

class CRoomOnlinePage : public CLobbyLanPage, public GameNet::FNetSessionListener
{
public:
	explicit CRoomOnlinePage(CMenusManager* InManager) : CLobbyLanPage(InManager, "P_RoomOnline") {}
	~CRoomOnlinePage() override;

	bool ReleasePage() override;
	void OnInitDone() override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageClosed(tarsk::Page* Closed) override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnPageUpdate(tarsk::Page* Updated, float Seconds) override;
	bool OnEscape(tarsk::InteractiveElement* Control) override;
	void OnMessageBoxAccept(INT Id) override;

	// The lobby server's room the client holds; false without one.
	bool ReadRoom();
	// The room left (the lobby server told), the room list asked again, the session ended and the page closed.
	void LeaveRoom();

	// The client's callbacks, each for the page's own room only.
	static void MemberJoined(void* User, const char* Name, uint32_t InRoomId, uint32_t ServerId);
	static void MemberLeft(void* User, const char* Name, uint32_t InRoomId, uint32_t ServerId);
	// The partner gone: this station holds the room. The player himself removed: the room is left here only.
	void OnMemberLeft(const char* Name);
	static void RoomEntry(void* User, uint32_t InRoomId, uint32_t ServerId, const char* Name, uint32_t Players, const uint8_t* GameData,
	    const char* TextA, const char* TextB);

	// The bridge's news: only the host's kick of this player matters here.
	void OnStateChanged(GameNet::NetBridgeState) override {}
	void OnPlayerJoined(const GameNet::FNetPlayerInfo&) override {}
	void OnPlayerLeft(const GameNet::FNetPlayerInfo&) override {}
	void OnBindingsChanged() override {}
	void OnKicked() override;

	FOnlineConnectionWatch Watch;
	uint32_t LobbyServerId = 0;
	uint32_t RoomId = 0;
	uint32_t RoomPlayers = 0;
	// Set while the page holds the room: the host from the start, a client once the partner left.
	bool bHostOrPartnerLeft = false;

private:
	void ClearCallbacks();
	// Fewer than two in the room, counted by the lobby server or by the bridge.
	bool IsAlone();
	bool bCallbacks = false;
	bool bListening = false;
	// The host's room and lobby written into the bridge's session description and the room's data.
	void PublishRoomToSession();
	// A client without a room joins the lobby, then the room, the session description names.
	void JoinSessionsRoom();
	bool bLobbyJoinAsked = false;
	bool bRoomJoinAsked = false;
};
