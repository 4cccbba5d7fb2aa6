/*
 * Lists the online service's lobbies with their player counts, shows the message of the day and
 * takes the player into a lobby. Opening the page registers plain callbacks at the online client,
 * which bring entries and messages back through the user pointer; closing, releasing or destroying
 * the page takes them back. A join only starts a request: the page's update then waits until the
 * client reports a lobby, and shows the online menu that the page owns. An error taken meanwhile
 * ends that wait.
 */
#include "menus/LobbyListPage.h"

#include "menus/MenusManager.h"
#include "menus/PageUtilities.h"
#include "menus/PreGameMenusManager.h"
#include "menus/PrivateMessages.h"

#include "online/OnlineClient.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "core/System/Localization.h"

#include <string>

namespace
{
	const uint32_t GLobbyListId = tarsk::NameCrc("Lst_Lobby");
	const uint32_t GJoinLobbyId = tarsk::NameCrc("B_Join");
	constexpr size_t GMotdSize = 513;

	// Each byte passes through unsigned char, so byte 0xE9 becomes U+00E9 and not a sign-extended
	// 0xFFE9. Null text gives an empty string.
	std::u16string Widen(const char* Text)
	{
		std::u16string Out;
		for (; Text && *Text; ++Text) Out += static_cast<char16_t>(static_cast<unsigned char>(*Text));
		return Out;
	}

	// What the service sends as the player's text: no control character but the line breaks.
	std::u16string Printable(const char* Text)
	{
		std::u16string Out;
		for (const char16_t C : Widen(Text))
			if (C >= 32 || C == u'\n' || C == u'\r') Out += C;
		return Out;
	}

	// The user pointer was registered as a CLobbyListPage, so the cast back from void must name
	// that same type: it adjusts no base offset.
	void LobbyEntry(void* User, uint32_t Lobby, const char* Name, uint32_t Players)
	{
		static_cast<CLobbyListPage*>(User)->OnLobbyEntry(Lobby, Name, Players);
	}

	void Motd(void* User, const char* First, const char* Second)
	{
		static_cast<CLobbyListPage*>(User)->OnMotd(First, Second);
	}
}

CLobbyListPage::~CLobbyListPage()
{
	Unregister();
}

// Closing, releasing and destruction all come here, so it may run several times for one opening.
void CLobbyListPage::Unregister()
{
	// A client that outlives the menus must never call into a page that is gone.
	OnlineClient_SetLobbyCallback(nullptr, nullptr);
	OnlineClient_SetMotdCallback(nullptr, nullptr);
}

bool CLobbyListPage::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	if (!CMenuPage::Init(InPackage)) return false;
	OnlineMenu.Init(InPackage);
	// Set only once the base has succeeded, so a failed Init can be tried again.
	bInitialised = true;
	return true;
}

bool CLobbyListPage::ReleasePage()
{
	if (!bInitialised) return true;
	Unregister();
	OnlineMenu.ReleasePage();
	CMenuPage::ReleasePage();
	// OnLobbyEntry, JoinSelected and OnPageOpened test List, so after a release they find null and
	// leave.
	List = nullptr;
	bInitialised = false;
	return true;
}

bool CLobbyListPage::FindControls()
{
	Page = FindPage("P_MenuLobbyList");
	List = FindList(Page, "Lst_Lobby");
	if (!Page || !List) return false;
	// The order counts: OnLobbyEntry writes the name to column 0 and the number of players to
	// column 1.
	List->AddColumnByName("L_OptionName");
	List->AddColumnByName("L_OptionValue");
	List->options |= tarsk::ListInstance::OptShowSelection | tarsk::ListInstance::OptAlwaysShowSelection;
	return true;
}

void CLobbyListPage::OnInitDone()
{
	SetCaption(Page, "L_Title", TEXT("LobbyListMenu"), TEXT("LobbyListTitle"), MENU_PreGameFile);
	SetCaption(Page, "B_Join", TEXT("LobbyListMenu"), TEXT("JoinLobbyCaption"), MENU_PreGameFile);
}

bool CLobbyListPage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page || !List) return false;
	// Only an empty list disables the button; OnLobbyEntry enables it again with a new row.
	if (List->GetRowCount() == 0) SetControlEnabled(Page, "B_Join", false);
	bJoining = false;
	if (COnlinePage::OnPageOpened(Opened)) return true;
	OnlineClient_SetLobbyCallback(this, &LobbyEntry);
	OnlineClient_SetMotdCallback(this, &Motd);
	if (CPrivateMessages* Messages = appMenuPrivateMessages(Manager)) Messages->RegisterCallbacks(true);
	char First[GMotdSize] = {};
	char Second[GMotdSize] = {};
	OnlineClient_GetMotdText1(First);
	OnlineClient_GetMotdText2(Second);
	// Both texts end at index 512 at the latest, even when the client filled the whole buffer.
	First[GMotdSize - 1] = Second[GMotdSize - 1] = 0;
	// The text the client holds now is shown at once; the callback brings later ones.
	OnMotd(First, Second);
	return false;
}

bool CLobbyListPage::OnPageClosed(tarsk::Page* Closed)
{
	if (Page && Closed == Page) Unregister();
	return false;
}

void CLobbyListPage::OnLobbyEntry(uint32_t Lobby, const char* Name, uint32_t Players)
{
	if (!List) return;
	int16_t Row = -1;
	// The row's value holds the lobby's id, so a repeated entry refreshes its row instead of
	// adding a second one.
	for (int16_t i = 0; i < List->GetRowCount(); ++i)
		if (List->GetRow(i)->value == static_cast<int32_t>(Lobby)) Row = i;
	const std::u16string Shown = MenuUpperCase(Printable(Name));
	if (Row < 0)
	{
		Row = List->AddItemText(Shown, static_cast<int32_t>(Lobby));
		SetControlEnabled(Page, "B_Join", true);
	}
	if (Row < 0) return;
	const std::u16string Count = Widen(std::to_string(Players).c_str());
	List->SetItemText(Row, 0, Shown.c_str());
	List->SetItemText(Row, 1, Count.c_str());
	// The strict comparison keeps the earlier of equals: with PreferredCount at 12, two new
	// lobbies of 5 players each leave the first of them preferred.
	if (Players < PreferredCount)
	{
		PreferredLobby = static_cast<int32_t>(Lobby);
		PreferredRow = Row;
		PreferredCount = Players;
	}
}

void CLobbyListPage::OnMotd(const char* First, const char* Second)
{
	std::u16string Text = Printable(First);
	if (Second && *Second) Text += u"\r\n\r\n\r\n" + Printable(Second);
	SetElementText(FindChild(Page, "L_MOTD"), Text);
}

bool CLobbyListPage::JoinLobby(uint32_t Lobby, const FString& Name)
{
	// A refused request leaves bJoining clear and shows no progress screen; an accepted one is
	// finished or dropped by OnPageUpdate.
	if (!OnlineClient_JoinLobby(Lobby)) return false;
	if (Manager)
		Manager->ShowProgress(true, FString::Printf(Localize(TEXT("LOBBY"), TEXT("LobbyMsgJoiningBaseLobby"), MENU_PreGameFile), *Name));
	bJoining = true;
	return true;
}

bool CLobbyListPage::JoinSelected()
{
	if (!List || List->GetSelected() < 0) return false;
	const tarsk::ListRow* Row = List->GetRow(List->GetSelected());
	return Row && JoinLobby(static_cast<uint32_t>(Row->value), appListItemText(List, List->GetSelected()));
}

bool CLobbyListPage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!Control) return false;
	// The button and the list itself both join the selected row. The activation counts as handled
	// even when nothing is selected.
	if (Control->nameId != GJoinLobbyId && Control->nameId != GLobbyListId) return CMenuPage::OnActivate(Control);
	JoinSelected();
	return true;
}

bool CLobbyListPage::OnEscape(tarsk::InteractiveElement* Control)
{
	if (appIsOnlineServiceDisconnected()) return COnlinePage::OnEscape(Control);
	if (Manager)
	{
		// The answer returns to OnMessageBoxAccept under the same id; only there does the logout
		// happen.
		Manager->ShowMessageBox(MSGBOX_Logoff, OnlineTitle(), FString(Localize(TEXT("AUTHENTICATION"), TEXT("LogoffWarning"), MENU_PreGameFile)), MB_TwoButtons, 0, this);
		Manager->bInputConsumed = true;
	}
	return true;
}

void CLobbyListPage::OnMessageBoxAccept(INT Id)
{
	if (Id != MSGBOX_Logoff)
	{
		COnlinePage::OnMessageBoxAccept(Id);
		return;
	}
	if (CPrivateMessages* Messages = appMenuPrivateMessages(Manager))
	{
		Messages->RegisterCallbacks(false);
		Messages->ClearAll();
	}
	// Without this the next update would go on waiting for a lobby after the logout.
	bJoining = false;
	OnlineClient_Logout();
	Show(false);
}

bool CLobbyListPage::OnPageUpdate(tarsk::Page* Updated, float Seconds)
{
	if (!Page || Updated != Page) return false;
	if (COnlinePage::OnPageUpdate(Updated, Seconds)) return true;
	if (bJoining && OnlineClient_IsInLobby())
	{
		bJoining = false;
		if (Manager) Manager->ShowProgress(false, FString());
		OnlineMenu.Show(true);
		OnlineClient_RefreshRoomList();
	}
	auto* Front = dynamic_cast<CPreGameMenusManagerPC*>(Manager);
	// Hosting needs a lobby, so a host request joins the preferred one by itself. The bJoining
	// test keeps a running join from being started again at each update, and a negative
	// PreferredLobby means there is none to join.
	if (Front && Front->IsHostRequested() && !bJoining && !OnlineClient_IsInLobby() && PreferredLobby >= 0)
		JoinLobby(static_cast<uint32_t>(PreferredLobby), appListItemText(List, PreferredRow));
	FString Error;
	// Taken last, so an error also ends a join begun just above, and the progress screen closes
	// before the box comes up.
	if (TakeOnlineError(Error))
	{
		if (bJoining && Manager) Manager->ShowProgress(false, FString());
		bJoining = false;
		ShowOnlineBox(MSGBOX_OnlineError, Error, 0, nullptr);
	}
	return false;
}
