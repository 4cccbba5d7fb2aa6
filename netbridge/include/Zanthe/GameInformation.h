// The loadouts of a two-player game, one list for the host and one for the
// client. The class is registered so its ID is taken on every station;
// nothing of the game makes one.
#pragma once

#include "replication/Replica/ReplicatedObject.h"

#include <vector>

namespace GameNet {

using Replication::int32;
using Replication::uint32;

class GameInformation : public Replication::ReplicatedObject {
public:
    static constexpr Replication::uint8 RepDataID = 1;
    // A peer's list claiming more entries is refused.
    static constexpr uint32 MaxLoadOutEntries = 256;

    explicit GameInformation(Replication::ROHandle handle) : ReplicatedObject(handle) {}
    static uint32 GetClassID();
    bool DuplicateOnEveryStation() const override { return true; }

    std::vector<int32> m_iLoadOutHost;
    std::vector<int32> m_iLoadOutClient;
};

}  // namespace GameNet
