// Every outstanding outgoing call of the local station under a 16-bit call
// ID, so that an answer reaches its call context. It expires calls that
// waited too long, ends the calls to a station that went away, and ends
// them all when the protocol stops.
#pragma once

#include "replication/Replica/ROHandle.h"

#include <map>
#include <vector>

namespace Replication {

class Job;
class ROCallContext;

class CallRegister {
public:
    static constexpr uint32 ExpiryPeriodMs = 100;

    CallRegister();
    // Unregisters every call.
    virtual ~CallRegister();
    CallRegister(const CallRegister&) = delete;
    CallRegister& operator=(const CallRegister&) = delete;

    // Gives the call the next free ID and holds a reference on it.
    virtual uint16 RegisterCall(ROCallContext& call);
    virtual void UnregisterCall(ROCallContext& call);
    // The call with one reference taken for the caller, or null.
    ROCallContext* FindCall(uint16 id);
    uint32 GetCount() const;
    uint16 GetNextCallID() const { return m_next; }
    // Where the IDs continue, as after a long run; an ID in use is skipped
    // when it comes round.
    void SetNextCallID(uint16 id);

    void UnregisterAll();
    void EndAllCalls();
    // A migration call in progress on the object (to that station, unless 0).
    bool IsCallOutstanding(ROHandle object, ROHandle station);
    // Every fetch of the object completes from the outcome.
    void DeliverToCalls(ROHandle object, uint32 outcome);
    // Ends every call in progress whose expiry time has passed.
    void CheckExpiredCalls();
    // Queues a job that ends every call whose target is the station.
    void CancelCallsToStation(ROHandle station);
    void EndCallsToStation(ROHandle station);

    void StartExpiryCheck();
    void StopExpiryCheck();

private:
    friend class JobCancelCallToStation;
    // The first call after the ID (or the first at all), with a reference, or null.
    ROCallContext* Next(bool first, uint16& id);
    template <typename Visit> void Walk(Visit visit);
    void Forget(Job* job);

    std::map<uint16, ROCallContext*> m_table;
    uint16 m_next;
    Job* m_expiry;
    std::vector<Job*> m_pendingJobs;
};

}  // namespace Replication
