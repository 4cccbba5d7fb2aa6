// One process of a session, as every station of the session sees it: a
// replicated object whose master copy lives on the station it describes.
// The replicated part says how to reach the station and where it stands in
// the session; the local part is this process's connection to it (the end
// point, and what the station's departure has already set going).
#pragma once

#include "replication/Core/MessageBundle.h"
#include "replication/Core/CriticalSection.h"
#include "replication/Core/String.h"
#include "replication/Replica/ReplicatedObject.h"
#include "replication/Transport/Network.h"

namespace Replication {

class Message;
class ObjectStore;
class ReplicaProtocol;
class RUDPEndPoint;
struct StationIdentification;

namespace StationState {
constexpr uint16 Unknown = 0;
constexpr uint16 JoiningSession = 1;
constexpr uint16 CreatingSession = 2;
constexpr uint16 Participating = 3;
constexpr uint16 Leaving = 4;
constexpr uint16 LeavingOnFault = 5;
// "Unknown", "JoiningSession", …; "invalid state" (logged) for any other value.
const WChar* GetName(uint16 state);
// Whether a replica that holds `from` takes `to` from its master.
bool IsAcceptedChange(uint16 from, uint16 to);
}  // namespace StationState

class Station : public ReplicatedObject, private BundleSink {
public:
    // Dataset IDs.
    static constexpr uint8 ConnectionInfo = 1;
    static constexpr uint8 Identification = 2;
    static constexpr uint8 Info = 3;
    static constexpr uint8 StateDataSet = 4;
    static constexpr uint32 URLCount = 5;
    enum ConnectionType : uint32 { NoConnection = 0, DirectConnection = 1 };

    explicit Station(ROHandle handle);
    ~Station() override;

    // The layer's core classes must be registered (the station class is 3).
    static uint32 GetClassID();
    static ROHandle MakeHandle(uint32 objectID);
    static uint32 GetIDFromHandle(ROHandle handle) { return handle.GetObjectID(); }
    // A master station object of the given ID (0: a new one), not published yet.
    static Station* Create(ObjectStore& store, uint32 objectID);
    // The station object of the handle in the store, or null.
    static Station* Find(const ObjectStore& store, ROHandle handle);
    // The station objects of the store, in handle order.
    static std::vector<Station*> All(const ObjectStore& store);

    uint16 GetState() const { return m_state; }
    // Stores the state and sends dataset 4 to the replicas.
    bool SetState(ReplicaProtocol& protocol, uint16 state);
    // Stores it only (an object not published yet).
    void SetStateQuietly(uint16 state) { m_state = state; }
    bool IsLeaving() const { return m_state == StationState::Leaving || m_state == StationState::LeavingOnFault; }
    bool IsLocal(ROHandle localStation) const;

    // URLs 0 to 4; "" for an empty one and for any other index.
    const WChar* GetURL(uint32 index) const;
    void SetURL(uint32 index, const WChar* text);
    // Into the first empty place, unless present already or all are taken.
    void AddURL(const WChar* text);
    // From index 0 on, up to the first empty one.
    void GetURLs(StationURLList& out) const;
    // The local transport's URLs, a public one first (no update is sent).
    void UpdateConnectionInfo();

    // The four members of the identification dataset (no update: the
    // dataset travels with the full content only).
    void SetIdentification(const StationIdentification& identification);
    StationIdentification GetIdentification() const;
    const String& GetIdentificationToken() const { return m_token; }
    // The text this station's joins present to the session master (a
    // joining password); it stays in the local identification record and
    // never reaches the station object the others get.
    static void SetLocalIdentificationToken(ReplicaProtocol& protocol, const WChar* token);
    void SetIdentificationToken(const WChar* token) { m_token = token; }
    uint32 GetProcessType() const { return m_processType; }
    uint32 GetMachineUID() const { return m_machineUID; }
    void SetMachineUID(uint32 id) { m_machineUID = id; }

    ConnectionType GetConnectionType() const;
    bool IsConnected() const { return GetConnectionType() != NoConnection; }
    bool IsEndPointFaulty() const;
    RUDPEndPoint* GetEndPoint() const;
    // Takes over the caller's use of the end point.
    void SetEndPoint(RUDPEndPoint* endPoint);
    // Hands the end point (and its use) back to the caller.
    RUDPEndPoint* DetachEndPoint();
    int32 GetRoundTripTime() const;

    // To the local station straight back through the protocol; to another
    // over its end point. A failed send other than a full window starts the
    // station's fault processing.
    bool SendMessage(ReplicaProtocol& protocol, const Message& message, uint32 reliability);

    void SetEOSReceived() { m_eos = true; }
    void ClearEOSReceived() { m_eos = false; }
    bool IsEOSReceived() const { return m_eos; }
    // True when the fault processing of this station was already under way.
    bool BeginFaultProcessing(ReplicaProtocol& protocol);
    bool IsFaultProcessingStarted() const;
    // Set by the state's reader when the master says the station left on a
    // fault; the protocol takes it and starts the fault processing.
    bool TakeFaultSignal();
    // Whether the station may receive a replica of the object now.
    bool AcceptsObject(const ReplicatedObject& object) const;

    bool SurvivesMasterFault() const override { return true; }
    bool SurvivesMasterLeaving() const override { return false; }
    bool DuplicateToJoiningStations() const override { return true; }
    bool IsSystemObject() const override { return true; }
    void AdmitOperation(Operation& operation) override;
    void OperationCompleted(Operation& operation) override;
    // What follows the station object's removal from the store here: a
    // station still waiting for its state is marked leaving, and another
    // station than the local one is disconnected (its master copy brackets
    // that with a LeaveSession operation).
    void RemovedFromStore(ReplicaProtocol& protocol);

    // Sends what waits in the station's bundle (nothing without an end point).
    void FlushBundle();
    // The members of one dataset, as the station class writes and reads them.
    void WriteDataSet(uint8 dataSetID, Message& message) const;
    bool ReadDataSet(uint8 dataSetID, Message& message, bool update);

private:
    Result SendBundle(const Message& bundle, uint32 flags) override;
    String m_urls[URLCount];
    uint32 m_inputBandwidth;
    uint32 m_inputLatency;
    uint32 m_outputBandwidth;
    uint32 m_outputLatency;
    String m_token;
    String m_processName;
    uint32 m_processType;
    uint32 m_productVersion;
    uint32 m_observer;
    uint32 m_machineUID;
    uint16 m_state;

    RUDPEndPoint* m_endPoint;
    // What waits to go to the station while the bundling policy is active.
    MessageBundle m_bundle;
    bool m_eos;
    bool m_faultStarted;
    bool m_faultSignal;
    mutable MutexPrimitive m_lock;
};

// The layer's own classes under their fixed IDs: `RootRO` 2, `Station` 3,
// `Session` 4, `IDGenerator` 5 and `PromotionReferee` 6, and the session's
// two well-known objects (the referee's descriptor first, so the referee
// has object ID 1 and the session 2). Registered before any application
// class; registering again after a teardown gives the same numbers.
class WellKnownHandle;
namespace CoreClasses {
void Register();
constexpr uint32 RootROClassID = 2;
constexpr uint32 StationClassID = 3;
constexpr uint32 SessionClassID = 4;
constexpr uint32 IDGeneratorClassID = 5;
constexpr uint32 PromotionRefereeClassID = 6;
constexpr uint32 FirstApplicationClassID = 7;
WellKnownHandle& SessionHandle();
WellKnownHandle& RefereeHandle();
}  // namespace CoreClasses

}  // namespace Replication
