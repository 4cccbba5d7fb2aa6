/*
 * Lets the player set up an online match, hosts it and waits until the lobby room exists.
 * RequestCreate fills Record from the options and starts a countdown; OnPageUpdate runs it down,
 * calls CreateSession and then watches for the room before it hands over to FollowUpPage.
 * CreateSession hosts the session first and then announces it as a room, undoing the first step if
 * the second is refused.
 */
#include "menus/OnlineCreatePage.h"

#include "menus/LanSession.h"
#include "menus/MenusManager.h"
#include "menus/PageUtilities.h"
#include "menus/PreGameMenusManager.h"

#include "online/COnlineRecords.h"
#include "online/OnlineClient.h"

#include "ui/Element.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "core/System/Localization.h"

#include <cstring>

namespace
{
	const uint32_t GLoadGameId = tarsk::NameCrc("B_LoadGame");
}

bool COnlineCreatePage::FindControls()
{
	Page = FindPage("P_OnlineCreate");
	return Page && Options.Attach(Page);
}

void COnlineCreatePage::OnInitDone()
{
	SetCaption(Page, "L_Title", TEXT("CoopCommon"), TEXT("CreateCaption"), MENU_PreGameFile);
	SetCaption(Page, "B_LoadGame", TEXT("CoopCommon"), TEXT("CreateCaption"), MENU_PreGameFile);
}

bool COnlineCreatePage::Show(bool bShow)
{
	// The options are told only about a change, so repeated calls with the same value do not show
	// or hide them twice.
	if (bShow != bShown)
	{
		bShown = bShow;
		Options.Show(bShow, true, true, false);
	}
	const bool bResult = CMenuPage::Show(bShow);
	if (bShow)
	{
		// The server name defaults to the player's online name.
		GameNet::FNetSessionInfo Fresh;
		// Sized from the record's own field, so the copy below moves exactly that field; if no
		// name is delivered, the zeroed buffer leaves it empty.
		char16_t Name[sizeof(Fresh.Name) / sizeof(Fresh.Name[0])] = {};
		OnlineClient_GetUserName(Name, sizeof(Name) / sizeof(Name[0]));
		std::memcpy(Fresh.Name, Name, sizeof(Fresh.Name));
		Options.ReadFromSessionInfo(Fresh);
	}
	return bResult;
}

bool COnlineCreatePage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page) return false;
	if (COnlinePage::OnPageOpened(Opened)) return true;
	auto* Front = dynamic_cast<CPreGameMenusManagerPC*>(Manager);
	// A host request made to the front end starts the creation as if the button had been pressed.
	if (Front && Front->IsHostRequested())
	{
		RequestCreate();
		appClearMenuSessionSwitches();
	}
	return false;
}

void COnlineCreatePage::RequestCreate()
{
	FLanSessionService& Session = appLanSession();
	Session.SetSessionRole(1);
	Session.PublishLocalPlayer(false, false);
	if (Manager) Manager->ShowProgress(true, FString(Localize(TEXT("MatchOperation"), TEXT("CreatingMsg"), MENU_PreGameFile)));
	// Nothing is hosted yet: the progress box goes up first and the work follows in a later page
	// update.
	CreateWait = CreateWaitFrames;
	Record.Reset();
	Options.WriteToSessionInfo(Record);
	// Zero lets OnPageUpdate pick up the new room, which it does only while no room is noted.
	CurrentRoomId = 0;
}

// Works on a copy, so the caller's record keeps its password.
GameNet::FNetSessionInfo COnlineCreatePage::PublishedRecord(const GameNet::FNetSessionInfo& Record)
{
	GameNet::FNetSessionInfo Published = Record;
	std::memset(Published.Password, 0, sizeof(Published.Password));
	return Published;
}

void COnlineCreatePage::CreateSession()
{
	FLanSessionService& Session = appLanSession();
	Record.Online = 1;
	if (!Session.IsNetworkInitialized()) Session.InitNetwork(1);
	if (Session.HostSession(Record) && Session.StartMultiplayerSession())
	{
		// Read back after hosting so that the record carries the session's own data; Online is set
		// again because the read may overwrite it.
		Session.GetSessionInfo(Record);
		Record.Online = 1;
		// The lobby server keeps the password to check joins; the record every station sees carries none.
		std::u16string Password;
		// The field may be full without a closing zero, so the copy stops at its length as well.
		for (size_t i = 0; i < sizeof(Record.Password) / sizeof(Record.Password[0]) && Record.Password[i]; ++i) Password += Record.Password[i];
		std::u16string Name;
		for (size_t i = 0; i < sizeof(Record.Name) / sizeof(Record.Name[0]) && Record.Name[i]; ++i) Name += Record.Name[i];
		const GameNet::FNetSessionInfo Published = PublishedRecord(Record);
		if (!OnlineClient_CreateRoom(Name.c_str(), Password.c_str(), &Published, sizeof(Published)))
		{
			// The session is already running at this point and would otherwise stay open without a
			// room.
			Session.EndSession();
			if (Manager) Manager->ShowProgress(false, FString());
			ShowOnlineBox(MSGBOX_OnlineCreateFailed, FString(Localize(TEXT("CREATEMATCH"), TEXT("CreateFailedMsg"), MENU_PreGameMenusFile)), 0, this);
		}
		for (char16_t& C : Password) C = 0;
	}
	else
		ShowOnlineBox(MSGBOX_OnlineCreateFailed, FString(Localize(TEXT("CREATEMATCH"), TEXT("CreateFailedMsg"), MENU_PreGameMenusFile)), 0, this);
	// Cleared after success and failure alike, which sends the following updates to the room check
	// instead of creating again.
	Options.bApplied = false;
}

bool COnlineCreatePage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!Control) return false;
	if (Control->nameId == GLoadGameId)
	{
		RequestCreate();
		if (Manager) Manager->bInputConsumed = true;
		return true;
	}
	return Options.OnClick(Control) || CMenuPage::OnActivate(Control);
}

bool COnlineCreatePage::OnPageUpdate(tarsk::Page* Updated, float Seconds)
{
	if (!Page || Updated != Page) return false;
	if (COnlinePage::OnPageUpdate(Updated, Seconds)) return true;
	FString Error;
	if (TakeOnlineError(Error))
	{
		// An online error ends a session that is already hosted before the refusal is shown.
		FLanSessionService& Session = appLanSession();
		if (Session.IsInSession()) Session.EndSession();
		ShowOnlineBox(MSGBOX_RoomRefused, Error, 0, this);
		return false;
	}
	if (!Options.bApplied)
	{
		uint32_t Room = 0;
		char Name[KVROOM_NAME_SIZE] = {};
		// The hand-over needs a room number and no operation still pending; noting the room makes
		// it happen once.
		if (!CurrentRoomId && OnlineClient_GetCurrentRoom(&Room, nullptr, nullptr, Name, nullptr, 0) && Room &&
		    !OnlineClient_IsRoomOperationPending())
		{
			CurrentRoomId = Room;
			if (Manager) Manager->ShowProgress(false, FString());
			Show(false);
			if (FollowUpPage) FollowUpPage->Show(true);
		}
		return false;
	}
	// A wait of 3 lets three updates pass, and the fourth creates the session.
	if (CreateWait > 0)
	{
		--CreateWait;
		return false;
	}
	CreateSession();
	return false;
}

void COnlineCreatePage::OnMessageBoxAccept(INT Id)
{
	// The progress box may still be open behind either error and is closed once the player
	// confirms.
	if ((Id == MSGBOX_OnlineCreateFailed || Id == MSGBOX_RoomRefused) && Manager) Manager->ShowProgress(false, FString());
	COnlinePage::OnMessageBoxAccept(Id);
}
