/*
 * Runs the online lobby page: a paged list of rooms, a list of players or friends, the chat and
 * the quick match search. Client callbacks come in through the free functions below and update
 * Items, of which DrawRows shows one page. A join is spread over frames: JoinRoom asks for the
 * room, OnPageUpdate waits until the client reports it, ConnectToHost reads the host's record, and
 * OnStateChanged ends in RoomPage, a retry or a failure box. The b...Callback and b...Listening
 * flags record which slots this page holds, so that it gives back just those.
 */
#include "menus/OnlineLobbyPage.h"

#include "menus/KeyActions.h"
#include "menus/LanSession.h"
#include "menus/MenusManager.h"
#include "menus/MissionTexts.h"
#include "menus/PageUtilities.h"
#include "menus/PreGameMenusManager.h"
#include "menus/PrivateMessages.h"
#include "menus/QuickMatchFilterPage.h"

#include "online/COnlineRecords.h"
#include "online/OnlineClient.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/Page.h"
#include "ui/ShapeInstances.h"
#include "ui/SliderInstance.h"

#include "core/System/Localization.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
	// Controls are recognised by the hash of their name, so the spelling here has to stay
	// identical to the control's own. With a different one, OnActivate would pass the click on to
	// the base class.
	const uint32_t GServerListId = tarsk::NameCrc("Lst_Server");
	const uint32_t GJoinId = tarsk::NameCrc("B_Join");
	const uint32_t GCreateId = tarsk::NameCrc("B_Create");
	const uint32_t GRefreshId = tarsk::NameCrc("B_Refresh");
	const uint32_t GBackwardId = tarsk::NameCrc("B_Backward");
	const uint32_t GForwardId = tarsk::NameCrc("B_Foward");
	const uint32_t GCancelSearchId = tarsk::NameCrc("B_CancelSearch");
	const uint32_t GSelectorId = tarsk::NameCrc("B_Player");
	const uint32_t GSelectorListId = tarsk::NameCrc("Lst_players");
	// The lobby server's answer to a player the room has banned.
	constexpr uint32_t GRefusedCode = 38;
	const uint32_t GCatchAllId = tarsk::NameCrc("B_EmptyCatchAllButton");
	const uint32_t GPersonsId = tarsk::NameCrc("Lst_ListItem");
	const uint32_t GChatEditId = tarsk::NameCrc("L_Chat");
	const uint32_t GSendId = tarsk::NameCrc("B_Send");
	// The most characters a typed chat line holds.
	constexpr INT GMaxTyped = 120;
	constexpr uint32_t GRightButton = 2;
	// These are stored as the row values of the selector list and read back by ShowPlayerList, so
	// the view does not depend on the order of the rows.
	enum { VIEW_Players = 0, VIEW_Friends = 1 };

	// The cast holds because every registration in this file passes a CLobbyOnlinePage pointer as
	// the user data. Passing a pointer to a base class instead could give a different address.
	CLobbyOnlinePage& Self(void* User) { return *static_cast<CLobbyOnlinePage*>(User); }
	void MemberJoined(void* User, const char* Name, uint32_t, uint32_t) { Self(User).OnMemberJoined(Name); }
	void MemberLeft(void* User, const char* Name, uint32_t, uint32_t) { Self(User).OnMemberLeft(Name); }
	void FriendEntry(void* User, const char* Name, int32_t Status, const char*) { Self(User).OnFriendEntry(Name, Status); }
	void ChatLine(void* User, const char* Nick, const char* Text) { Self(User).OnChatLine(Nick, Text); }


	void RoomEntry(void* User, uint32_t RoomId, uint32_t ServerId, const char* Name, uint32_t Players, const uint8_t* GameData,
	    const char*, const char*)
	{
		static_cast<CLobbyOnlinePage*>(User)->OnRoomEntry(RoomId, ServerId, Name, Players, GameData, nullptr);
	}

	void RoomRemoved(void* User, uint32_t RoomId, uint32_t)
	{
		static_cast<CLobbyOnlinePage*>(User)->OnRoomRemoved(RoomId);
	}

	FString JoiningText() { return FString(Localize(TEXT("COMMON"), TEXT("JoiningMsg"), MENU_PreGameMenusFile)); }
}

CLobbyOnlinePage::CLobbyOnlinePage(CMenusManager* InManager)
    : COnlinePage(InManager), CreatePage(InManager), RoomPage(InManager), PasswordPage(InManager), Chat(appLanSession())
{
}

CLobbyOnlinePage::~CLobbyOnlinePage()
{
	// The client keeps a raw pointer to this page, so the slots are given back before the page is
	// gone. TextHook is cleared only while it still points here, because another page may have
	// taken it.
	UnregisterCallbacks();
	UnregisterPersonCallbacks();
	if (Manager && Manager->TextHook == this) Manager->TextHook = nullptr;
}

bool CLobbyOnlinePage::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	if (!CMenuPage::Init(InPackage)) return false;
	CreatePage.Init(InPackage);
	RoomPage.Init(InPackage);
	PasswordPage.Init(InPackage);
	ShowSelector(false);
	ShowSearch(false);
	bInitialised = true;
	return true;
}

// With the control pointers null, guards such as the List test in DrawRows turn a late call into
// nothing. The callbacks go first, so none arrives while the child pages are being released.
bool CLobbyOnlinePage::ReleasePage()
{
	if (!bInitialised) return true;
	UnregisterCallbacks();
	UnregisterPersonCallbacks();
	CreatePage.ReleasePage();
	RoomPage.ReleasePage();
	PasswordPage.ReleasePage();
	CMenuPage::ReleasePage();
	if (Manager && Manager->TextHook == this) Manager->TextHook = nullptr;
	List = Selector = Persons = nullptr;
	ChatEdit = SendButton = ChatDisplay = ChatSlider = nullptr;
	PlayerMenu.List = FriendMenu.List = nullptr;
	bInitialised = false;
	return true;
}

bool CLobbyOnlinePage::FindControls()
{
	Page = FindPage("P_LobbyOnline");
	List = FindList(Page, "Lst_Server");
	Selector = FindList(Page, "Lst_players");
	Persons = FindList(Page, "Lst_ListItem");
	ChatEdit = FindChild(Page, "L_Chat");
	SendButton = FindChild(Page, "B_Send");
	// Two controls are called L_Chat. The typed line is looked up from the page, and the display
	// from inside A_ChatDisplay, so that the two are not confused.
	ChatDisplay = FindChild(LookUpArea(Page, "A_ChatDisplay"), "L_Chat");
	ChatSlider = FindChild(Page, "Slider_chat");
	// The type checks matter as much as the null checks: SetChatAvailable later uses a static cast
	// on the display's instance.
	if (!Page || !List || !Selector || !Persons || !FindChild(Page, "B_Player") || !FindChild(Page, "B_EmptyCatchAllButton") ||
	    !FindChild(Page, "A_Searching") || !FindChild(Page, "B_CancelSearch") || !ChatEdit || !SendButton || !ChatDisplay || !ChatSlider ||
	    !dynamic_cast<tarsk::TextInstance*>(ChatDisplay->GetInstance()) || !dynamic_cast<tarsk::SliderInstance*>(ChatSlider->GetInstance()))
		return false;
	for (tarsk::ListInstance* Shown : {List, Persons})
		Shown->options |= tarsk::ListInstance::OptShowSelection | tarsk::ListInstance::OptAlwaysShowSelection;
	// Columns are added only to a list that has none, so finding the controls twice does not
	// double them. Their order fixes the indices AddRow writes to: 0 key, 1 name, 2 mode, 3 map, 4
	// ping.
	if (List->columnIds.empty())
		for (const char* Column : {"I_Key", "L_Name", "L_GameMode", "L_Map", "I_ping"}) List->AddColumnByName(Column);
	PlayerMenu.Manager = FriendMenu.Manager = Manager;
	PlayerMenu.List = FriendMenu.List = Persons;
	Selector->Clear();
	AddLocalizedRow(Selector, TEXT("CoopCommon"), TEXT("PlayersCaption"), MENU_PreGameFile, VIEW_Players);
	AddLocalizedRow(Selector, TEXT("CoopCommon"), TEXT("FriendsCaption"), MENU_PreGameFile, VIEW_Friends);
	return true;
}

void CLobbyOnlinePage::OnInitDone()
{
	SetCaption(Page, "L_Title", TEXT("MatchList"), TEXT("MatchListTitle"), MENU_PreGameFile);
	SetCaption(Page, "B_Join", TEXT("MatchOperation"), TEXT("JoinShortCaption"), MENU_PreGameFile);
	SetCaption(Page, "B_Refresh", TEXT("MatchList"), TEXT("RefreshCaption"), MENU_PreGameFile);
	SetCaption(Page, "B_Create", TEXT("MatchOperation"), TEXT("CreateShortCaption"), MENU_PreGameFile);
}

// OnRoomEntry can run inside this call and may even start a join. Callers therefore empty Items
// and reset the join state first; doing so afterwards would throw the replayed rooms away.
void CLobbyOnlinePage::RegisterRoomCallbacks()
{
	bRoomCallbacks = true;
	// The client replays every room it knows at once.
	OnlineClient_SetRoomCallback(this, &RoomEntry);
	OnlineClient_SetRoomRemovedCallback(this, &RoomRemoved);
}

void CLobbyOnlinePage::UnregisterRoomCallbacks()
{
	if (!bRoomCallbacks) return;
	OnlineClient_SetRoomCallback(nullptr, nullptr);
	OnlineClient_SetRoomRemovedCallback(nullptr, nullptr);
	bRoomCallbacks = false;
}

// Used for teardown. OnPageClosed gives back its slots itself and leaves the session listener in
// place, so a join still running when the page closes gets its OnStateChanged.
void CLobbyOnlinePage::UnregisterCallbacks()
{
	UnregisterRoomCallbacks();
	if (bChatCallback)
	{
		OnlineClient_SetChatCallback(nullptr, nullptr);
		bChatCallback = false;
	}
	if (bListening)
	{
		appLanSession().RemoveListener(this);
		bListening = false;
	}
}

// An opening can be a return from the password page, a request to create or enter a session, or a
// plain visit. The first ones leave early; what remains rebuilds the room list from nothing.
bool CLobbyOnlinePage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page) return false;
	if (COnlinePage::OnPageOpened(Opened)) return true;
	if (appIsPlayerBanned())
	{
		if (Manager)
			Manager->ShowMessageBox(MSGBOX_LobbyError, appOnlineTitle(),
			                        FString(Localize(TEXT("LOBBY"), TEXT("LobbyPlayerBanned"), MENU_PreGameFile)), MB_OneButton, 1, this);
		// Cleared once reported, so the notice does not come back at each opening.
		appSetPlayerBanned(false);
	}
	// JoinSelected left the room id here before it showed the password page. Both fields are reset
	// before bCancelled is tested, so a cancelled password falls through to the plain opening and
	// the room is not tried again later.
	if (bPasswordPending && PasswordRoomId)
	{
		const uint32_t Room = PasswordRoomId;
		bPasswordPending = false;
		PasswordRoomId = 0;
		if (!PasswordPage.bCancelled)
		{
			char Password[CServerPasswordPage::PasswordLimit + 1] = {};
			PasswordPage.GetPassword(Password, sizeof(Password));
			PasswordPage.Wipe();
			bRetrying = false;
			JoinRoom(Room, Password);
			for (char& C : Password) C = 0;
			// Leaves before the list setup below, which would clear bJoining and so forget the
			// join just started.
			return false;
		}
	}
	// bEntered is set at the end of a plain opening and cleared when the page hands over to a
	// password, a host or the room page. While it is clear, LobbyServerId keeps its earlier value
	// and bCreateOnEntry goes on waiting.
	if (bEntered)
	{
		char Name[KVROOM_NAME_SIZE] = {};
		uint32_t ValueA = 0;
		OnlineClient_GetCurrentLobby(&LobbyId, &LobbyServerId, &ValueA, Name);
		if (bCreateOnEntry)
		{
			bCreateOnEntry = false;
			OpenCreatePage();
			return false;
		}
		if (EnterChosenSession()) return false;
	}
	// The request moves from the global switch into bQuickMatch, so it starts one search and not
	// one at every opening.
	if (appIsQuickMatchRequested())
	{
		appSetQuickMatchRequested(false);
		bQuickMatch = true;
	}
	SetChatAvailable(OnlineClient_IsInChatChannel());
	// On a plain opening the rooms are not asked for yet: OnPageUpdate counts this delay down and
	// then registers. A quick match sets it to zero further down, since the search depends on the
	// rooms.
	RoomCallbackTimer = RoomCallbackDelay;
	LinkTextToSlider(ChatDisplay, ChatSlider);
	List->Clear();
	Items.clear();
	FirstRow = 0;
	UpdatePageIndex();
	Selector->Select(0, true, false);
	ShowPlayerList(true);
	bEntered = true;
	// Must come before RegisterRoomCallbacks: the replay may begin a join that sets bJoining, and
	// clearing it afterwards would lose that join.
	bJoining = bLobbyErrorShown = bRetrying = false;
	CurrentRoomId = 0;
	// The room page takes the client's one room slot while it is shown: the list is asked for again whatever the page held before.
	UnregisterRoomCallbacks();
	if (bQuickMatch)
	{
		RoomCallbackTimer = 0.0f;
		RegisterRoomCallbacks();
	}
	bChatCallback = true;
	OnlineClient_SetChatCallback(this, &ChatLine);
	// bQuickMatch is read again after the replay. If a room was already picked, CancelQuickMatch
	// has cleared it and the search panel stays hidden.
	ShowSearch(bQuickMatch);
	SearchBlinkTimer = SearchBlink;
	return false;
}

// Gives the client slots and the text hook back, so that another page can take them and typed
// characters do not go to a page that is closed.
bool CLobbyOnlinePage::OnPageClosed(tarsk::Page* Closed)
{
	if (!Page || Closed != Page) return false;
	Typed.Empty();
	ShowTyped();
	LinkTextToSlider(ChatDisplay, nullptr);
	if (Manager && Manager->TextHook == this) Manager->TextHook = nullptr;
	UnregisterRoomCallbacks();
	if (bChatCallback)
	{
		OnlineClient_SetChatCallback(nullptr, nullptr);
		bChatCallback = false;
	}
	UnregisterPersonCallbacks();
	// A search does not outlive the page the player left.
	if (bEntered && !OnlineClient_IsChatDisconnected()) CancelQuickMatch();
	return false;
}

bool CLobbyOnlinePage::OnPageCovered(tarsk::Page* Covered, tarsk::Page* NewTop)
{
	if (Page && Covered == Page) ShowSelector(false);
	return CMenuPage::OnPageCovered(Covered, NewTop);
}

// Called when the lobby reports an error for a room the search had picked. A refusal marks that
// room so it is not picked again; after any other code it stays open to another try. No room is
// chosen here: the next suitable OnRoomEntry does that.
void CLobbyOnlinePage::ResumeQuickMatch(uint32_t Code)
{
	if (Manager) Manager->ShowProgress(false, FString());
	if (Code == GRefusedCode)
		for (FOnlineRoomItem& Item : Items)
			if (Item.RoomId == static_cast<INT>(QuickJoinRoomId)) Item.State = FOnlineRoomItem::STATE_Refused;
	QuickJoinRoomId = 0;
	bJoining = false;
	bQuickMatch = true;
	SearchBlinkTimer = SearchBlink;
	ShowSearch(true);
	DrawRows();
}

// Ends the search only. It leaves bJoining alone, so a room join already under way carries on.
// Resetting bSearchToggle makes the next search start with the same text.
void CLobbyOnlinePage::CancelQuickMatch()
{
	QuickJoinRoomId = 0;
	bQuickMatch = false;
	bSearchToggle = true;
	ShowSearch(false);
}

void CLobbyOnlinePage::ShowSearch(bool bShow)
{
	for (const char* Part : {"A_Searching", "B_CancelSearch"})
		if (tarsk::Element* Element = FindChild(Page, Part)) Element->SetVisible(bShow);
	const TCHAR* Key = bSearchToggle ? TEXT("QuickMatchSearchMsg") : TEXT("QuickMatchSearchMsgCancel");
	SetElementText(FindChild(Page, "A_Searching"), bShow ? std::u16string(Localize(TEXT("MatchOperation"), Key, MENU_PreGameFile)) : std::u16string());
}

// The list and the catch-all button are shown and hidden together: while the drop-down is open, a
// click that lands on the button closes it through OnActivate.
void CLobbyOnlinePage::ShowSelector(bool bShow)
{
	for (const char* Part : {"Lst_players", "B_EmptyCatchAllButton"})
		if (tarsk::Element* Element = FindChild(Page, Part)) Element->SetVisible(bShow);
}

void CLobbyOnlinePage::RegisterMemberCallbacks()
{
	bMemberCallbacks = true;
	OnlineClient_SetMemberJoinedCallback(this, &MemberJoined);
	OnlineClient_SetMemberLeftCallback(this, &MemberLeft);
}

// ShowPlayerList uses either the member callbacks or the friends listener, and the flags tell
// which of them has to be given back.
void CLobbyOnlinePage::UnregisterPersonCallbacks()
{
	if (bMemberCallbacks)
	{
		OnlineClient_SetMemberJoinedCallback(nullptr, nullptr);
		OnlineClient_SetMemberLeftCallback(nullptr, nullptr);
		bMemberCallbacks = false;
	}
	if (bFriendsListening)
	{
		if (CPrivateMessages* Messages = appMenuPrivateMessages(Manager)) Messages->SetFriendsListener(nullptr, nullptr);
		bFriendsListening = false;
	}
}

// A reload forces the players view whatever the selector says; otherwise the selected row decides.
// With nothing selected, the button takes the text of row 0.
void CLobbyOnlinePage::ShowPlayerList(bool bReload)
{
	if (!Selector || !Persons) return;
	const int16_t Chosen = std::max<int16_t>(Selector->GetSelected(), 0);
	if (const tarsk::ListRow* Row = Selector->GetRow(Chosen)) SetElementText(FindChild(Page, "B_Player"), Row->text);
	Persons->Clear();
	Persons->Select(tarsk::ListInstance::kNone, true, false);
	UnregisterPersonCallbacks();
	// Has to be settled before the new callbacks are set. OnMemberJoined and OnFriendEntry drop
	// entries that belong to the other view, and friends are reported from within
	// SetFriendsListener.
	bFriendsView = !bReload && SelectedRowValue(Selector) == VIEW_Friends;
	if (!bFriendsView)
	{
		RegisterMemberCallbacks();
		OnlineClient_RequestLobbyInfo();
		return;
	}
	if (CPrivateMessages* Messages = appMenuPrivateMessages(Manager))
	{
		// The listener hears every friend known so far at once.
		bFriendsListening = true;
		Messages->SetFriendsListener(&FriendEntry, this);
	}
}

// Names are compared and stored in their cleaned form. An empty name, or one already listed, adds
// no row, so a member announced twice appears once.
void CLobbyOnlinePage::OnMemberJoined(const char* Name)
{
	const std::u16string Clean = appRemoteName(Name);
	if (!Persons || bFriendsView || Clean.empty() || appFindNameRow(Persons, Clean, true) >= 0) return;
	const int16_t Row = Persons->AddItemText(Clean, 0);
	// The player's own row is found by the same name search as the others and disabled if it is
	// the row just added.
	char16_t Own[KVROOM_NAME_SIZE] = {};
	OnlineClient_GetUserName(Own, KVROOM_NAME_SIZE);
	if (appFindNameRow(Persons, Own, true) == Row) Persons->SetRowDisabled(Row, true);
}

void CLobbyOnlinePage::OnMemberLeft(const char* Name)
{
	const int16_t Row = bFriendsView ? -1 : appFindNameRow(Persons, appRemoteName(Name), true);
	if (Row < 0) return;
	// The selection is dropped before the row, so it is not left on whoever takes over that index.
	if (Row == Persons->GetSelected()) Persons->Select(tarsk::ListInstance::kNone, true, false);
	Persons->RemoveItem(Row);
}

// A friend reported again updates the existing row instead of adding a second one, which is how a
// change of status shows.
void CLobbyOnlinePage::OnFriendEntry(const char* Name, int32_t Status)
{
	const std::u16string Clean = appRemoteName(Name);
	if (!Persons || !bFriendsView || Clean.empty()) return;
	int16_t Row = appFindNameRow(Persons, Clean, true);
	if (Row < 0) Row = Persons->AddItemText(Clean, Status);
	if (Row < 0) return;
	auto* Shown = const_cast<tarsk::ListRow*>(Persons->GetRow(Row));
	// OnMouseUp later reads this value to build the friend menu's mask. The icon offset is five
	// times the status: 0, 1 and 2 give 0, 5 and 10. Any other status leaves the offset as it was.
	Shown->value = Status;
	// The row's status icon is the frame of its item that far along.
	if (Status >= 0 && Status <= 2) Shown->timeOffset = Status * 5;
}

// A release on the persons list counts as handled even when no menu opens; other controls are left
// to the caller. Players get a mask that depends on whether they are already friends, friends one
// that depends on their status.
bool CLobbyOnlinePage::OnMouseUp(tarsk::InteractiveElement* Control, const tarsk::PointerEvent& Event)
{
	if (!Control || Control->nameId != GPersonsId) return false;
	if (Event.buttons != GRightButton || !Manager) return true;
	// The lobby draws the player's own row disabled: it gets no menu.
	const int16_t Row = appRightClickedNameRow(Persons, Event, true);
	if (Row < 0) return true;
	const tarsk::ListRow* Named = Persons->GetRow(Row);
	if (!bFriendsView)
	{
		const CPrivateMessages* Messages = appMenuPrivateMessages(Manager);
		Manager->ShowContextMenu(appPlayerMenuEntries(), &PlayerMenu, nullptr, appPlayerMenuMask(Messages && Messages->IsFriend(Named->text)));
	}
	else
		Manager->ShowContextMenu(appFriendMenuEntries(), &FriendMenu, nullptr, appFriendMenuMask(Named->value));
	return true;
}

bool CLobbyOnlinePage::Show(bool bShow)
{
	// The progress display belongs to the join, so hiding the page in the middle of one has to
	// take it down too.
	if (!bShow && bJoining && Manager) Manager->ShowProgress(false, FString());
	return CMenuPage::Show(bShow);
}

// Turns a shown row into its room: with FirstRow 20, row 3 is Items[23]. A negative row or one
// past the shown rows gives null. The pointer leads into Items and goes stale when Items grows or
// is cleared, so use it at once and do not keep it.
FOnlineRoomItem* CLobbyOnlinePage::ItemOfRow(INT Row)
{
	if (!List || Row < 0 || Row >= List->GetRowCount()) return nullptr;
	const size_t Index = static_cast<size_t>(FirstRow) + static_cast<size_t>(Row);
	return Index < Items.size() ? &Items[Index] : nullptr;
}

// The row's value is the room id. The row is disabled unless the room is open, which covers full,
// refused and own rooms alike. Without a package the icons are null.
void CLobbyOnlinePage::AddRow(const FOnlineRoomItem& Item)
{
	std::u16string Text(*Item.Name);
	Text += u"  " + appMenuModeText(Item.Mode) + u"  " + appMenuMapText(Item.Mission);
	const int16_t Row = List->AddItemText(MenuUpperCase(Text), Item.RoomId);
	auto Icon = [&](const char* Name) { return Package ? Package->FindResourceById(tarsk::NameCrc(Name)) : nullptr; };
	List->SetItemValue(Row, 0, Item.bPrivate ? Icon("icon_key") : nullptr);
	List->SetItemText(Row, 1, MenuUpperCase(std::u16string(*Item.Name)).c_str());
	List->SetItemText(Row, 2, MenuUpperCase(appMenuModeText(Item.Mode)).c_str());
	List->SetItemText(Row, 3, MenuUpperCase(appMenuMapText(Item.Mission)).c_str());
	List->SetItemValue(Row, 4, Icon(appRoomPingImage(Item.Ping)));
	List->SetRowDisabled(Row, Item.State != FOnlineRoomItem::STATE_Open);
}

void CLobbyOnlinePage::DrawRows()
{
	if (!List) return;
	// Read before Clear and restored by index. This works because Items is only appended to,
	// changed in place or cleared as a whole, so on the same page a row goes on meaning the same
	// room.
	const int16_t Selected = List->GetSelected();
	List->Clear();
	for (size_t i = static_cast<size_t>(FirstRow); i < Items.size() && List->GetRowCount() < RowsPerPage; ++i) AddRow(Items[i]);
	// A room that can no longer be joined loses the selection.
	if (const FOnlineRoomItem* Item = ItemOfRow(Selected); Item && Item->State == FOnlineRoomItem::STATE_Open)
		List->Select(Selected, true, false);
	UpdatePageIndex();
}

// Takes both new rooms and changes to known ones. A known room keeps its place in Items, found by
// id or, among the shown rows, by name; otherwise it goes to the end. Rooms of another lobby
// server are ignored.
void CLobbyOnlinePage::OnRoomEntry(uint32_t RoomId, uint32_t ServerId, const char*, uint32_t Players, const uint8_t* GameData,
    const char*)
{
	if (!List || ServerId != LobbyServerId) return;
	FOnlineRoomItem Fresh;
	if (!appReadRoomItem(RoomId, Players, GameData, GameData ? size_t{KVGAMEDATA_SIZE} : size_t{0}, Fresh)) return;
	// This station's own room is never joined from the list.
	uint32_t OwnRoom = 0;
	char Name[KVROOM_NAME_SIZE] = {};
	if (OnlineClient_GetCurrentRoom(&OwnRoom, nullptr, nullptr, Name, nullptr, 0) && OwnRoom == RoomId)
		Fresh.State = FOnlineRoomItem::STATE_Own;
	FOnlineRoomItem* Item = nullptr;
	for (FOnlineRoomItem& Known : Items)
		if (Known.RoomId == Fresh.RoomId) Item = &Known;
	if (!Item)
	{
		// A shown row of that name stands for the same room under a new id.
		for (int16_t i = 0; i < List->GetRowCount() && !Item; ++i)
			if (FOnlineRoomItem* Shown = ItemOfRow(i); Shown && Shown->Name == Fresh.Name) Item = Shown;
	}
	// Noted before Item is filled in, since the steps below treat a new room differently from an
	// updated one.
	const bool bNew = !Item;
	if (bNew) Item = &Items.emplace_back();
	// A room that banned the player stays passed over whatever the lobby server says of it later.
	if (!bNew && Item->State == FOnlineRoomItem::STATE_Refused && Item->RoomId == Fresh.RoomId && Fresh.State == FOnlineRoomItem::STATE_Open)
		Fresh.State = FOnlineRoomItem::STATE_Refused;
	*Item = Fresh;
	// A new room past a full page waits in the items for its page.
	if (bNew && List->GetRowCount() >= RowsPerPage)
		UpdatePageIndex();
	else
		DrawRows();
	// The quick match takes the first reported room that is open, not private and passes the
	// filters. Fresh.State already includes the own and refused corrections made above, so those
	// rooms are skipped.
	GameNet::FNetSessionInfo Record;
	if (bQuickMatch && !bJoining && Fresh.State == FOnlineRoomItem::STATE_Open && !Fresh.bPrivate &&
	    appReadRoomSession(GameData, KVGAMEDATA_SIZE, Record) && appRoomPassesSearchFilters(Record))
	{
		// The order counts: CancelQuickMatch zeroes QuickJoinRoomId, so the id is stored after it.
		// It is stored only if bJoining is still set, because JoinRoom clears that flag when the
		// client turns the request down.
		CancelQuickMatch();
		JoinRoom(RoomId, "");
		if (bJoining) QuickJoinRoomId = RoomId;
	}
}

// The room is marked and not erased, so the rows after it keep their index and the selection stays
// on the right room. A later OnRoomEntry for the same id overwrites the mark.
void CLobbyOnlinePage::OnRoomRemoved(uint32_t RoomId)
{
	for (FOnlineRoomItem& Item : Items)
		if (Item.RoomId == static_cast<INT>(RoomId)) Item.State = FOnlineRoomItem::STATE_Full;
	DrawRows();
}

// First is the index of an item, not a page number. The selection is dropped because DrawRows
// restores it by row and would otherwise move it to a different room on the new page.
void CLobbyOnlinePage::ShowListPage(INT First)
{
	if (!List || First == FirstRow) return;
	FirstRow = First;
	List->Select(tarsk::ListInstance::kNone, true, false);
	DrawRows();
}

void CLobbyOnlinePage::UpdatePageIndex()
{
	// The division rounds up. If RowsPerPage were 10, then 21 items with FirstRow 10 would give "2
	// / 3". An empty list would give 0 pages, which is raised to 1, so it reads "1 / 1".
	const INT Current = FirstRow / RowsPerPage + 1;
	const INT Pages = std::max<INT>((static_cast<INT>(Items.size()) + RowsPerPage - 1) / RowsPerPage, 1);
	const std::string Text = std::to_string(Current) + " / " + std::to_string(Pages);
	SetElementText(FindChild(Page, "L_PageIndex"), std::u16string(Text.begin(), Text.end()));
}

void CLobbyOnlinePage::OpenCreatePage()
{
	CancelQuickMatch();
	// Without this, OnPageUpdate would take a room made on the create page for one being joined
	// and try to connect to its host.
	bJoining = false;
	CreatePage.FollowUpPage = &RoomPage;
	CreatePage.Show(true);
}

// Only starts the join. When the client accepts, bJoining and the progress display stay on until
// OnPageUpdate sees the room or an error; when it does not, both are undone here.
void CLobbyOnlinePage::JoinRoom(uint32_t RoomId, const char* Password)
{
	if (Manager) Manager->ShowProgress(true, JoiningText());
	bJoining = true;
	CurrentRoomId = 0;
	if (!OnlineClient_JoinRoom(RoomId, Password))
	{
		bJoining = false;
		if (Manager) Manager->ShowProgress(false, FString());
	}
}

// Reached from the join button, from activating the list and from a double click. The state is
// checked again here, so a room that is not open is not joined whichever way the call came.
void CLobbyOnlinePage::JoinSelected()
{
	if (!List || List->GetSelected() < 0) return;
	const FOnlineRoomItem* Item = ItemOfRow(List->GetSelected());
	if (!Item || Item->State != FOnlineRoomItem::STATE_Open) return;
	CancelQuickMatch();
	if (Item->bPrivate)
	{
		bRetrying = false;
		bEntered = false;
		bPasswordPending = true;
		PasswordRoomId = static_cast<uint32_t>(Item->RoomId);
		PasswordPage.Show(true);
		return;
	}
	JoinRoom(static_cast<uint32_t>(Item->RoomId), "");
}

// The drop-down branches return false and leave bInputConsumed alone. Controls handled by the
// other branches fall through to the end, which marks the input as consumed.
bool CLobbyOnlinePage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!Control) return false;
	const uint32_t Id = Control->nameId;
	if (Id == GCreateId) OpenCreatePage();
	else if (Id == GJoinId || Id == GServerListId) JoinSelected();
	else if (Id == GCancelSearchId) CancelQuickMatch();
	else if (Id == GChatEditId || Id == GSendId) SendChat();
	else if (Id == GRefreshId)
	{
		// While the hold time runs, the click is swallowed without reloading. OnPageUpdate counts
		// the time down and enables the button again.
		if (RefreshTimer > 0.0f) return true;
		SetControlEnabled(Page, "B_Refresh", false);
		RefreshTimer = RefreshHold;
		List->Clear();
		Items.clear();
		FirstRow = 0;
		// Giving the slot back and taking it again makes the client replay its rooms. Items is
		// emptied first, since the replay fills it during the call.
		UnregisterRoomCallbacks();
		RegisterRoomCallbacks();
		UpdatePageIndex();
	}
	else if (Id == GSelectorId)
	{
		tarsk::Element* DropDown = FindChild(Page, "Lst_players");
		ShowSelector(!(DropDown && DropDown->IsVisible()));
		return false;
	}
	else if (Id == GSelectorListId)
	{
		ShowSelector(false);
		ShowPlayerList(false);
		return false;
	}
	else if (Id == GCatchAllId)
	{
		ShowSelector(false);
		return false;
	}
	else if (Id == GBackwardId) ShowListPage(std::max<INT>(FirstRow - RowsPerPage, 0));
	else if (Id == GForwardId)
	{
		if (static_cast<INT>(Items.size()) >= FirstRow + RowsPerPage) ShowListPage(FirstRow + RowsPerPage);
	}
	else
		return CMenuPage::OnActivate(Control);
	if (Manager) Manager->bInputConsumed = true;
	return true;
}

bool CLobbyOnlinePage::OnMouseDblClick(tarsk::InteractiveElement* Control, const tarsk::PointerEvent&)
{
	if (!Control || Control->nameId != GServerListId) return false;
	JoinSelected();
	return true;
}

bool CLobbyOnlinePage::OnEscape(tarsk::InteractiveElement* Control)
{
	// One press does both: it closes the drop-down and then goes on to the base class.
	ShowSelector(false);
	return COnlinePage::OnEscape(Control);
}

void CLobbyOnlinePage::OnMessageBoxAccept(INT Id)
{
	// While bLobbyErrorShown is set, OnPageUpdate does not complete a join; dismissing the box
	// lifts that.
	if (Id == MSGBOX_LobbyError) bLobbyErrorShown = bJoining = false;
	COnlinePage::OnMessageBoxAccept(Id);
}

// Errors are looked at before the join, so a failed request is not taken for a finished one. The
// timers come last and are skipped in a frame that handles an error.
bool CLobbyOnlinePage::OnPageUpdate(tarsk::Page* Updated, float Seconds)
{
	if (!Page || Updated != Page) return false;
	if (COnlinePage::OnPageUpdate(Updated, Seconds)) return true;
	FString Error;
	uint32_t Category = 0, Code = 0;
	const bool bError = OnlineClient_GetLastError(&Category, &Code);
	// An error during a quick join is not shown to the player: it is cleared and the search goes
	// on. Any other one stops the join and opens a box.
	if (bError && QuickJoinRoomId)
	{
		OnlineClient_ClearLastError();
		ResumeQuickMatch(Code);
		return false;
	}
	if (bError && TakeOnlineError(Error))
	{
		if (Manager) Manager->ShowProgress(false, FString());
		ShowOnlineBox(MSGBOX_LobbyError, Error, 0, this);
		bJoining = false;
		bLobbyErrorShown = true;
		return false;
	}
	SetChatAvailable(OnlineClient_IsInChatChannel());
	uint32_t Room = 0;
	char Name[KVROOM_NAME_SIZE] = {};
	// The join is complete once the client names a current room and has no operation pending. A
	// retry comes through here too: OnStateChanged sets bJoining again while the room is still
	// held.
	if (!bLobbyErrorShown && bJoining && OnlineClient_GetCurrentRoom(&Room, nullptr, nullptr, Name, nullptr, 0) &&
	    Room && !OnlineClient_IsRoomOperationPending())
	{
		CurrentRoomId = Room;
		bEntered = bJoining = false;
		ConnectToHost();
	}
	if (bQuickMatch)
	{
		SearchBlinkTimer -= Seconds;
		if (SearchBlinkTimer <= 0.0f)
		{
			bSearchToggle = !bSearchToggle;
			SearchBlinkTimer = SearchBlink;
			ShowSearch(true);
		}
	}
	if (!bRoomCallbacks)
	{
		RoomCallbackTimer -= Seconds;
		if (RoomCallbackTimer <= 0.0f)
		{
			RoomCallbackTimer = 0.0f;
			RegisterRoomCallbacks();
		}
	}
	if (RefreshTimer > 0.0f)
	{
		RefreshTimer -= Seconds;
		if (RefreshTimer <= 0.0f)
		{
			RefreshTimer = 0.0f;
			SetControlEnabled(Page, "B_Refresh", true);
		}
	}
	return false;
}

// Gets the host's record from the current room's data and starts the session join. A station that
// is itself the session master does not join anyone.
void CLobbyOnlinePage::ConnectToHost()
{
	uint8_t Data[KVGAMEDATA_SESSION_SIZE] = {};
	char Name[KVROOM_NAME_SIZE] = {};
	if (!CurrentRoomId || !OnlineClient_GetCurrentRoom(nullptr, nullptr, nullptr, Name, Data, sizeof(Data))) return;
	FLanSessionService& Session = appLanSession();
	if (Session.IsSessionMaster()) return;
	// The record sits where the room's game data keeps it.
	uint8_t Block[KVGAMEDATA_SIZE] = {};
	std::memcpy(Block + KVGAMEDATA_SESSION_OFFSET, Data, sizeof(Data));
	if (!appReadRoomSession(Block, sizeof(Block), JoinRecord)) return;
	// JoinRecord has just been read afresh from the room, so the retry starts from the announced
	// address and swaps it for the other one.
	if (bRetrying) UseHostsOtherAddress();
	JoinHostSession();
}

// Returns true only when the room page has been opened instead of the lobby. A false result lets
// OnPageOpened go on to build the list, even if a join was started here.
bool CLobbyOnlinePage::EnterChosenSession()
{
	FLanSessionService& Session = appLanSession();
	if (!Session.HasChosenSession()) return false;
	auto* Front = dynamic_cast<CPreGameMenusManagerPC*>(Manager);
	if (!Front || !Front->GetConnectAddress(nullptr))
	{
		// Back from a mission, or hosting asked for: the players meet in the room page again.
		const INT Code = Session.GetChosenSessionCode();
		if (Code == CHOSEN_HostReturns || Code == CHOSEN_HostRequested) Session.SetSessionRole(1);
		// Cleared so that the next opening of the lobby skips this method and shows the list, even
		// if a chosen session is still set.
		bEntered = false;
		RoomPage.Show(true);
		return true;
	}
	appClearMenuSessionSwitches();
	GameNet::FNetSessionInfo Record;
	if (Session.GetChosenSessionCode() != CHOSEN_ConnectRequested || !Session.GetChosenSession(Record)) return false;
	// The page joins a copy: a failed join must not bring the player back to it each time the lobby opens.
	Session.ResetChosenSession();
	if (Manager) Manager->ShowProgress(true, JoiningText());
	Session.SetSessionRole(2);
	JoinChosenSession(Record);
	return false;
}

void CLobbyOnlinePage::JoinChosenSession(const GameNet::FNetSessionInfo& Record)
{
	if (appLanSession().IsSessionMaster()) return;
	// Zero marks a join that has no lobby room behind it: if it fails, OnStateChanged reports that
	// at once and does not retry.
	CurrentRoomId = 0;
	JoinRecord = Record;
	JoinHostSession();
}

// Shared by room joins, their retries and chosen sessions. An earlier session is ended first, and
// the role and local player are set before joining. The listener is added ahead of JoinSession
// because the result arrives through OnStateChanged; if the call itself fails, it is removed
// again.
void CLobbyOnlinePage::JoinHostSession()
{
	FLanSessionService& Session = appLanSession();
	if (Session.IsInSession()) Session.EndSession();
	Session.SetSessionRole(2);
	Session.PublishLocalPlayer(false, false);
	Session.AddListener(this);
	bListening = true;
	if (!Session.JoinSession(JoinRecord))
	{
		Session.RemoveListener(this);
		bListening = false;
		JoinFailed();
	}
}

void CLobbyOnlinePage::JoinFailed()
{
	if (Manager)
	{
		Manager->ShowProgress(false, FString());
		Manager->ShowMessageBox(MSGBOX_OnlineCreateFailed, FString(), FString(Localize(TEXT("COMMON"), TEXT("JoinFailedMsg"), MENU_PreGameMenusFile)),
		    MB_OneButton, 1, nullptr);
	}
}

// Joined marks the end of an attempt, not its success: IsInSession and StartMultiplayerSession
// decide that. The listener is removed for every outcome, and a retry adds it again in
// JoinHostSession.
void CLobbyOnlinePage::OnStateChanged(GameNet::NetBridgeState State)
{
	if (State != GameNet::NetBridgeState::Joined) return;
	FLanSessionService& Session = appLanSession();
	Session.RemoveListener(this);
	bListening = false;
	if (Manager) Manager->ShowProgress(false, FString());
	if (Session.IsInSession() && Session.StartMultiplayerSession())
	{
		bRetrying = false;
		RoomPage.Show(true);
		return;
	}
	if (!CurrentRoomId)
	{
		// A join asked for on the command line has no room to retry or leave.
		JoinFailed();
		return;
	}
	if (bLobbyErrorShown)
	{
		// The lobby server already refused us: only this station forgets the room.
		OnlineClient_LeaveRoom(CurrentRoomId, true);
		CurrentRoomId = 0;
		return;
	}
	// The room is kept on the first failure. With bJoining set, OnPageUpdate finds it still
	// current and calls ConnectToHost, which sees bRetrying and changes the address. A second
	// failure goes past this block.
	if (!bRetrying)
	{
		// The host may be reachable at the other address it announced; the next frame tries it.
		bRetrying = bJoining = true;
		return;
	}
	// The host could not be reached at either address: the lobby server hears that the room is left.
	bRetrying = false;
	OnlineClient_LeaveRoom(CurrentRoomId, false);
	CurrentRoomId = 0;
	JoinFailed();
}

// Picks whichever of the room's two addresses the record does not hold. With A in the record, the
// pairs A, B and B, A both give B; if neither matches, the first is used. The port stays the same.
// If the addresses cannot be read, the record is left unchanged.
void CLobbyOnlinePage::UseHostsOtherAddress()
{
	char First[KVROOM_ADDRESS_SIZE] = {};
	char Second[KVROOM_ADDRESS_SIZE] = {};
	if (!OnlineClient_GetRoomAddresses(CurrentRoomId, First, Second)) return;
	auto Wide = [](const char* Text) {
		std::u16string Out;
		// Going through unsigned char keeps bytes above 127 from being sign-extended: 0xE9 becomes
		// U+00E9 and not U+FFE9.
		for (const char* C = Text; *C; ++C) Out += static_cast<char16_t>(static_cast<unsigned char>(*C));
		return Out;
	};
	// The search stops at the end of the array, so an address that fills it without a terminator
	// is still read within bounds.
	const std::u16string Known(JoinRecord.Address, std::find(std::begin(JoinRecord.Address), std::end(JoinRecord.Address), u'\0'));
	const std::u16string Chosen = Wide(First) == Known ? Wide(Second) : Wide(First);
	// The service's text goes into a station URL: one that could carry its separators is not used.
	if (!appMenuIsStationHost(Chosen.c_str())) return;
	appSetRecordStation(JoinRecord, Chosen, JoinRecord.Port);
}

bool CLobbyOnlinePage::OnSetFocus(tarsk::InteractiveElement* Control)
{
	// Typed characters reach the chat line only while it has the focus, so the page's own keys stay its own.
	if (Manager && Control && Control->nameId == GChatEditId) Manager->TextHook = this;
	return false;
}

bool CLobbyOnlinePage::OnKillFocus(tarsk::InteractiveElement* Control)
{
	// Releases the hook only while this page still owns it, so a hook another page has taken since
	// is not lost.
	if (Manager && Control && Control->nameId == GChatEditId && Manager->TextHook == this) Manager->TextHook = nullptr;
	return false;
}

void CLobbyOnlinePage::OnTypedCharacter(INT Character)
{
	// Line ends are not text here; sending goes through OnActivate on the chat line or the send
	// button.
	if (!IsShown() || Character == '\r' || Character == '\n') return;
	if (appTypeCharacter(Typed, Character, GMaxTyped)) ShowTyped();
}

void CLobbyOnlinePage::ShowTyped()
{
	if (ChatEdit) SetElementText(ChatEdit, std::u16string(*Typed));
}

// The typed text is cleared only after the client has accepted it, so a failed send leaves it
// there for another try.
bool CLobbyOnlinePage::SendChat()
{
	if (!OnlineClient_IsInChatChannel() || !Typed.Len()) return false;
	const std::u16string Text(*Typed);
	// The channel carries 8-bit text.
	std::string Sent;
	// Works on UTF-16 units: U+00E9 is sent as the byte 0xE9, U+015B becomes one question mark,
	// and a character stored as a surrogate pair becomes two.
	for (char16_t C : Text) Sent += C < 256 ? static_cast<char>(C) : '?';
	if (!OnlineClient_SendChat(Sent.c_str())) return false;
	char16_t Own[KVROOM_NAME_SIZE] = {};
	OnlineClient_GetUserName(Own, KVROOM_NAME_SIZE);
	// The player's own line is added from the full text, so it shows what was typed even where the
	// sent copy has question marks.
	Chat.Append(CSessionChat::FormatLine(Own, Text));
	SetElementText(ChatDisplay, Chat.GetText());
	Typed.Empty();
	ShowTyped();
	if (ChatEdit) static_cast<tarsk::InteractiveElement*>(ChatEdit)->SetFocus();
	return true;
}

void CLobbyOnlinePage::OnChatLine(const char* Nick, const char* Text)
{
	const std::u16string Sender = appRemoteName(Nick);
	if (Sender.empty() || !Text) return;
	// Text from other players is cleaned and limited to MaxTextChars before it is stored. A line
	// whose sender name is empty after cleaning has already been dropped.
	Chat.Append(CSessionChat::FormatLine(Sender, CPrivateMessages::CleanRemote(Text, CSessionChat::MaxTextChars)));
	SetElementText(ChatDisplay, Chat.GetText());
}

void CLobbyOnlinePage::SetChatAvailable(bool bAvailable)
{
	// OnPageUpdate calls this in its normal course every frame, so an unchanged state must stop
	// here; going on would wipe the conversation each time. A real change does start the chat text
	// afresh.
	if (bAvailable == bChatAvailable) return;
	bChatAvailable = bAvailable;
	Chat.Clear();
	if (!bAvailable) Chat.Append(std::u16string(Localize(TEXT("Chat"), TEXT("ChatUnavailable"), MENU_PreGameFile)) + u"\n");
	// The display's disabled look: its text in italics while there is no chat.
	if (ChatDisplay && ChatDisplay->GetType() == 8) static_cast<tarsk::TextInstance*>(ChatDisplay->GetInstance())->italic = !bAvailable;
	SetElementText(ChatDisplay, Chat.GetText());
	SetControlEnabled(Page, "L_Chat", bAvailable);
	SetControlEnabled(Page, "B_Send", bAvailable);
}
