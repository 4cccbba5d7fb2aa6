#pragma once
// The matches of the online lobby the player joined ("P_LobbyOnline"),
// twenty-five rows a page: joining one (with its password when it has one)
// has the lobby server admit the player into the room and then connects
// this station to the host's session, and the match-creation page is one
// button away. Both end in the room page.
#include "menus/FriendMenus.h"
#include "menus/MenuHooks.h"
#include "menus/OnlineCreatePage.h"
#include "menus/OnlineRoomItem.h"
#include "menus/OnlinePage.h"
#include "menus/RoomOnlinePage.h"
#include "menus/ServerPasswordPage.h"
#include "menus/SessionChat.h"

#include "netbridge/Bridge/SessionInfo.h"

#include <cstdint>
#include <vector>

namespace tarsk {
class ListInstance;
}

enum { MSGBOX_LobbyError = 104 };

class CLobbyOnlinePage : public COnlinePage, public GameNet::FNetSessionListener, public IMenuTextHook
{
public:
	static constexpr INT RowsPerPage = 25;
	static constexpr FLOAT RoomCallbackDelay = 1.0f;
	static constexpr FLOAT RefreshHold = 3.0f;
	static constexpr FLOAT SearchBlink = 2.0f;

	explicit CLobbyOnlinePage(CMenusManager* InManager);
	~CLobbyOnlinePage() override;

	bool Init(tarsk::PackageVortan* InPackage) override;
	bool ReleasePage() override;
	bool FindControls() override;
	void OnInitDone() override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnMouseDblClick(tarsk::InteractiveElement* Control, const tarsk::PointerEvent& Event) override;
	bool OnMouseUp(tarsk::InteractiveElement* Control, const tarsk::PointerEvent& Event) override;
	bool OnPageCovered(tarsk::Page* Covered, tarsk::Page* NewTop) override;
	bool OnEscape(tarsk::InteractiveElement* Control) override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageClosed(tarsk::Page* Closed) override;
	bool OnPageUpdate(tarsk::Page* Updated, float Seconds) override;
	bool Show(bool bShow) override;
	void OnMessageBoxAccept(INT Id) override;
	bool OnSetFocus(tarsk::InteractiveElement* Control) override;
	bool OnKillFocus(tarsk::InteractiveElement* Control) override;
	void OnTypedCharacter(INT Character) override;

	// The bridge's news of this station's join.
	void OnStateChanged(GameNet::NetBridgeState State) override;
	void OnPlayerJoined(const GameNet::FNetPlayerInfo&) override {}
	void OnPlayerLeft(const GameNet::FNetPlayerInfo&) override {}
	void OnBindingsChanged() override {}

	void OnRoomEntry(uint32_t RoomId, uint32_t ServerId, const char* Name, uint32_t Players, const uint8_t* GameData,
	    const char* HostName);
	void OnRoomRemoved(uint32_t RoomId);
	void OpenCreatePage();
	// The command line's session: joined through the bridge without a lobby server's room.
	void JoinChosenSession(const GameNet::FNetSessionInfo& Record);
	void JoinSelected();
	// The items from First on, a page of rows; nothing when First is already shown.
	void ShowListPage(INT First);
	void UpdatePageIndex();
	// The person list shows the chosen view of the selector: the lobby's
	// players (asked of the lobby server again) or the player's friends.
	void ShowPlayerList(bool bReload);
	void OnMemberJoined(const char* Name);
	void OnMemberLeft(const char* Name);
	void OnFriendEntry(const char* Name, int32_t Status);
	// The lobby channel's chat: the typed line is shown under the player's name and sent; others' lines are shown as they come.
	bool SendChat();
	void OnChatLine(const char* Nick, const char* Text);
	// The chat's controls follow whether the client is in the lobby's channel.
	void SetChatAvailable(bool bAvailable);
	// The search ends: its text and cancel button go.
	void CancelQuickMatch();
	void ShowSearch(bool bShow);
	// The selector's drop-down and the click catcher behind it.
	void ShowSelector(bool bShow);

	COnlineCreatePage CreatePage;
	CRoomOnlinePage RoomPage;
	CServerPasswordPage PasswordPage;

	tarsk::ListInstance* List = nullptr;
	// "Lst_players": the selector's rows, the players view (0) and the friends view (1).
	tarsk::ListInstance* Selector = nullptr;
	// "Lst_ListItem": the names of the chosen view.
	tarsk::ListInstance* Persons = nullptr;
	bool bFriendsView = false;
	// "L_Chat" the player types into, "B_Send", and the display's text "L_Chat" inside "A_ChatDisplay".
	tarsk::Element* ChatEdit = nullptr;
	tarsk::Element* SendButton = nullptr;
	tarsk::Element* ChatDisplay = nullptr;
	// "Slider_chat": the display's lines scroll with it while the page is open.
	tarsk::Element* ChatSlider = nullptr;
	CSessionChat Chat;
	FString Typed;
	bool bChatAvailable = true;
	CPlayerMenuCallback PlayerMenu;
	CFriendMenuCallback FriendMenu;
	std::vector<FOnlineRoomItem> Items;
	INT FirstRow = 0;
	uint32_t LobbyId = 0;
	uint32_t LobbyServerId = 0;
	uint32_t CurrentRoomId = 0;
	bool bJoining = false;
	bool bRetrying = false;
	bool bLobbyErrorShown = false;
	bool bPasswordPending = false;
	uint32_t PasswordRoomId = 0;
	bool bEntered = true;
	bool bCreateOnEntry = false;
	// A quick match: the first open room that passes the search filters is joined.
	bool bQuickMatch = false;
	// The room the search joined by itself: a refusal resumes the search instead of telling the player.
	uint32_t QuickJoinRoomId = 0;
	// The search text alternates between its two messages.
	bool bSearchToggle = true;
	FLOAT SearchBlinkTimer = 0.0f;
	FLOAT RoomCallbackTimer = 0.0f;
	// While it runs, "B_Refresh" stays disabled: the lobby server is not asked for every room again and again.
	FLOAT RefreshTimer = 0.0f;
	// The session record of the room being joined, taken from its game data.
	GameNet::FNetSessionInfo JoinRecord;

private:
	void RegisterRoomCallbacks();
	void UnregisterRoomCallbacks();
	void UnregisterCallbacks();
	void UnregisterPersonCallbacks();
	void RegisterMemberCallbacks();
	void JoinRoom(uint32_t RoomId, const char* Password);
	// The item the row shows, null for a row or an item that is not there.
	FOnlineRoomItem* ItemOfRow(INT Row);
	void AddRow(const FOnlineRoomItem& Item);
	// The shown page of rows drawn again from the items.
	void DrawRows();
	// The bridge's join of the host's session the lobby server admitted us to.
	void ConnectToHost();
	// The bridge's join of JoinRecord; a refusal at once is told.
	void JoinHostSession();
	// A session chosen before the page opened: the room page again, or the command line's join; true when the page goes on to the room page.
	bool EnterChosenSession();
	void JoinFailed();
	// The retry's record: the host's address the first join did not use, when the lobby server knows one.
	void UseHostsOtherAddress();
	// The lobby server's refusal of the search's own join: the search goes on, a banned room is passed over from now on.
	void ResumeQuickMatch(uint32_t Code);
	bool bListening = false;
	bool bRoomCallbacks = false;
	bool bMemberCallbacks = false;
	bool bFriendsListening = false;
	bool bChatCallback = false;
	void ShowTyped();
};
