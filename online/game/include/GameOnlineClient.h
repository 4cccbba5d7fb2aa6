// The game's online client as the engine's frame and exit see it: made at
// start-up without touching the network (the player's login request is the
// first thing that does), ticked by the engine's frame, logged out and
// stopped, with its worker threads joined, when the engine exits.
#pragma once

// The game's version text the client reports to the service.
inline constexpr char GH_ONLINE_VERSION_TEXT[] = "1.05.157";

// False (and the online menus stay without a client) when it cannot start.
bool appStartGameOnlineClient();
// Safe to call again and without a start.
void appStopGameOnlineClient();
