// The instance's policy for packing object messages into bundles: until the
// bundling of messages exists, the object that the facade starts and stops.
#pragma once

#include "replication/Core/MemoryManager.h"

namespace Replication {

class BundlingPolicy : public RootObject {
public:
    static BundlingPolicy* Create();
    static BundlingPolicy* GetCurrent();
    static void DestroyCurrent();
    void Stop() { m_stopped = true; }
    bool IsStopped() const { return m_stopped; }

private:
    bool m_stopped = false;
};

}  // namespace Replication
