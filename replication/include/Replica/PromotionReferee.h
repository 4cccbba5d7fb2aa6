// The session's promotion referee: a well-known object mastered by the
// session master that decides, for each object whose master faulted, which
// surviving station masters it next. Every survivor asks it; the station
// that masters the referee wins an open candidacy at once, any other
// candidate waits a while for a better one.
#pragma once

#include "replication/Replica/ROClass.h"
#include "replication/Replica/ReplicatedObject.h"

#include <map>
#include <utility>

namespace Replication {

class ObjectStore;
class RMCContext;

class PromotionReferee : public ReplicatedObject {
public:
    // A candidate that masters the referee closes the candidacy at once; any
    // other waits this long for a better one.
    static constexpr uint8 RefereeMasterPriority = 100;
    static constexpr uint8 OtherPriority = 0;
    static constexpr uint16 OtherWindowMs = 15000;
    static constexpr uint8 ClosingPriority = 255;
    static constexpr uint32 ExpiryAfterCloseMs = 5000;
    // The wait value of a caller that lost a closed candidacy.
    static constexpr uint32 LostWaitMs = 100;

    struct ElectionEntry {
        uint32 candidate = 0;
        uint8 serial = 0;
        uint8 priority = 0;
        uint64 expiry = 0;
        uint64 candidacyEnd = 0;
        bool open = true;
        bool confirmed = false;
    };
    // (object handle, failed master), the object first.
    using Key = std::pair<uint32, uint32>;

    struct Decision {
        uint32 elected = 0;  // 0 while undecided
        uint8 serial = 0;
        uint32 waitMs = 0;
    };

    explicit PromotionReferee(ROHandle handle) : ReplicatedObject(handle) {}
    static uint32 GetClassID();
    // (referee class, 1).
    static ROHandle GetWellKnownHandle();
    static PromotionReferee* Find(const ObjectStore& store);
    bool SurvivesMasterFault() const override { return true; }
    bool SurvivesMasterLeaving() const override { return true; }
    bool DuplicateOnEveryStation() const override { return true; }
    bool DuplicateToJoiningStations() const override { return true; }
    bool IsSystemObject() const override { return true; }

    // The referee's answer to one "ElectNewMaster" at time now.
    Decision Elect(ROHandle object, ROHandle failedMaster, uint8 serial, ROHandle candidate, uint8 priority, uint16 windowMs,
                   uint64 now);
    // Only the entry's candidate confirms or declines its own election.
    void Confirm(ROHandle object, ROHandle failedMaster, ROHandle from);
    void Decline(ROHandle object, ROHandle failedMaster, ROHandle from);
    // Every entry whose candidate is the station goes.
    void Withdraw(ROHandle station);
    const std::map<Key, ElectionEntry>& GetElections() const { return m_elections; }

    // How long an undecided caller waits before it asks again.
    static uint32 RetryDelay(uint32 waitMs) { return waitMs >= 250 ? 250 : waitMs + 10; }

    // Caller side: each call goes to the referee's master.
    static bool CallElectNewMaster(RMCContext& call, uint32* elected, uint8* serial, ROHandle object, ROHandle failedMaster,
                                   uint8 objectSerial, ROHandle candidate, uint8 priority, uint16 windowMs);
    static bool CallConfirmElection(RMCContext& call, ROHandle object, ROHandle failedMaster, ROHandle elected);
    static bool CallDeclinePromotion(RMCContext& call, ROHandle object, ROHandle failedMaster);
    static uint16 ElectNewMasterID();
    static uint16 ConfirmElectionID();
    static uint16 DeclinePromotionID();

private:
    std::map<Key, ElectionEntry> m_elections;
};

// The referee's class, with the callee sides and the answer reader of its
// three methods.
class PromotionRefereeClass : public ROClass {
public:
    explicit PromotionRefereeClass(const ROClass* base);
    ReplicatedObject* CreateDO(ROHandle handle) const override;
    bool CallMethod(Replication::CallMethod& call) const override;
    bool ExtractCallResult(RMCContext& context, Message& response) const override;
    // The elections are held on the referee's master only.
    uint32 GetMethodRoleFlags(uint16 methodID) const override;

private:
    uint16 m_confirmID;
    uint16 m_declineID;
    uint16 m_electID;
};

}  // namespace Replication
