// Takes the well-known port over once this station is the one of its
// machine that should hold it (a station of the machine left): tries ten
// times, half a second apart.
#pragma once

#include "replication/Core/Job.h"

namespace Replication {

class ProtocolLink;

class JobListenOnWellKnown : public Job {
public:
    static constexpr uint32 Tries = 10;
    static constexpr uint32 RetryMs = 500;

    explicit JobListenOnWellKnown(ProtocolLink* link);
    ~JobListenOnWellKnown() override;
    void Execute() override;
    uint32 GetTriesLeft() const { return m_tries; }

private:
    ProtocolLink* m_link;
    uint32 m_tries;
};

}  // namespace Replication
