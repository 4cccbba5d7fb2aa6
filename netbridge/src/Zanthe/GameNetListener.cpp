/*
 * Holds one process-wide listener pointer, null until set; the listener is not owned.
 */
#include "netbridge/Zanthe/GameNetListener.h"

namespace GameNet {

namespace {
GameNetListener* g_listener = nullptr;
}

void SetGameNetListener(GameNetListener* listener) { g_listener = listener; }
GameNetListener* GetGameNetListener() { return g_listener; }

}  // namespace GameNet
