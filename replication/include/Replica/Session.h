// The set of stations that share one object store, as the one well-known
// replicated object every participating station holds: the description
// discovery advertises, the session's name, random ID and state. Its master
// copy lives on the session master, which answers two remote methods: the
// URLs of a station (for stations that want to connect to it) and its
// consent to a station clearing its store.
#pragma once

#include "replication/Core/String.h"
#include "replication/Replica/JoinSessionOperation.h"
#include "replication/Replica/ROClass.h"
#include "replication/Replica/PromotionReferee.h"
#include "replication/Replica/ReplicatedObject.h"
#include "replication/Transport/Network.h"

namespace Replication {

class CallContext;
class Message;
class ObjectStore;
class ReplicaProtocol;
class RMCContext;
class SessionDescription;
class SessionDiscoveryTable;
class SystemComponentGroup;

class Session : public ReplicatedObject {
public:
    // Dataset IDs.
    static constexpr uint8 DiscoveryDescription = 1;
    static constexpr uint8 Info = 2;
    static constexpr uint8 StateDataSet = 3;
    static constexpr uint8 UserDefinedState = 4;
    // The session state of a session that is ending.
    static constexpr uint8 Ending = 3;
    // Room of the texts, NUL included.
    static constexpr uint32 TextCapacity = 128;
    static constexpr uint32 AttributesCapacity = 1024;
    // Local roles.
    static constexpr uint8 NoRole = 0;
    static constexpr uint8 MasterRole = 1;
    static constexpr uint8 ReplicaRole = 2;

    explicit Session(ROHandle handle);
    ~Session() override;

    static uint32 GetClassID();
    // (session class, 2): the referee's descriptor is registered first.
    static ROHandle GetWellKnownHandle();
    static Session* GetInstance(const ObjectStore& store);
    static uint8 GetLocalRole(const ObjectStore& store);
    // The last state set here or received, which outlives the object.
    static uint8 GetLastSessionState(ReplicaProtocol& protocol);
    // Only the session master has joins to take.
    static bool AcceptsJoins(ReplicaProtocol& protocol);
    // The application's say on joins, kept in the protocol's session
    // context. Running it leaves a decision: a hook that decides nothing,
    // and no hook at all, accept the join.
    static void SetJoinApprovalHook(ReplicaProtocol& protocol, JoinSessionOperation::Hook hook, void* context);
    static void RunJoinApprovalHook(ReplicaProtocol& protocol, JoinSessionOperation& operation);
    // The instance's "Session" component group; null before the facade made it.
    static SystemComponentGroup* GetSessionComponentGroup();

    // Makes this station the session's master: the session and referee
    // objects, the local station object (object ID 1), the classes' ID
    // generators. False (the protocol stops listening) when a step fails;
    // what was made stays in the store for the teardown.
    static bool CreateSession(ReplicaProtocol& protocol, const WChar* name, bool listen);

    // Joins the session of the master at one of the URLs. With a call
    // context the join runs on the scheduler and the context learns its end
    // (code 1 joined, 2 failed, 3 denied); false when it could not start:
    // the context still in progress, or this station in a session already
    // (0xE003000B). Without one it waits for the end: a denial signals
    // 0xE0030011, a master that did not answer 0xE0030012.
    static bool JoinSession(ReplicaProtocol& protocol, CallContext* call, const StationURLList& urls);

    // Searches the discovery table for sessions, only those this station can
    // join when compatibleOnly is set. False (0xE0030018) for a station in a
    // session already, and when the table's search does not start.
    static bool FindSessions(ReplicaProtocol& protocol, SessionDiscoveryTable& table, CallContext& call,
                             std::vector<SessionDescription>& results, bool compatibleOnly, uint32 timeoutMs);
    // The same application and the same layer build (its upper 16 bits) as
    // this station's.
    static bool IsCompatible(const SessionDescription& found);

    uint8 GetSessionState() const { return m_state; }
    // Sets the state here and updates dataset 3 (which only the master can).
    bool SetSessionState(ReplicaProtocol& protocol, uint8 state);
    const String& GetSessionName() const { return m_name; }
    uint32 GetSessionID() const { return m_sessionID; }

    // The station's own description from the session: application, layer
    // build, name, ID and the local station's first URL.
    void UpdateDescription(ReplicaProtocol& protocol) const;
    // Master side: the description into dataset 1, which then goes out.
    bool PublishDescription(ReplicaProtocol& protocol);
    void PackDescription(const SessionDescription& description);
    void UnpackDescription(SessionDescription& description) const;
    // What a replica does once a dataset of its master arrived (0: the full
    // content, on arrival): the description and the state follow it.
    void StateArrived(ReplicaProtocol& protocol, uint8 dataSetID);

    // Callee sides, on the session master. RetrieveURLs answers the five
    // URLs of a station object here (unset ones empty), or none.
    void RetrieveURLs(ReplicaProtocol& protocol, ROHandle station, Message& response) const;
    bool SynchronizeTermination(ReplicaProtocol& protocol, ROHandle station);
    // Caller stubs; the caller sends the call. A null out drops the answer.
    static RMCContext* PrepareRetrieveURLs(ReplicaProtocol& protocol, ROHandle station, StationURLList* out);
    static RMCContext* PrepareSynchronizeTermination(ReplicaProtocol& protocol, ROHandle station, bool* granted);
    static uint16 RetrieveURLsID();
    static uint16 SynchronizeTerminationID();

    bool SurvivesMasterFault() const override { return true; }
    bool SurvivesMasterLeaving() const override { return true; }
    bool DuplicateOnEveryStation() const override { return true; }
    bool DuplicateToJoiningStations() const override { return true; }
    bool IsSystemObject() const override { return true; }
    void OperationBegin(Operation& operation) override;
    void OperationCompleted(Operation& operation) override;

    void WriteDataSet(uint8 dataSetID, Message& message) const;
    bool ReadDataSet(uint8 dataSetID, Message& message);

    ROHandle GetFormerMaster() const { return m_formerMaster; }

private:
    // The steps of CreateSession after the port is open.
    static bool MakeSessionObjects(ReplicaProtocol& protocol, const WChar* name);
    // Masters-side bookkeeping of SynchronizeTermination.
    std::vector<uint32> m_terminating;
    ROHandle m_formerMaster;
    ROHandle m_grantedTerminator;

    String m_attributesText;
    String m_secondText;
    String m_discoveryMethod;
    uint32 m_rootMulticastGroup;
    String m_name;
    uint32 m_sessionID;
    uint8 m_state;
    uint32 m_userDefinedState;
};

// The session's class, with the callee sides and the answer readers of
// the session's methods.
class SessionClass : public ROClass {
public:
    explicit SessionClass(const ROClass* base);
    ReplicatedObject* CreateDO(ROHandle handle) const override;
    bool CallMethod(Replication::CallMethod& call) const override;
    // A URL count larger than the answer can hold is no answer.
    bool ExtractCallResult(RMCContext& context, Message& response) const override;
    // Both methods run on the session master only.
    uint32 GetMethodRoleFlags(uint16 methodID) const override;

private:
    uint16 m_retrieveID;
    uint16 m_terminationID;
};


}  // namespace Replication
