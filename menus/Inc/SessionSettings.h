#pragma once
// The pages that set a session's options: the local-network creation, where
// the host makes the session, and the manage-game page, where the host
// changes the running session's options.
#include "menus/LanSession.h"
#include "menus/SessionOptionList.h"

// The host's session from the list's values: the role, this station's
// player published not ready, the session made and started for the engine.
// False when the bridge refused it; the list's applied flag is cleared in both cases.
bool appCreateLanSession(FLanSessionService& Session, CSessionOptionList& Options, GameNet::FNetSessionInfo& Record);

// The running session's options from the list, for the other station to see;
// only the host's network session changes.
bool appApplySessionChanges(FLanSessionService& Session, CSessionOptionList& Options);

#include "menus/MenuPage.h"

// The manage-game page ("P_ManageGame" of "online_PC"): the host changes the
// running session's options from the lobby; the rows show the session's
// current values each time the page opens.
class CManageGamePage : public CMenuPage
{
public:
	explicit CManageGamePage(CMenusManager* InManager) : CMenuPage(InManager), Options(InManager) {}
	bool FindControls() override;
	void OnInitDone() override;
	bool Show(bool bShow) override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;

	CSessionOptionList Options;
	// Set by the page that opens it: an online session also has its password row.
	bool bOnline = false;

private:
	bool bShown = false;
};
