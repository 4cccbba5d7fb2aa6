/*
 * Drives the lobby screen of a local-network session. A page update advances the CLanLobby, shows
 * the notice it returns as a message box, runs the chat and redraws the player rows and the
 * session record. The lobby decides readiness and launching, and calls back into the menus manager
 * to run the launch command. Leaving takes two steps: a quit box is raised first, and the session
 * ends when that box is accepted.
 */
#include "menus/LanLobbyPage.h"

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
	const uint32_t GReadyLaunchId = tarsk::NameCrc("B_ReadyLaunch");
	const uint32_t GManageId = tarsk::NameCrc("B_Manage");
}

// Section, Key and File choose the message alone; the title is the same for all callers. The
// result is false when there is no manager, so nothing was shown.
bool appShowCoopBox(CMenusManager* Manager, INT Id, const TCHAR* Section, const TCHAR* Key, const TCHAR* File, DWORD Flags, DWORD Priority,
    IMessageBoxCallback* Callback)
{
	return Manager && Manager->ShowMessageBox(Id, FString(Localize(TEXT("COMMON"), TEXT("MainTitleCooperative"), MENU_PreGameMenusFile)),
	                      FString(Localize(Section, Key, File)), Flags, Priority, Callback);
}

// The callback reads Manager when the lobby launches, not at construction. A false result makes
// CLanLobby::LaunchGame fail, and the player then gets the launch error notice.
CLobbyLanPage::CLobbyLanPage(CMenusManager* InManager, const char* InPageName)
    : CSessionChatPage(InManager), Lobby(appLanSession(), [this](const FString& Command) { return Manager && Manager->ExecCommand(Command); }),
      ManagePage(InManager), PageName(InPageName)
{
}

bool CLobbyLanPage::Init(tarsk::PackageVortan* InPackage)
{
	if (!CMenuPage::Init(InPackage)) return false;
	ManagePage.Init(InPackage);
	// The report captures this page, so ReleasePage has to take it back. It answers true for one
	// state alone, and then only on the session master once the partner is ready.
	if (Manager) Manager->SetStateReport(Page, [this](INT State) { return State == DEMOSTATE_PartnerReady && Lobby.IsPartnerReady(); });
	return true;
}

bool CLobbyLanPage::ReleasePage()
{
	if (Manager) Manager->SetStateReport(Page, nullptr);
	ManagePage.ReleasePage();
	return CSessionChatPage::ReleasePage();
}

bool CLobbyLanPage::FindControls()
{
	Page = FindPage(PageName);
	Players = FindList(Page, "Lst_Players");
	// The column is added only to a list that has none, so finding the controls again does not add
	// a second one. ShowRecord writes its text into column 0.
	if (Players && Players->columnIds.empty()) Players->AddColumnByName("L_PlayerName");
	return Page && Players && FindChatControls();
}

void CLobbyLanPage::OnInitDone()
{
	SetCaption(Page, "L_Title", TEXT("Match"), TEXT("MatchInfoCaption"), MENU_PreGameFile);
}

bool CLobbyLanPage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page) return false;
	// Open has to come first: it settles whether this station is the host, which the two IsHost
	// calls below read.
	Lobby.Open();
	SetCaption(Page, "B_ReadyLaunch", TEXT("Match"), Lobby.IsHost() ? TEXT("MatchLaunchCaption") : TEXT("MatchReadyCaption"), MENU_PreGameFile);
	SetCaption(Page, "B_Manage", TEXT("CoopCommon"), TEXT("ModifyCaption"), MENU_PreGameFile);
	SetControlEnabled(Page, "B_Manage", Lobby.IsHost());
	ShowRecord();
	return CSessionChatPage::OnPageOpened(Opened);
}

void CLobbyLanPage::ShowRecord()
{
	if (!Page) return;
	if (Players)
	{
		// The rows are rebuilt on each call, so the selection is read before Clear and restored by
		// index. With row 2 selected and only two rows left, 2 < 2 fails and nothing is selected
		// again.
		const int16_t Selected = Players->GetSelected();
		Players->Clear();
		for (const GameNet::FNetPlayerInfo& Player : Lobby.GetPlayers())
		{
			std::u16string Name;
			// Takes at most 19 characters and stops earlier at a null. A ready player's row then
			// gains the star, so "Ann" shows as "Ann *".
			for (size_t i = 0; i < 19 && Player.Name[i]; ++i) Name += Player.Name[i];
			if (Player.Ready) Name += u" *";
			const int16_t Row = Players->AddItemText(Name, Player.Host);
			Players->SetItemText(Row, 0, Name.c_str());
		}
		if (Selected >= 0 && Selected < Players->GetRowCount()) Players->Select(Selected, false, false);
	}
	const GameNet::FNetSessionInfo& Record = Lobby.GetRecord();
	std::u16string Name;
	for (size_t i = 0; i < 19 && Record.Name[i]; ++i) Name += Record.Name[i];
	SetElementText(FindChild(Page, "L_SessionName_Val"), Name);
	SetElementText(FindChild(Page, "L_SessionMap_Val"), MenuUpperCase(appMenuMapText(Record.Mission)));
	SetElementText(FindChild(Page, "L_SessionDifficulty_Val"), MenuUpperCase(appMenuDifficultyText(Record.Difficulty)));
}

bool CLobbyLanPage::OnPageUpdate(tarsk::Page* Updated, float Seconds)
{
	// The update that finds the session lost still returns its notice to Tell. Later updates stop
	// here, so the disconnect box is raised once and the last rows stay on screen.
	if (!Page || Updated != Page || Lobby.IsSessionLost()) return false;
	Tell(Lobby.Update(Seconds));
	UpdateChat(Seconds);
	ShowRecord();
	return false;
}

void CLobbyLanPage::Tell(CLanLobby::ENotice Notice)
{
	if (!Manager) return;
	switch (Notice)
	{
	case CLanLobby::NOTICE_WaitOtherPlayers:
		appShowCoopBox(Manager, MSGBOX_LobbyWait, TEXT("LOBBY"), TEXT("WaitOtherPlayers"), MENU_PreGameMenusFile, MB_OneButton, 1, this);
		break;
	case CLanLobby::NOTICE_AllPlayersNotReady:
		appShowCoopBox(Manager, MSGBOX_LobbyWait, TEXT("LOBBY"), TEXT("AllPlayersNotReady"), MENU_PreGameFile, MB_OneButton, 1, nullptr);
		break;
	case CLanLobby::NOTICE_LaunchError:
		appShowCoopBox(Manager, MSGBOX_LobbyLaunchError, TEXT("LOBBY"), TEXT("LaunchGameError"), MENU_PreGameMenusFile, MB_OneButton, 1, this);
		break;
	case CLanLobby::NOTICE_SessionLost:
		// Shares its id with the quit warning, so accepting it runs the same leave path in
		// OnMessageBoxAccept. It has one button, as there is no session left to stay in.
		appShowCoopBox(Manager, MSGBOX_LobbyQuit, TEXT("COMMON"), TEXT("SessionDisconnectMsg"), MENU_PreGameMenusFile, MB_OneButton, 2, this);
		break;
	default:
		break;
	}
}

bool CLobbyLanPage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (IsChatControl(Control)) return CSessionChatPage::OnActivate(Control);
	if (Control && Control->nameId == GReadyLaunchId)
	{
		Tell(Lobby.PressReadyLaunch());
		return true;
	}
	if (Control && Control->nameId == GManageId)
	{
		// Asks the service for the current role instead of the one the lobby took at Open. A
		// joiner's press is still reported as handled, but opens nothing.
		if (appLanSession().IsSessionMaster())
		{
			ManagePage.bOnline = false;
			ManagePage.Show(true);
		}
		return true;
	}
	return CSessionChatPage::OnActivate(Control);
}

bool CLobbyLanPage::OnEscape(tarsk::InteractiveElement* Control)
{
	(void)Control;
	if (!Manager) return false;
	// Escape does not leave by itself; it marks the input as consumed and asks first.
	Manager->bInputConsumed = true;
	appShowCoopBox(Manager, MSGBOX_LobbyQuit, TEXT("LOBBY"), TEXT("QuitWarningMsg"), MENU_PreGameMenusFile, MB_TwoButtons, 1, this);
	return true;
}

void CLobbyLanPage::OnMessageBoxAccept(INT Id)
{
	// The wait and launch error boxes also name this page as their callback, but accepting them
	// changes nothing here.
	if (Id != MSGBOX_LobbyQuit) return;
	appLanSession().EndSession();
	ClearChat();
	Show(false);
}
