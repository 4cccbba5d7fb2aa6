#pragma once
// The criteria of an online match search ("P_OnlineQuickMatchFilter"): the
// session option rows with "any" for each value, saved as the account's
// search filters and loaded again each time the page opens. In play-now mode
// its search hands over to the lobby's automatic join; in lobby mode it only
// tells the lobby that the filter changed.
#include "menus/OnlinePage.h"
#include "menus/SessionOptionList.h"

#include "netbridge/Bridge/SessionInfo.h"

// The search the filter page asked for in play-now mode, until the lobby takes it.
bool appIsQuickMatchRequested();
void appSetQuickMatchRequested(bool Requested);

// Whether a room's record passes the saved filters (voice, difficulty, mission, mode, name).
bool appRoomPassesSearchFilters(const GameNet::FNetSessionInfo& Room);

class CQuickMatchFilterPage : public COnlinePage
{
public:
	explicit CQuickMatchFilterPage(CMenusManager* InManager) : COnlinePage(InManager), Options(InManager) { Options.bFilterMode = true; }

	bool FindControls() override;
	void OnInitDone() override;
	bool Show(bool bShow) override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnPageOpened(tarsk::Page* Opened) override;

	// "B_Search": the values saved as the search filters, then the page closes.
	void Search();

	CSessionOptionList Options;
	bool bPlayNow = true;
	bool bFilterChanged = false;

private:
	bool bShown = false;
};
