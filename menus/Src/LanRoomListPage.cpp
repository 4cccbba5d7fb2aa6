/*
 * Connects the local-network room list and room creation screens to the session service. Opening
 * the list page leads to the lobby when a session is already chosen, to the creation page when
 * that was requested, and otherwise to a fresh search. While the list is open, its update advances
 * CLanRoomList, reports the outcome of a join and redraws changed rows. A created or joined
 * session continues on the lobby page.
 */
#include "menus/LanRoomListPage.h"

#include "menus/MenusManager.h"
#include "menus/MissionTexts.h"
#include "menus/PageUtilities.h"
#include "engine/Input/DemoFile.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "core/System/Localization.h"

namespace
{
	const uint32_t GServerListId = tarsk::NameCrc("Lst_Server");
	const uint32_t GJoinId = tarsk::NameCrc("B_Join");
	const uint32_t GRefreshId = tarsk::NameCrc("B_Refresh");
	const uint32_t GCreateId = tarsk::NameCrc("B_Create");
	const uint32_t GLoadGameId = tarsk::NameCrc("B_LoadGame");
}

// --- Creation ------------------------------------------------------------------

bool CRoomCreateLanPage::FindControls()
{
	Page = FindPage("P_MenuRoomCreateLan");
	return Page && Options.Attach(Page);
}

void CRoomCreateLanPage::OnInitDone()
{
	SetCaption(Page, "L_Title", TEXT("CoopCommon"), TEXT("CreateCaption"), MENU_PreGameFile);
	SetCaption(Page, "B_LoadGame", TEXT("CoopCommon"), TEXT("CreateCaption"), MENU_PreGameFile);
}

bool CRoomCreateLanPage::Show(bool bShow)
{
	// The options are switched only on a real change, so showing the page twice does not set them
	// up again.
	if (bShow != bShown)
	{
		bShown = bShow;
		// A local-network session asks for no password.
		Options.Show(bShow, false, true, false);
	}
	// The network is brought up here because creating a session from this page needs it; 0 selects
	// the local network, as in CLanRoomList::Open.
	if (bShow && !appLanSession().IsNetworkInitialized()) appLanSession().InitNetwork(0);
	return CMenuPage::Show(bShow);
}

bool CRoomCreateLanPage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!Control) return false;
	if (Control->nameId == GLoadGameId)
	{
		// Cleared before each attempt, so nothing from an earlier one carries over into the new
		// session's record.
		Record.Reset();
		if (appCreateLanSession(appLanSession(), Options, Record))
			Lobby.Show(true);
		else if (Manager)
			Manager->ShowMessageBox(MSGBOX_CreateFailed, FString(Localize(TEXT("CoopCommon"), TEXT("MainTitleLan"), MENU_PreGameFile)),
			    FString(Localize(TEXT("CREATEMATCH"), TEXT("CreateFailedMsg"), MENU_PreGameMenusFile)), MB_OneButton, 0, nullptr);
		return true;
	}
	return Options.OnClick(Control) || CMenuPage::OnActivate(Control);
}

// --- Room list -----------------------------------------------------------------

bool CRoomListLanPage::Init(tarsk::PackageVortan* InPackage)
{
	// A second call succeeds without setting up the child pages or the state report again. The
	// flag is raised only at the end, so a failed base Init can be tried again.
	if (bInitialised) return true;
	if (!CMenuPage::Init(InPackage)) return false;
	LobbyPage.Init(InPackage);
	CreatePage.Init(InPackage);
	if (Manager) Manager->SetStateReport(Page, [this](INT State) { return State == DEMOSTATE_RoomListed && ShowsJoinableRoom(); });
	bInitialised = true;
	return true;
}

bool CRoomListLanPage::ReleasePage()
{
	if (Manager) Manager->SetStateReport(Page, nullptr);
	// Stops listening for session events and empties the rooms before the child pages are
	// released.
	Rooms.Close();
	LobbyPage.ReleasePage();
	CreatePage.ReleasePage();
	return CMenuPage::ReleasePage();
}

bool CRoomListLanPage::FindControls()
{
	Page = FindPage("P_MenuRoomListLan");
	List = FindList(Page, "Lst_Server");
	return Page && List;
}

void CRoomListLanPage::OnInitDone()
{
	SetCaption(Page, "L_Title", TEXT("MatchList"), TEXT("MatchListTitle"), MENU_PreGameFile);
	SetCaption(Page, "B_Join", TEXT("MatchOperation"), TEXT("JoinShortCaption"), MENU_PreGameFile);
	SetCaption(Page, "B_Refresh", TEXT("MatchList"), TEXT("RefreshCaption"), MENU_PreGameFile);
	SetCaption(Page, "B_Create", TEXT("MatchOperation"), TEXT("CreateShortCaption"), MENU_PreGameFile);
}

bool CRoomListLanPage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page) return false;
	FLanSessionService& Session = appLanSession();
	// A chosen session skips the list. The lobby resets the choice when it opens, so the next
	// opening of this page does not take this branch for the same session.
	if (Session.HasChosenSession())
	{
		if (Session.GetChosenSessionCode() == CHOSEN_HostReturns) Session.SetSessionRole(1);
		LobbyPage.Show(true);
		return false;
	}
	if (bOpenCreatePage)
	{
		// Lowered before the page is shown, so the request counts once and a later opening reaches
		// the list.
		bOpenCreatePage = false;
		CreatePage.Show(true);
		return false;
	}
	Rooms.Open();
	ShowRooms();
	return false;
}

bool CRoomListLanPage::OnPageClosed(tarsk::Page* Closed)
{
	if (Page && Closed == Page) Rooms.Close();
	return false;
}

void CRoomListLanPage::ShowRooms()
{
	if (!List) return;
	// The status line is set on each call, ahead of the generation test, because a search can
	// begin or end without the rooms changing.
	SetElementText(FindChild(Page, "L_Status"),
	    Rooms.IsSearching() ? std::u16string(Localize(TEXT("MATCHLIST"), TEXT("MatchesSearch"), MENU_PreGameMenusFile)) : std::u16string());
	// Rows are rebuilt only when the rooms changed. Otherwise the per-frame call would clear the
	// list, and the player's selection with it.
	if (Rooms.GetGeneration() == ShownGeneration) return;
	ShownGeneration = Rooms.GetGeneration();
	List->Clear();
	for (size_t i = 0; i < Rooms.GetRooms().size(); ++i)
	{
		const GameNet::FNetSessionInfo& Record = Rooms.GetRooms()[i].Record;
		std::u16string Text;
		for (size_t c = 0; c < 19 && Record.Name[c]; ++c) Text += Record.Name[c];
		Text += u"  " + appMenuMapText(Record.Mission);
		// The row carries the index into the rooms, which OnActivate passes back to Join. Rows and
		// rooms must therefore come from the same generation.
		const int16_t Row = List->AddItemText(MenuUpperCase(Text), static_cast<int32_t>(i));
		if (Rooms.GetRooms()[i].bDisabled) List->SetRowDisabled(Row, true);
	}
}

bool CRoomListLanPage::ShowsJoinableRoom() const
{
	// Rooms that are not yet drawn do not count: the answer is true only once the list on screen
	// matches the current rooms and one of them can be joined.
	if (!List || ShownGeneration != Rooms.GetGeneration()) return false;
	for (const CLanRoomList::FRoom& Room : Rooms.GetRooms())
		if (!Room.bDisabled) return true;
	return false;
}

bool CRoomListLanPage::OnPageUpdate(tarsk::Page* Updated, float Seconds)
{
	if (!Page || Updated != Page) return false;
	Rooms.Update(Seconds);
	SetControlEnabled(Page, "B_Refresh", Rooms.IsRefreshEnabled());
	// The notice is taken after Update and before the redraw, so a join that ended since the last
	// frame is told once.
	Tell(Rooms.TakeNotice());
	ShowRooms();
	return false;
}

void CRoomListLanPage::Tell(CLanRoomList::ENotice Notice)
{
	switch (Notice)
	{
	case CLanRoomList::NOTICE_Joining:
		if (Manager) Manager->ShowProgress(true, FString(Localize(TEXT("COMMON"), TEXT("JoiningMsg"), MENU_PreGameMenusFile)));
		break;
	case CLanRoomList::NOTICE_JoinRefused:
		if (Manager) Manager->ShowMessageBox(MSGBOX_JoinRefused, FString(), FString(Localize(TEXT("COMMON"), TEXT("JoinFailedMsg"), MENU_PreGameMenusFile)));
		break;
	// Unlike a refused join, this one had begun, so the progress display is closed before the box
	// appears. The box calls back here, and accepting it searches again.
	case CLanRoomList::NOTICE_JoinFailed:
		if (Manager) Manager->ShowProgress(false, FString());
		if (Manager)
			Manager->ShowMessageBox(MSGBOX_JoinFailed, FString(), FString(Localize(TEXT("MatchOperation"), TEXT("JoinFailedMsg"), MENU_PreGameFile)),
			    MB_OneButton, 1, this);
		break;
	case CLanRoomList::NOTICE_Joined:
		if (Manager) Manager->ShowProgress(false, FString());
		LobbyPage.Show(true);
		break;
	default:
		break;
	}
}

bool CRoomListLanPage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!Control) return false;
	if (Control->nameId == GJoinId || Control->nameId == GServerListId)
	{
		// Activating a row and pressing the join button take the same path. A value outside the
		// rooms, or a disabled room, yields NOTICE_None and tells nothing. Join clears the rooms
		// when it goes ahead, so the redraw empties the list at once instead of on the next
		// update.
		Tell(Rooms.Join(SelectedRowValue(List)));
		ShowRooms();
		return true;
	}
	if (Control->nameId == GRefreshId)
	{
		Rooms.PressRefresh();
		return true;
	}
	if (Control->nameId == GCreateId)
	{
		CreatePage.Show(true);
		return true;
	}
	return CMenuPage::OnActivate(Control);
}

void CRoomListLanPage::OnMessageBoxAccept(INT Id)
{
	// StartSearch returns at once if a search is already running, as it may be after a failed join
	// started one.
	if (Id == MSGBOX_JoinFailed) Rooms.StartSearch();
}
