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
