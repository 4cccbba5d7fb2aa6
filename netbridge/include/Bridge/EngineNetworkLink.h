// The engine as the bridge sees it, read through the running game engine:
// what the menus hand to the bridge's start-up.
#pragma once

namespace GameNet {
class NetBridgeHost;
}

GameNet::NetBridgeHost& appEngineNetBridgeHost();
