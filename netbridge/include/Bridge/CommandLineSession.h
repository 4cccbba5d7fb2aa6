// A co-operative game asked for on the command line, before the first map
// loads: the host starts the network and its session and waits for its
// partner, the joiner joins the host; both then set the lock-step simulation
// up for two players, so that the first map starts it.
#pragma once

#include "core/Base/CoreTypes.h"

class UGameEngine;

// With no address this station hosts; port 0 means the well-known port.
// False, with the reason in the log, when no session came up: the game then
// starts alone.
bool appStartCommandLineSession(UGameEngine& Engine, const TCHAR* Address, INT Port);

// What a lossy link (the bridge's "LinkLoss" setting) lost so far, to the log.
void appLogLinkLoss();
