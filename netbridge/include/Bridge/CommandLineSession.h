// A co-operative game asked for on the command line, before the first map
// loads: the host starts the network and its session and waits for its
// partner, the joiner joins the host; both then set the lock-step simulation
// up for two players, so that the first map starts it.
#pragma once

#include "core/Base/CoreTypes.h"

class UGameEngine;

namespace GameNet {
struct FNetSessionInfo;
}

// With no address this station hosts; port 0 means the well-known port.
// False, with the reason in the log, when no session came up: the game then
// starts alone.
bool appStartCommandLineSession(UGameEngine& Engine, const TCHAR* Address, INT Port);

// Hosts the session on the network already started, or, when another program
// of the machine holds the well-known port, on a network started again on a
// port the system picks (the log names it); false when neither came up.
bool appHostSessionOnAnyPort(const GameNet::FNetSessionInfo& Record, INT Online);

// What a lossy link (the bridge's "LinkLoss" setting) lost so far, to the log.
void appLogLinkLoss();
