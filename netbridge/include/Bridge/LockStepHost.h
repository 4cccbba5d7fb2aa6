// What lock-step play needs of the engine and of the process it runs in:
// the local player's slot, the clocks, a pass of the layer's scheduler
// while it waits, the application of each game event, and word that the
// session is lost.
#pragma once

#include "netbridge/Zanthe/GameRecords.h"
#include "replication/Core/Time.h"

namespace GameNet {

class LockStepHost {
public:
    virtual ~LockStepHost() = default;
    // 1 on the host, 2 on the client.
    virtual uint8 GetLocalPlayerSlot() const = 0;
    // The local clock the simulation paces itself by.
    virtual Replication::Time GetLocalTime() = 0;
    // Seconds of the CPU counter, for the limit of a wait for a peer.
    virtual double GetSeconds() = 0;
    // One pass of the layer's work while the wait polls (the layer runs
    // without threads of its own here).
    virtual void Pump() = 0;
    // An event every station applies in the same step, in the same order.
    virtual void ApplySyncEvent(const EventInfo& event) = 0;
    // The partner is gone or disagrees: the user is told, the network reset.
    virtual void OnSessionLost() = 0;
    virtual void ShowError(const char* text) = 0;
};

}  // namespace GameNet
