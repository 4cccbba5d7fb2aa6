/*
 * Extends the LAN lobby page to a room on the lobby server, which means keeping the session's
 * player list and the server's room data together. Opening the page reads the room, registers the
 * page with the online client and the LAN session and, on the host, publishes the room's ids in
 * the session record. The callbacks receive the page as a raw pointer and compare the room and
 * server ids before they act. A client whose page has no room uses the published ids to join it
 * again during updates. Closing, releasing or destroying the page withdraws the registrations.
 */
#include "menus/RoomOnlinePage.h"

#include "menus/MenusManager.h"
#include "menus/PageUtilities.h"

#include "online/COnlineRecords.h"
#include "online/OnlineClient.h"

#include "ui/Element.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "core/System/Localization.h"

#include <iterator>
#include <string>
#include <vector>

namespace
{
	const uint32_t GKickId = tarsk::NameCrc("B_Kick");
	const uint32_t GManageId = tarsk::NameCrc("B_Manage");
}

CRoomOnlinePage::~CRoomOnlinePage() { ClearCallbacks(); }

bool CRoomOnlinePage::ReleasePage()
{
	// Runs before the base lets go of the page, so that no callback arrives for a page already
	// released.
	ClearCallbacks();
	return CLobbyLanPage::ReleasePage();
}

void CRoomOnlinePage::OnInitDone()
{
	CLobbyLanPage::OnInitDone();
	SetCaption(Page, "B_Kick", TEXT("Match"), TEXT("KickCaption"), MENU_PreGameFile);
}

void CRoomOnlinePage::ClearCallbacks()
{
	// The listener and the client callbacks have separate flags, so either can be withdrawn
	// without the other and a repeated call does nothing.
	if (bListening)
	{
		appLanSession().RemoveListener(this);
		bListening = false;
	}
	if (!bCallbacks) return;
	OnlineClient_SetMemberJoinedCallback(nullptr, nullptr);
	OnlineClient_SetMemberLeftCallback(nullptr, nullptr);
	OnlineClient_SetRoomCallback(nullptr, nullptr);
	bCallbacks = false;
}

void CRoomOnlinePage::RoomEntry(void* User, uint32_t InRoomId, uint32_t ServerId, const char*, uint32_t Players, const uint8_t*,
    const char*, const char*)
{
	auto* Self = static_cast<CRoomOnlinePage*>(User);
	// Entries for other rooms are ignored. The server id is compared as well as the room id, so
	// both have to match.
	if (Self && InRoomId == Self->RoomId && ServerId == Self->LobbyServerId) Self->RoomPlayers = Players;
}

void CRoomOnlinePage::OnKicked()
{
	if (!IsShown()) return;
	// The host's kick already took this player out of the lobby server's room.
	if (RoomId) OnlineClient_LeaveRoom(RoomId, true);
	LobbyServerId = RoomId = RoomPlayers = 0;
	ClearChat();
	Show(false);
	if (Manager)
		Manager->ShowMessageBox(MSGBOX_RoomKicked, appOnlineTitle(), FString(Localize(TEXT("COMMON"), TEXT("SessionKickMsg"), MENU_PreGameMenusFile)),
		                        MB_OneButton, 0, this);
}

void CRoomOnlinePage::MemberJoined(void* User, const char* Name, uint32_t InRoomId, uint32_t ServerId)
{
	auto* Self = static_cast<CRoomOnlinePage*>(User);
	if (!Self || !Name || InRoomId != Self->RoomId || ServerId != Self->LobbyServerId) return;
	// The bridge's list draws the rows; the lobby server's count decides whether the host has someone to wait for or to kick.
	Self->ReadRoom();
}

void CRoomOnlinePage::MemberLeft(void* User, const char* Name, uint32_t InRoomId, uint32_t ServerId)
{
	auto* Self = static_cast<CRoomOnlinePage*>(User);
	if (!Self || !Name || InRoomId != Self->RoomId || ServerId != Self->LobbyServerId) return;
	Self->OnMemberLeft(Name);
}

void CRoomOnlinePage::OnMemberLeft(const char* Name)
{
	// Read before the early return below, so the room count is brought up to date on the host too.
	ReadRoom();
	// Already set on the host when the page opens, and on a client once it has taken over the
	// session. In both cases there is no role left to change.
	if (bHostOrPartnerLeft) return;
	char16_t Own[KVROOM_PLAYER_SIZE] = {};
	OnlineClient_GetUserName(Own, KVROOM_PLAYER_SIZE);
	const std::string Left(Name);
	const bool bSelf = std::u16string(Own) == std::u16string(Left.begin(), Left.end());
	if (!bSelf)
	{
		// The room stays this station's: it publishes itself as the host so that a new partner reaches it.
		bHostOrPartnerLeft = appLanSession().IsSessionMaster();
		OnlineClient_BecomeHost(true);
		// The caption follows the role the session reports and not the request just made: if this
		// station is not the session's master, it keeps the client's text.
		SetCaption(Page, "B_ReadyLaunch", TEXT("LOBBY"), bHostOrPartnerLeft ? TEXT("SectionSessionHost") : TEXT("SectionSessionClient"),
		           MENU_PreGameMenusFile);
		return;
	}
	// The lobby server already dropped this player: telling it again would only earn an error.
	// Only the host takes a member out of a room, so the lobby he falls back to tells him he was banned.
	appSetPlayerBanned(true);
	appLanSession().EndSession();
	if (RoomId) OnlineClient_LeaveRoom(RoomId, true);
	// Zeroed after RoomId has been used above. With zeros here, late callbacks for the old room no
	// longer match, and LeaveRoom has nothing to leave a second time.
	LobbyServerId = RoomId = RoomPlayers = 0;
	OnlineClient_RefreshRoomList();
	ClearChat();
	Show(false);
}

// Both sources have to show two players. If the server counts 2 but the session lists 1, the
// result is still true: the kick takes its names from the session's list, so there would be nobody
// to name.
bool CRoomOnlinePage::IsAlone()
{
	ReadRoom();
	std::vector<GameNet::FNetPlayerInfo> Players;
	appLanSession().GetPlayerList(Players);
	return RoomPlayers < 2 || Players.size() < 2;
}

bool CRoomOnlinePage::OnPageClosed(tarsk::Page* Closed)
{
	if (Page && Closed == Page) ClearCallbacks();
	return CLobbyLanPage::OnPageClosed(Closed);
}

bool CRoomOnlinePage::OnActivate(tarsk::InteractiveElement* Control)
{
	// Chat controls go straight to the lobby page, before the ids of this page's own buttons are
	// compared.
	if (!Control || IsChatControl(Control)) return CLobbyLanPage::OnActivate(Control);
	if (Control->nameId == GManageId)
	{
		// A client's click is consumed without opening anything.
		if (appLanSession().IsSessionMaster())
		{
			ManagePage.bOnline = true;
			ManagePage.Show(true);
		}
		return true;
	}
	if (Control->nameId != GKickId) return CLobbyLanPage::OnActivate(Control);
	if (!appLanSession().IsSessionMaster() || !Manager) return true;
	// Nothing is kicked here. The confirmation box is given this page, so the kick happens in
	// OnMessageBoxAccept; the box for an empty room is given no one to answer to.
	if (IsAlone())
		Manager->ShowMessageBox(MSGBOX_LobbyWait, appOnlineTitle(), FString(Localize(TEXT("LOBBY"), TEXT("ErrorNoPlayerToKick"), MENU_PreGameFile)),
		                        MB_OneButton, 1, nullptr);
	else
		Manager->ShowMessageBox(MSGBOX_RoomConfirmKick, FString(Localize(TEXT("RECENTPLAYERS"), TEXT("ConfirmKickPlayerFromSessionTitle"), MENU_PreGameMenusFile)),
		                        FString(Localize(TEXT("RECENTPLAYERS"), TEXT("ConfirmKickPlayerFromSessionText"), MENU_PreGameMenusFile)),
		                        MB_TwoButtons, 1, this);
	return true;
}

bool CRoomOnlinePage::ReadRoom()
{
	char Name[KVROOM_NAME_SIZE] = {};
	// Writes straight into the page's members. OnPageUpdate takes a false result to mean that
	// there is no room yet.
	return OnlineClient_GetCurrentRoom(&RoomId, &LobbyServerId, &RoomPlayers, Name, nullptr, 0);
}

bool CRoomOnlinePage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page) return false;
	// Leaves before any callback is registered, so there is nothing to withdraw on this path.
	if (appIsOnlineServiceDisconnected())
	{
		Show(false);
		return true;
	}
	// Cleared first, so that a failed read does not leave the ids of an earlier room behind.
	LobbyServerId = RoomId = RoomPlayers = 0;
	ReadRoom();
	ManagePage.bOnline = true;
	const bool bHandled = CLobbyLanPage::OnPageOpened(Opened);
	if (tarsk::Element* Kick = FindChild(Page, "B_Kick")) Kick->SetVisible(appLanSession().IsSessionMaster());
	bCallbacks = true;
	OnlineClient_SetMemberJoinedCallback(this, &MemberJoined);
	OnlineClient_SetMemberLeftCallback(this, &MemberLeft);
	// The client replays the rooms it knows at once: the room's count is current from here on.
	OnlineClient_SetRoomCallback(this, &RoomEntry);
	// The page can open again while it is still listening, and must not be added twice.
	if (!bListening)
	{
		appLanSession().AddListener(this);
		bListening = true;
	}
	bHostOrPartnerLeft = appLanSession().IsSessionMaster();
	// A new opening may ask for the lobby and the room once more.
	bLobbyJoinAsked = bRoomJoinAsked = false;
	if (bHostOrPartnerLeft) PublishRoomToSession();
	return bHandled;
}

void CRoomOnlinePage::PublishRoomToSession()
{
	FLanSessionService& Session = appLanSession();
	GameNet::FNetSessionInfo Record;
	// Starts from the session's present record, so that the fields not set below keep their
	// values. Without a room or a session there is nothing to publish.
	if (!RoomId || !Session.GetSessionInfo(Record)) return;
	// The ids travel with the session, so that a client back from the mission finds the room again.
	uint32_t Lobby = 0, Server = 0, ValueA = 0;
	char Name[KVROOM_NAME_SIZE] = {};
	OnlineClient_GetCurrentLobby(&Lobby, &Server, &ValueA, Name);
	Record.RoomID = static_cast<int32_t>(RoomId);
	Record.LobbyID = static_cast<int32_t>(Lobby);
	Record.LobbyServerID = static_cast<int32_t>(LobbyServerId);
	// The same record goes to the session and to the lobby server, which keeps the two
	// descriptions alike.
	Session.UpdateSessionDescription(Record);
	OnlineClient_UpdateRoomSettings(&Record, sizeof(Record));
}

// Called from updates for as long as no room is known, and moves on one step at a time: first the
// lobby, then, once the client is in it, the room. A flag keeps the result of its request, so an
// accepted one is not sent again while a refused one is tried on a later update.
void CRoomOnlinePage::JoinSessionsRoom()
{
	FLanSessionService& Session = appLanSession();
	GameNet::FNetSessionInfo Record;
	if (Session.IsSessionMaster() || !Session.GetSessionInfo(Record) || Record.RoomID <= 0) return;
	if (!OnlineClient_IsInLobby())
	{
		if (!bLobbyJoinAsked && Record.LobbyID > 0 && OnlineClient_IsLoggedIn())
			bLobbyJoinAsked = OnlineClient_JoinLobby(static_cast<uint32_t>(Record.LobbyID));
		return;
	}
	if (bRoomJoinAsked || OnlineClient_IsRoomOperationPending()) return;
	bRoomJoinAsked = OnlineClient_JoinRoom(static_cast<uint32_t>(Record.RoomID), "");
	if (Manager) Manager->ShowProgress(false, FString());
}

bool CRoomOnlinePage::OnPageUpdate(tarsk::Page* Updated, float Seconds)
{
	if (!Page || Updated != Page) return false;
	if (Watch.Check(*this, this)) return true;
	FString Error;
	if (appTakeOnlineError(Error))
	{
		// The error has been taken by now, so it shows once. Accepting the box leaves the room.
		if (Manager) Manager->ShowMessageBox(MSGBOX_RoomError, appOnlineTitle(), Error, MB_OneButton, 0, this);
		return false;
	}
	// Back from a mission, a client finds the session's room again; the frame goes on, as nothing here waits.
	if (!RoomId && !ReadRoom()) JoinSessionsRoom();
	return CLobbyLanPage::OnPageUpdate(Updated, Seconds);
}

void CRoomOnlinePage::LeaveRoom()
{
	// Passes false where the paths for a kicked player pass true: here the player leaves of his
	// own accord and the server has yet to hear of it.
	if (RoomId) OnlineClient_LeaveRoom(RoomId, false);
	LobbyServerId = RoomId = RoomPlayers = 0;
	OnlineClient_RefreshRoomList();
}

bool CRoomOnlinePage::OnEscape(tarsk::InteractiveElement* Control)
{
	// With the service gone the page ends the session and closes at once, instead of passing the
	// key to the lobby page.
	if (!appIsOnlineServiceDisconnected()) return CLobbyLanPage::OnEscape(Control);
	appLanSession().EndSession();
	LeaveRoom();
	Show(false);
	return true;
}

void CRoomOnlinePage::OnMessageBoxAccept(INT Id)
{
	if (Id == MSGBOX_OnlineLost)
	{
		Show(false);
		return;
	}
	if (Id == MSGBOX_RoomConfirmKick)
	{
		std::vector<GameNet::FNetPlayerInfo> Players;
		appLanSession().GetPlayerList(Players);
		// The host is skipped and the others are all kicked. The name is copied up to its
		// terminator or the end of the array, so a name that fills the array needs no terminator.
		for (const GameNet::FNetPlayerInfo& Player : Players)
			if (!Player.Host)
			{
				std::u16string Name;
				for (size_t i = 0; i < std::size(Player.Name) && Player.Name[i]; ++i) Name += static_cast<char16_t>(Player.Name[i]);
				OnlineClient_KickPlayer(Name.c_str());
			}
		return;
	}
	if (Id == MSGBOX_RoomError || Id == MSGBOX_LobbyQuit)
	{
		// The room is left first, then the lobby page does its own part. An error is passed on as
		// MSGBOX_LobbyQuit, so it takes the same way out as quitting.
		LeaveRoom();
		CLobbyLanPage::OnMessageBoxAccept(MSGBOX_LobbyQuit);
		return;
	}
	CLobbyLanPage::OnMessageBoxAccept(Id);
}
