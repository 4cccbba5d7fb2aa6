/*
 * Shows the online main menu, a list whose rows open the filter, lobby and friends pages. A
 * session already chosen or a pending quick match skips the menu and goes straight to the lobby.
 * bStay carries the reason for leaving from one handler to the next: OnPageClosed leaves the lobby
 * server only while it is set.
 */
#include "menus/OnlineMenuPage.h"

#include "menus/LanSession.h"
#include "menus/MenusManager.h"
#include "menus/PageUtilities.h"
#include "menus/PreGameMenusManager.h"

#include "online/OnlineClient.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"

namespace
{
	const uint32_t GMenuListId = tarsk::NameCrc("Lst_menu");
}

bool COnlineMenuPage::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	if (!CMenuPage::Init(InPackage)) return false;
	// bInitialised is set only once all three child pages are ready, so after a failure
	// ReleasePage returns without doing anything.
	if (!LobbyPage.Init(InPackage) || !FriendsPage.Init(InPackage) || !FilterPage.Init(InPackage)) return false;
	bInitialised = true;
	return true;
}

bool COnlineMenuPage::ReleasePage()
{
	if (!bInitialised) return true;
	CMenuPage::ReleasePage();
	List = nullptr;
	LobbyPage.ReleasePage();
	FriendsPage.ReleasePage();
	FilterPage.ReleasePage();
	bInitialised = false;
	return true;
}

bool COnlineMenuPage::FindControls()
{
	Page = FindPage("P_MenuOnline");
	List = FindList(Page, "Lst_menu");
	return Page && List;
}

void COnlineMenuPage::OnInitDone()
{
	SetCaption(Page, "L_Title", TEXT("CoopCommon"), TEXT("MainTitleOnline"), MENU_PreGameFile);
	AddLocalizedRow(List, TEXT("CoopCommon"), TEXT("PlayNowCaption"), MENU_PreGameFile, ROW_PlayNow);
	AddLocalizedRow(List, TEXT("CoopCommon"), TEXT("CreateCaption"), MENU_PreGameFile, ROW_Create);
	AddLocalizedRow(List, TEXT("CoopCommon"), TEXT("LobbyCaption"), MENU_PreGameFile, ROW_Lobby);
	AddLocalizedRow(List, TEXT("CoopCommon"), TEXT("FriendsCaption"), MENU_PreGameFile, ROW_Friends);
}

bool COnlineMenuPage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!Control || Control->nameId != GMenuListId) return CMenuPage::OnActivate(Control);
	// Cleared before another page is shown, since that can close this one and the lobby connection
	// has to survive the change.
	bStay = false;
	switch (SelectedRowValue(List))
	{
	case ROW_PlayNow:
		FilterPage.bFilterChanged = false;
		FilterPage.bPlayNow = true;
		FilterPage.Show(true);
		break;
	case ROW_Create:
		// The lobby page acts on this flag when it opens with bEntered set, and then clears it.
		LobbyPage.bCreateOnEntry = true;
		LobbyPage.Show(true);
		break;
	case ROW_Lobby:
		LobbyPage.Show(true);
		break;
	case ROW_Friends:
		FriendsPage.Show(true);
		break;
	default:
		break;
	}
	if (Manager) Manager->bInputConsumed = true;
	return true;
}

bool COnlineMenuPage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page) return false;
	if (COnlinePage::OnPageOpened(Opened)) return true;
	auto* Front = dynamic_cast<CPreGameMenusManagerPC*>(Manager);
	// A host request has the same effect as choosing the create row, but the lobby opens by itself
	// only if the test below holds as well.
	if (Front && Front->IsHostRequested()) LobbyPage.bCreateOnEntry = true;
	if (appLanSession().HasChosenSession() || appIsQuickMatchRequested())
	{
		bStay = false;
		LobbyPage.Show(true);
		return false;
	}
	// The player stays on the menu, so closing it from here on means leaving online play unless
	// OnActivate clears the flag first.
	bStay = true;
	return false;
}

bool COnlineMenuPage::OnPageClosed(tarsk::Page* Closed)
{
	if (Page && Closed == Page && bStay) OnlineClient_LeaveLobby();
	return false;
}
