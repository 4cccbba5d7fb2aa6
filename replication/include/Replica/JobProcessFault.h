// What a station does once another station of the session faulted: its
// calls to it end, and every object it mastered gets a new master. Every
// surviving station names the same new master on its own (the first
// participating station still reachable, in handle order), so they agree
// without asking each other.
#pragma once

#include "replication/Core/Job.h"
#include "replication/Replica/ROHandle.h"

#include <vector>

namespace Replication {

class ObjectStore;
class ProtocolLink;

class JobProcessFault : public Job {
public:
    JobProcessFault(ProtocolLink* link, ROHandle station);
    ~JobProcessFault() override;
    void Execute() override;

    // The new master for the objects of the faulty station, and the other
    // stations that stay, as this station sees them; none when no station is left.
    static ROHandle ChooseNewMaster(const ObjectStore& store, ROHandle faulty, std::vector<uint32>& survivors);

private:
    ProtocolLink* m_link;
    ROHandle m_station;
};

}  // namespace Replication
