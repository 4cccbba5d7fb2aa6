/*
 * Hosts a LAN session from the option list and lets the host change a running one from a menu
 * page. Opening the page fills the list from the live session record, and accepting writes the
 * list back through appApplySessionChanges. Both session functions clear bApplied once the list
 * has been written to a record.
 */
#include "menus/SessionSettings.h"

#include "menus/PageUtilities.h"

#include "ui/Element.h"
#include "ui/Names.h"
#include "ui/Page.h"

bool appCreateLanSession(FLanSessionService& Session, CSessionOptionList& Options, GameNet::FNetSessionInfo& Record)
{
	if (!Session.IsNetworkInitialized()) Session.InitNetwork(0);
	Options.WriteToSessionInfo(Record);
	// Set after the options are written, so this record is hosted as a LAN session whatever they
	// put there.
	Record.Online = 0;
	Session.SetSessionRole(1);
	Session.PublishLocalPlayer(false, false);
	const bool bMade = Session.HostSession(Record) && Session.StartMultiplayerSession();
	// Cleared even when hosting fails; the return value alone tells the caller the outcome.
	Options.bApplied = false;
	return bMade;
}

bool appApplySessionChanges(FLanSessionService& Session, CSessionOptionList& Options)
{
	if (!Session.IsNetworkInitialized() || !Session.IsSessionMaster()) return false;
	GameNet::FNetSessionInfo Record;
	// Starting from the current record keeps the values of fields the options do not write.
	if (!Session.GetSessionInfo(Record)) return false;
	Options.WriteToSessionInfo(Record);
	Options.bApplied = false;
	return Session.UpdateSessionDescription(Record);
}

bool CManageGamePage::FindControls()
{
	Page = FindPage("P_ManageGame");
	return Page && Options.Attach(Page);
}

void CManageGamePage::OnInitDone()
{
	SetCaption(Page, "L_Title", TEXT("ManageGame"), TEXT("ManageTitle"), MENU_PreGameFile);
	SetCaption(Page, "B_Accept", TEXT("CoopCommon"), TEXT("AcceptCaption"), MENU_PreGameFile);
}

bool CManageGamePage::Show(bool bShow)
{
	// The option list is shown or hidden only on a real change, while the base page gets every
	// call.
	if (bShow != bShown)
	{
		bShown = bShow;
		Options.Show(bShow, bOnline, false, false);
	}
	return CMenuPage::Show(bShow);
}

bool CManageGamePage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page) return false;
	GameNet::FNetSessionInfo Record;
	if (appLanSession().GetSessionInfo(Record)) Options.ReadFromSessionInfo(Record);
	return false;
}

bool CManageGamePage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!Control) return false;
	if (Control->nameId == tarsk::NameCrc("B_Accept"))
	{
		// A client, or a station without its network, changes nothing and the page stays.
		if (appApplySessionChanges(appLanSession(), Options)) Show(false);
		return true;
	}
	return Options.OnClick(Control) || CMenuPage::OnActivate(Control);
}
