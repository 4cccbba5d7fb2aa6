/*
 * Gives the online menu pages a shared reaction to a lost connection.
 * FOnlineConnectionWatch::Check waits until it has seen a login; when that login goes away it logs
 * out, raises a message box and sets a global disconnected flag. The page handlers read the flag:
 * a page that is opened or escaped from while it is set gets hidden. The flag also keeps a second
 * watch from reporting the same loss.
 */
#include "menus/OnlinePage.h"

#include "menus/MenusManager.h"
#include "menus/PageUtilities.h"
#include "menus/PrivateMessages.h"

#include "online/OnlineClient.h"

#include "core/System/Localization.h"

namespace
{
	bool GOnlineServiceDisconnected = false;
	bool GPlayerBanned = false;
	// The client's error texts fit in this many characters.
	constexpr uint32_t GErrorTextSize = 256;
}

bool appIsOnlineServiceDisconnected() { return GOnlineServiceDisconnected; }
void appSetOnlineServiceDisconnected(bool Disconnected) { GOnlineServiceDisconnected = Disconnected; }
bool appIsPlayerBanned() { return GPlayerBanned; }
void appSetPlayerBanned(bool Banned) { GPlayerBanned = Banned; }

FString appOnlineTitle()
{
	return FString(Localize(TEXT("CoopCommon"), TEXT("MainTitleOnline"), MENU_PreGameFile));
}

void COnlinePage::ShowOnlineBox(INT Id, const FString& Text, DWORD Priority, IMessageBoxCallback* Callback)
{
	if (Manager) Manager->ShowMessageBox(Id, appOnlineTitle(), Text, MB_OneButton, Priority, Callback);
}

// Text stays untouched when there is no error. Otherwise the error is cleared once its text is
// read, so the caller that gets true is the one that has to show it.
bool appTakeOnlineError(FString& Text)
{
	uint32_t Category = 0, Code = 0;
	if (!OnlineClient_GetLastError(&Category, &Code)) return false;
	char16_t Buffer[GErrorTextSize] = {};
	OnlineClient_GetErrorText(Category, Code, Buffer, GErrorTextSize);
	Buffer[GErrorTextSize - 1] = 0;
	Text = Buffer;
	OnlineClient_ClearLastError();
	return true;
}

bool FOnlineConnectionWatch::Check(CMenuPage& Owner, IMessageBoxCallback* Listener)
{
	// Being logged out counts as a loss only after a login was seen. The call that first sees it
	// returns early as well, so the loss test starts with the next call.
	if (!bLoggedInSeen)
	{
		bLoggedInSeen = OnlineClient_IsLoggedIn();
		return false;
	}
	if (!appIsOnlineServiceDisconnected() && !OnlineClient_IsLoggedIn())
	{
		OnlineClient_Logout();
		if (Owner.Manager)
			Owner.Manager->ShowMessageBox(MSGBOX_OnlineLost, appOnlineTitle(),
			    FString(Localize(TEXT("LOBBY"), TEXT("LobbyErrorLobbyServerDisconnected"), MENU_PreGameFile)), MB_OneButton, 0, Listener);
		if (CPrivateMessages* Messages = appMenuPrivateMessages(Owner.Manager)) Messages->ClearAll();
		appSetOnlineServiceDisconnected(true);
		// The next login has to be seen afresh before another loss can be reported.
		bLoggedInSeen = false;
		return true;
	}
	if (appIsOnlineServiceDisconnected() && Owner.IsShown()) Owner.Show(false);
	return false;
}

bool COnlinePage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page || !appIsOnlineServiceDisconnected()) return false;
	Show(false);
	return true;
}

bool COnlinePage::OnEscape(tarsk::InteractiveElement* Control)
{
	if (!appIsOnlineServiceDisconnected()) return CMenuPage::OnEscape(Control);
	Show(false);
	return true;
}

bool COnlinePage::OnPageUpdate(tarsk::Page* Updated, float)
{
	if (!Page || Updated != Page) return false;
	return CheckConnection();
}

void COnlinePage::OnMessageBoxAccept(INT Id)
{
	if (Id == MSGBOX_OnlineLost) Show(false);
}
