// Which console commands a partner's game event may run on this station:
// only those whose first word the engine has allowed (simulation commands
// with no reach beyond the game), one command per event, printable text
// only. Without an allowed word nothing runs.
#pragma once

#include "netbridge/Zanthe/GameRecords.h"

#include <string>
#include <vector>

namespace GameNet {

class SyncCommandFilter {
public:
    void Allow(const char* word);
    void Clear() { m_allowed.clear(); }
    // The event's 24 bytes of text up to the first NUL.
    bool Accepts(const EventInfo& event) const;

private:
    std::vector<std::string> m_allowed;
};

}  // namespace GameNet
