#include "menus/RoomOnlinePage.h"

#include "menus/MenusManager.h"

#include "online/COnlineRecords.h"
#include "online/OnlineClient.h"

#include "ui/Page.h"

bool CRoomOnlinePage::ReadRoom()
{
	char Name[KVROOM_NAME_SIZE] = {};
	return OnlineClient_GetCurrentRoom(&RoomId, &LobbyServerId, &RoomPlayers, Name, nullptr, 0);
}

bool CRoomOnlinePage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page) return false;
	if (appIsOnlineServiceDisconnected())
	{
		Show(false);
		return true;
	}
	LobbyServerId = RoomId = RoomPlayers = 0;
	ReadRoom();
	ManagePage.bOnline = true;
	return CLobbyLanPage::OnPageOpened(Opened);
}

bool CRoomOnlinePage::OnPageUpdate(tarsk::Page* Updated, float Seconds)
{
	if (!Page || Updated != Page) return false;
	if (Watch.Check(*this, this)) return true;
	FString Error;
	if (appTakeOnlineError(Error))
	{
		if (Manager) Manager->ShowMessageBox(MSGBOX_RoomError, appOnlineTitle(), Error, MB_OneButton, 0, this);
		return false;
	}
	if (!RoomId) ReadRoom();
	return CLobbyLanPage::OnPageUpdate(Updated, Seconds);
}

void CRoomOnlinePage::LeaveRoom()
{
	if (RoomId) OnlineClient_LeaveRoom(RoomId, false);
	LobbyServerId = RoomId = RoomPlayers = 0;
	OnlineClient_RefreshRoomList();
}

bool CRoomOnlinePage::OnEscape(tarsk::InteractiveElement* Control)
{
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
	if (Id == MSGBOX_RoomError || Id == MSGBOX_LobbyQuit)
	{
		LeaveRoom();
		CLobbyLanPage::OnMessageBoxAccept(MSGBOX_LobbyQuit);
		return;
	}
	CLobbyLanPage::OnMessageBoxAccept(Id);
}
