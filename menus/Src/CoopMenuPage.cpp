#include "menus/CoopMenuPage.h"

#include "menus/MenusManager.h"
#include "menus/PageUtilities.h"
#include "menus/PreGameMenusManager.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "online/OnlineClient.h"

#include "core/System/Localization.h"

namespace
{
	const uint32_t GMenuListId = tarsk::NameCrc("Lst_menu");
}

bool CMenuCoopPage::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	if (!CMenuPage::Init(InPackage)) return false;
	RoomListPage.Init(InPackage);
	bInitialised = true;
	return true;
}

bool CMenuCoopPage::ReleasePage()
{
	RoomListPage.ReleasePage();
	return CMenuPage::ReleasePage();
}

bool CMenuCoopPage::FindControls()
{
	Page = FindPage("P_MenuCoop");
	List = FindList(Page, "Lst_menu");
	return Page && List;
}

void CMenuCoopPage::OnInitDone()
{
	SetCaption(Page, "L_Title", TEXT("CoopCommon"), TEXT("MainTitleLan"), MENU_PreGameFile);
	AddLocalizedRow(List, TEXT("CoopCommon"), TEXT("JoinCaption"), MENU_PreGameFile, ROW_Join);
	AddLocalizedRow(List, TEXT("CoopCommon"), TEXT("CreateCaption"), MENU_PreGameFile, ROW_Create);
}

bool CMenuCoopPage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page) return false;
	// Players back from a mission go on through the room list to their lobby.
	if (appLanSession().HasChosenSession()) RoomListPage.Show(true);
	return false;
}

bool CMenuCoopPage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!Control || Control->nameId != GMenuListId) return CMenuPage::OnActivate(Control);
	const int32_t Row = SelectedRowValue(List);
	if (Row == ROW_Join || Row == ROW_Create)
	{
		RoomListPage.bOpenCreatePage = Row == ROW_Create;
		RoomListPage.Show(true);
	}
	return true;
}

bool COfflineOnlinePage::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	if (!CMenuPage::Init(InPackage)) return false;
	LanPage.Init(InPackage);
	LoginPage.Init(InPackage);
	bInitialised = true;
	return true;
}

bool COfflineOnlinePage::ReleasePage()
{
	bSentOn = false;
	LanPage.ReleasePage();
	LoginPage.ReleasePage();
	return CMenuPage::ReleasePage();
}

bool COfflineOnlinePage::FindControls()
{
	Page = FindPage("P_OfflineOnline");
	List = FindList(Page, "Lst_menu");
	return Page && List;
}

void COfflineOnlinePage::OnInitDone()
{
	SetCaption(Page, "L_Title", TEXT("MainMenuCoop"), TEXT("MainMenuCoopTitle"), MENU_PreGameFile);
	SetElementText(FindChild(Page, "L_ProfileName"), std::u16string(Localize(TEXT("Misc"), TEXT("CurrentProfile"), MENU_PreGameFile)) + u":");
	// The settings and the profiles (the solo menu's) have no pages here yet: their rows stay out.
	AddLocalizedRow(List, TEXT("MainMenuCoop"), TEXT("LanCaption"), MENU_PreGameFile, ROW_Lan);
	AddLocalizedRow(List, TEXT("MainMenuCoop"), TEXT("OnlineCaption"), MENU_PreGameFile, ROW_Online);
}

bool COfflineOnlinePage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page || !Manager) return false;
	SetElementText(FindChild(Page, "L_ProfileValue"), MenuUpperCase(std::u16string(*Manager->ProfileName)));
	FLanSessionService& Session = appLanSession();
	if (Session.HasChosenSession() && bSentOn)
	{
		// Back here before a lobby took the chosen session: the player left the
		// pages it led to, and would be sent to them again and again.
		Session.ResetChosenSession();
		appClearMenuSessionSwitches();
	}
	bSentOn = Session.HasChosenSession();
	if (bSentOn)
	{
		// The session the players came back from says which network its lobby is on;
		// hosting or joining asked for on the command line goes through the online service.
		GameNet::FNetSessionInfo Record;
		auto* Front = dynamic_cast<CPreGameMenusManagerPC*>(Manager);
		const bool Requested = Front && (Front->IsHostRequested() || Front->GetConnectAddress(nullptr));
		bOnlineNetwork = Requested || (Session.GetSessionInfo(Record) && Record.Online);
		if (!bOnlineNetwork)
		{
			LanPage.Show(true);
			return false;
		}
		Session.SetOnlineMode(1);
		if (!Session.IsNetworkInitialized()) Session.InitNetwork(1);
		LoginPage.Show(true);
		return false;
	}
	// Coming back to this menu ends an online session.
	if (OnlineClient_IsLoggedIn()) OnlineClient_Logout();
	return false;
}

bool COfflineOnlinePage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!Control || Control->nameId != GMenuListId) return CMenuPage::OnActivate(Control);
	switch (SelectedRowValue(List))
	{
	case ROW_Lan:
		// A join refuses a record of the other kind of network: the network the online pages started goes.
		if (bOnlineNetwork) appLanSession().InitNetwork(0);
		bOnlineNetwork = false;
		LanPage.Show(true);
		break;
	case ROW_Online:
		appLanSession().InitNetwork(1);
		bOnlineNetwork = true;
		LoginPage.Show(true);
		break;
	default:
		break;
	}
	return true;
}
