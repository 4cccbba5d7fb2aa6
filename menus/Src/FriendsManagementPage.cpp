/*
 * Keeps three name lists, for lobby members, friends and ignored players, which callbacks fill
 * while the page is open. Opening clears the lists, registers the callbacks and only then requests
 * the data; closing or destroying the page gives the callbacks up again. A left click enables the
 * buttons that fit the clicked list and a right click opens its menu. Buttons and menus end in the
 * same callback objects, which act on the selected row of their list.
 */
#include "menus/FriendsManagementPage.h"

#include "menus/MenusManager.h"
#include "menus/PageUtilities.h"
#include "menus/PrivateMessages.h"

#include "online/COnlineRecords.h"
#include "online/OnlineClient.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include <algorithm>

namespace
{
	// Hashed once here, so that the click handlers can compare a control's nameId with a plain
	// integer test.
	const uint32_t GPlayersId = tarsk::NameCrc("Lst_ListPlayers");
	const uint32_t GIgnoredId = tarsk::NameCrc("Lst_ListBlack");
	const uint32_t GFriendsId = tarsk::NameCrc("Lst_ListFriends");
	const uint32_t GMoveToFriendsId = tarsk::NameCrc("B_MoveToFriends");
	const uint32_t GMoveToBlackId = tarsk::NameCrc("B_MoveToBlack");
	const uint32_t GRemoveFromFriendsId = tarsk::NameCrc("B_RemoveFromFriends");
	const uint32_t GRemoveFromBlackId = tarsk::NameCrc("B_RemoveFromBlack");
	// The row of the player's own name is drawn in the list's third state.
	constexpr int GOwnRowState = 2;
	constexpr uint32_t GRightButton = 2;

	// The online client hands back the User pointer given at registration, which is the page
	// itself. These adapters turn it into a method call and drop the arguments the page doesn't
	// use.
	CFriendsManagementPage& Self(void* User) { return *static_cast<CFriendsManagementPage*>(User); }
	void Joined(void* User, const char* Name, uint32_t, uint32_t) { Self(User).OnPlayerJoined(Name); }
	void Left(void* User, const char* Name, uint32_t, uint32_t) { Self(User).OnPlayerLeft(Name); }
	void Friend(void* User, const char* Name, int32_t Status, const char*) { Self(User).OnFriend(Name, Status); }
	void Ignore(void* User, const char* Name) { Self(User).OnIgnoreEntry(Name); }

}

CFriendsManagementPage::~CFriendsManagementPage()
{
	// The callbacks hold a raw pointer to this page, so they must be gone before it is destroyed.
	Unregister();
}

bool CFriendsManagementPage::FindControls()
{
	Page = FindPage("P_FriendsManagement");
	Players = FindList(Page, "Lst_ListPlayers");
	Ignored = FindList(Page, "Lst_ListBlack");
	Friends = FindList(Page, "Lst_ListFriends");
	// The menu callbacks keep their own copies of the manager and list pointers, so these must be
	// set again whenever the controls are looked up.
	PlayerMenu.Manager = FriendMenu.Manager = IgnoreMenu.Manager = Manager;
	PlayerMenu.List = Players;
	FriendMenu.List = Friends;
	IgnoreMenu.List = Ignored;
	// The selection has to stay visible when focus moves to a button, as the buttons act on the
	// selected row.
	for (tarsk::ListInstance* List : {Players, Ignored, Friends})
		if (List) List->options |= tarsk::ListInstance::OptShowSelection | tarsk::ListInstance::OptAlwaysShowSelection;
	// Missing buttons fail the page as missing lists do. The label captions are not checked here.
	return Page && Players && Ignored && Friends && FindChild(Page, "B_MoveToFriends") && FindChild(Page, "B_MoveToBlack") &&
	       FindChild(Page, "B_RemoveFromFriends") && FindChild(Page, "B_RemoveFromBlack");
}

void CFriendsManagementPage::OnInitDone()
{
	const TCHAR* const Section = TEXT("FriendsManagement");
	SetCaptionById(Page, tarsk::NameCrc("L_Title"), Section, TEXT("FriendsManagementTitle"), MENU_PreGameFile, true);
	SetCaptionById(Page, tarsk::NameCrc("L_Black"), Section, TEXT("HeaderIgnore"), MENU_PreGameFile, true);
	SetCaptionById(Page, tarsk::NameCrc("L_Players"), Section, TEXT("HeaderPlayers"), MENU_PreGameFile, true);
	SetCaptionById(Page, tarsk::NameCrc("L_Friends"), Section, TEXT("HeaderFriends"), MENU_PreGameFile, true);
}

void CFriendsManagementPage::Unregister()
{
	// Closing and destruction both come here. The flag lets only the first call through, so a late
	// destructor can't clear callbacks that another owner has set since.
	if (!bRegistered) return;
	bRegistered = false;
	OnlineClient_SetMemberJoinedCallback(nullptr, nullptr);
	OnlineClient_SetMemberLeftCallback(nullptr, nullptr);
	if (CPrivateMessages* Messages = appMenuPrivateMessages(Manager))
	{
		Messages->SetFriendsListener(nullptr, nullptr);
		// The service has one ignore callback: the private messages take it back.
		Messages->RegisterCallbacks(true);
	}
	else
		OnlineClient_SetIgnoreCallback(nullptr, nullptr);
}

bool CFriendsManagementPage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page) return false;
	if (COnlinePage::OnPageOpened(Opened)) return true;
	// Old rows must go before the callbacks are registered, or names from the last visit would mix
	// with the new ones.
	for (tarsk::ListInstance* List : {Players, Ignored, Friends}) List->Clear();
	// No list has been clicked yet, so all four buttons start disabled.
	EnableButtonsFor(nullptr);
	bRegistered = true;
	OnlineClient_SetMemberJoinedCallback(this, &Joined);
	OnlineClient_SetMemberLeftCallback(this, &Left);
	if (CPrivateMessages* Messages = appMenuPrivateMessages(Manager)) Messages->SetFriendsListener(&Friend, this);
	// Takes the ignore callback over from the private messages until Unregister returns it.
	OnlineClient_SetIgnoreCallback(this, &Ignore);
	// The requests come after the registration, so that an answer arriving during the call itself
	// already finds its handler.
	OnlineClient_RequestLobbyInfo();
	OnlineClient_RefreshIgnoreList();
	return false;
}

bool CFriendsManagementPage::OnPageClosed(tarsk::Page* Closed)
{
	if (Page && Closed == Page) Unregister();
	return false;
}

void CFriendsManagementPage::OnPlayerJoined(const char* Name)
{
	const std::u16string Clean = appRemoteName(Name);
	// A repeated name is dropped even when its case differs: with "Anna" listed, "ANNA" adds no
	// second row.
	if (Clean.empty() || appFindNameRow(Players, Clean, true) >= 0) return;
	const int16_t Row = Players->AddItemText(Clean, 0);
	char16_t Own[KVROOM_NAME_SIZE] = {};
	OnlineClient_GetUserName(Own, KVROOM_NAME_SIZE);
	// The own name is marked by an exact comparison after cleaning, so the row shows it only when
	// the case matches too.
	if (Clean == Own) Players->SetRowState(Row, GOwnRowState);
}

void CFriendsManagementPage::OnPlayerLeft(const char* Name)
{
	// The name is cleaned in the same way as on joining, otherwise the stored text would not
	// match. An unknown name gives -1 and changes nothing.
	const int16_t Row = appFindNameRow(Players, appRemoteName(Name), false);
	if (Row >= 0) Players->RemoveItem(Row);
}

// Adds a friend or updates one already listed. If a name arrives with status 0 and later with
// status 2, it keeps its one row while the value goes from 0 to 2, which takes the menu mask from
// 7 to 3.
void CFriendsManagementPage::OnFriend(const char* Name, int32_t Status)
{
	const std::u16string Clean = appRemoteName(Name);
	if (Clean.empty()) return;
	int16_t Row = appFindNameRow(Friends, Clean, false);
	if (Row < 0) Row = Friends->AddItemText(Clean, Status);
	// Covers a row that could not be added, since GetRow is dereferenced below.
	if (Row < 0) return;
	// The row's value is the friend's status.
	const_cast<tarsk::ListRow*>(Friends->GetRow(Row))->value = Status;
}

void CFriendsManagementPage::OnIgnoreEntry(const char* Name)
{
	const std::u16string Clean = appRemoteName(Name);
	// A refresh can report names that are already listed, so duplicates are skipped.
	if (!Clean.empty() && appFindNameRow(Ignored, Clean, false) < 0) Ignored->AddItemText(Clean, 0);
}

// At most one list's buttons are enabled at a time, which tells the user which selection they will
// act on. A null argument disables them all.
void CFriendsManagementPage::EnableButtonsFor(const tarsk::ListInstance* Clicked)
{
	SetControlEnabled(Page, "B_MoveToBlack", Clicked && Clicked == Players);
	SetControlEnabled(Page, "B_MoveToFriends", Clicked && Clicked == Players);
	SetControlEnabled(Page, "B_RemoveFromFriends", Clicked && Clicked == Friends);
	SetControlEnabled(Page, "B_RemoveFromBlack", Clicked && Clicked == Ignored);
}

bool CFriendsManagementPage::OnMouseUp(tarsk::InteractiveElement* Control, const tarsk::PointerEvent& Event)
{
	if (!Control) return false;
	tarsk::ListInstance* Clicked = nullptr;
	if (Control->nameId == GPlayersId) Clicked = Players;
	else if (Control->nameId == GFriendsId) Clicked = Friends;
	else if (Control->nameId == GIgnoredId) Clicked = Ignored;
	else return false;
	// Only an event whose buttons value is exactly the right button opens a menu; other releases
	// count as a plain click.
	if (Event.buttons == GRightButton) OpenMenuFor(Clicked, Event);
	else EnableButtonsFor(Clicked);
	return true;
}

void CFriendsManagementPage::OpenMenuFor(tarsk::ListInstance* Clicked, const tarsk::PointerEvent& Event)
{
	// This also selects the row, which has to happen before the menu opens because the callbacks
	// read the selection, not the row passed here.
	const int16_t Row = appRightClickedNameRow(Clicked, Event);
	if (Row < 0 || !Manager) return;
	EnableButtonsFor(Clicked);
	const tarsk::ListRow* Named = Clicked->GetRow(Row);
	// The friend lookup ignores case, so a player named "anna" is still recognised as the friend
	// "Anna" and is not offered for adding again.
	if (Clicked == Players) Manager->ShowContextMenu(appPlayerMenuEntries(), &PlayerMenu, nullptr, appPlayerMenuMask(appFindNameRow(Friends, Named->text, true) >= 0));
	else if (Clicked == Friends) Manager->ShowContextMenu(appFriendMenuEntries(), &FriendMenu, nullptr, appFriendMenuMask(Named->value));
	else Manager->ShowContextMenu(appIgnoreMenuEntries(), &IgnoreMenu, nullptr, 1u);
}

// Runs the matching menu callback directly with its entry index. With no row selected the callback
// does nothing, yet the press is still consumed.
bool CFriendsManagementPage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!Control) return false;
	const uint32_t Id = Control->nameId;
	// The buttons do what the lists' menus do.
	if (Id == GMoveToFriendsId) PlayerMenu.OnOptionAccept(CPlayerMenuCallback::ENTRY_AddFriend, 0, FString());
	else if (Id == GMoveToBlackId) PlayerMenu.OnOptionAccept(CPlayerMenuCallback::ENTRY_AddIgnore, 0, FString());
	else if (Id == GRemoveFromFriendsId) FriendMenu.OnOptionAccept(CFriendMenuCallback::ENTRY_RemoveFriend, 0, FString());
	else if (Id == GRemoveFromBlackId) IgnoreMenu.OnOptionAccept(CIgnoreMenuCallback::ENTRY_RemoveIgnore, 0, FString());
	else
		return CMenuPage::OnActivate(Control);
	if (Manager) Manager->bInputConsumed = true;
	return true;
}
