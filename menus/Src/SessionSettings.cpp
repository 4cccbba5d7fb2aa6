#include "menus/SessionSettings.h"

bool appCreateLanSession(FLanSessionService& Session, CSessionOptionList& Options, GameNet::FNetSessionInfo& Record)
{
	if (!Session.IsNetworkInitialized()) Session.InitNetwork(0);
	Options.WriteToSessionInfo(Record);
	Record.Online = 0;
	Session.SetSessionRole(1);
	Session.PublishLocalPlayer(false, false);
	const bool bMade = Session.HostSession(Record) && Session.StartMultiplayerSession();
	Options.bApplied = false;
	return bMade;
}

bool appApplySessionChanges(FLanSessionService& Session, CSessionOptionList& Options)
{
	if (!Session.IsNetworkInitialized() || !Session.IsSessionMaster()) return false;
	GameNet::FNetSessionInfo Record;
	if (!Session.GetSessionInfo(Record)) return false;
	Options.WriteToSessionInfo(Record);
	Options.bApplied = false;
	return Session.UpdateSessionDescription(Record);
}
