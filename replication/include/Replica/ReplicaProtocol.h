// The message layer through which stations exchange everything about
// replicated objects. It builds the outgoing RO messages, sends them to the
// stations it has end points for (or straight back to itself for the local
// station), turns every received packet into a message that a scheduler job
// hands back to it, and dispatches that message by its kind. It owns the
// register of the station's outstanding calls.
#pragma once

#include "replication/Core/MemoryManager.h"
#include "replication/Core/RefCountedObject.h"
#include "replication/Replica/CallRegister.h"
#include "replication/Replica/EveryStationDuplicationPolicy.h"
#include "replication/Replica/ParticipationManager.h"
#include "replication/Replica/ROHandle.h"
#include "replication/Core/BundlingPolicy.h"
#include "replication/Transport/EndPointListener.h"

#include <functional>
#include <map>
#include <vector>

namespace Replication {

class Buffer;
class Job;
class CallMethod;
class EndPoint;
class Message;
class ObjectStore;
class RMCContext;
class ReplicaProtocol;
class ReplicatedObject;
class JobConnectStation;
class JobJoinSession;
class MigrationContext;
class RUDPEndPoint;
class SessionContext;
class SystemComponent;
class Station;
class StationManager;

enum ReplicaMessageType : uint8 {
    JOIN_REQUEST = 0,
    JOIN_RESPONSE = 1,
    UPDATE = 2,
    DELETE = 4,
    ACTION = 5,
    CALL_OUTCOME = 8,
    RMC_CALL = 10,
    RMC_RESPONSE = 11,
    ROUTE = 12,
    FETCH = 13,
    BUNDLE = 15,
    ROPROTOCOL = 16,
    GET_PARTICIPANTS_REQUEST = 20,
    GET_PARTICIPANTS_RESPONSE = 21,
    STATION_DATA = 22,
    IGNORE = 254,
    EOS = 255,
};

// The requests an ROPROTOCOL message carries (its method ID).
namespace ROProtocolMethod {
constexpr uint32 MigrateObject = 1;
constexpr uint32 CreateDuplica = 2;
constexpr uint32 CreateAndPromoteDuplica = 3;
}  // namespace ROProtocolMethod

// What the protocol's queued jobs hold instead of the protocol itself: it
// names the protocol until the protocol goes, and nothing after.
class ProtocolLink : public RefCountedObject {
public:
    explicit ProtocolLink(ReplicaProtocol* protocol) : m_protocol(protocol) {}
    ReplicaProtocol* Get() const { return m_protocol; }
    void Cut() { m_protocol = nullptr; }

private:
    ReplicaProtocol* m_protocol;
};

class ReplicaProtocol : public RootObject, public EndPointListener, public BundleFlusher {
public:
    // The reliability flag of a station send.
    static constexpr uint32 Reliable = 1;
    // Nested messages of one bundle at most: a peer's bundle of empty
    // messages must not fill the scheduler.
    static constexpr uint32 MaxBundled = 256;
    // A replica's content larger than this is refused: a few bytes from a
    // peer must not make the station reserve more.
    static constexpr uint32 MaxContentSize = 1u << 20;

    explicit ReplicaProtocol(ObjectStore& store);
    ~ReplicaProtocol() override;
    ReplicaProtocol(const ReplicaProtocol&) = delete;
    ReplicaProtocol& operator=(const ReplicaProtocol&) = delete;

    ObjectStore& GetStore() const { return m_store; }
    ROHandle GetLocalStation() const;
    // The store's and the connection manager's: who a requester must
    // believe it reaches.
    void SetLocalStation(ROHandle station);
    // What the station keeps of its session beside the session object.
    SessionContext& GetSessionContext() const { return *m_session; }

    // Joins: the options this station asks for (none) and those a joiner
    // may ask for; the join of this station in progress, if any.
    static constexpr uint32 AcceptedJoinOptions = 7;
    uint32 GetJoinOptions() const { return 0; }
    JobJoinSession* GetPendingJoin() const { return m_pendingJoin; }
    void SetPendingJoin(JobJoinSession* join) { m_pendingJoin = join; }
    // The authentication block and the local identification record.
    Message* CreateJoinRequestMessage() const;
    static Message* CreateJoinResponseMessage(uint8 code);
    // A JOIN_REQUEST or JOIN_RESPONSE, with the end point it came on.
    bool ProcessJoinMessage(Message& message, RUDPEndPoint* endPoint);
    CallRegister& GetCallRegister() { return m_calls; }

    // Listening: the well-known port (the network's default port) through
    // the reliable transport's datagram transport, or a port of its choice.
    // A failing ephemeral port records 0xE0030019. Start takes the
    // well-known port, else an ephemeral one; Stop closes what it opened
    // and ends every call with ErrorLocalStationLeaving.
    bool ListenOnWellKnownPort();
    bool ListenOnEphemeralPort();
    bool Start();
    void Stop();
    bool IsListeningOnWellKnownPort() const { return m_listenWellKnown; }
    bool IsListeningOnEphemeralPort() const { return m_listenEphemeral; }
    uint16 GetWellKnownPort() const { return m_wellKnownPort; }
    uint16 GetEphemeralPort() const { return m_ephemeralPort; }
    // One station per machine owns the well-known port: the one with the
    // smallest object ID among the stations of the local station's machine.
    bool ShouldListenOnWellKnownPort() const;

    // The register of the other stations as connection targets.
    StationManager& GetStationManager() const { return *m_stations; }
    ParticipationManager& GetParticipationManager() { return m_participants; }
    // "Join processing": ready once a station participates here, ended by
    // store clearing; joins are processed only while it can be used.
    SystemComponent& GetJoinProcessing() const { return *m_joinProcessing; }
    // "Fault processing": in use while any fault of a station is processed.
    SystemComponent& GetFaultProcessing() const { return *m_faultProcessing; }
    // The station an end point serves (the handle its connection named),
    // or none when another end point serves that station's object.
    ROHandle GetStationOf(const EndPoint* endPoint) const;
    // The local station, or a station object with a connected end point.
    bool IsReachable(ROHandle station) const;
    // The connected stations other than the local one, in handle order.
    std::vector<uint32> GetOtherStations() const;
    // Whether the station can be sent to now (StationManager::Usable), is
    // being connected (Connecting, with the connection job that waiting work
    // joins) or cannot be reached (CannotConnect; with refuseLeaving also a
    // station that is leaving or whose end point faulted).
    uint32 PrepareStation(ROHandle station, bool refuseLeaving, JobConnectStation** connection);
    // Queues the station's fault processing.
    void StartFaultProcessing(ROHandle station);
    // The station is forgotten in every duplication set and its calls end.
    void ReleaseSystemReferences(ROHandle station);
    // A replica's station object leaves the store here.
    void RemoveStationObject(Station& station);
    // An end-of-stream marker for the station, processed here behind every
    // message already received: what a disconnection waits for.
    void QueueLocalEOS(ROHandle station);
    // Master side: every station that may take the object gets a replica.
    uint32 DuplicateOnEveryStation(ReplicatedObject& object);
    // Whether the object belongs on every station of the session.
    static bool GoesToEveryStation(const ReplicatedObject& object);
    // A remote station's object was added or changed: it gets every object
    // of this station's that goes to every station (as far as its state
    // lets it take them), and the session master makes it and the other
    // participating stations known to each other.
    void StationChanged(Station& station);

    // The master role's moves (by migration, on a fault, when the master leaves).
    bool ChangeMasterStation(ReplicatedObject& object, ROHandle origin, ROHandle oldMaster, ROHandle newMaster, uint8 version,
                             const std::vector<uint32>* stations, uint32 flag);
    bool RecoverFromFault(ReplicatedObject& object, ROHandle newMaster, uint8 version, const std::vector<uint32>& stations);
    bool EmigrateTo(ReplicatedObject& object, ROHandle station);
    // Asks the master for the object's state; a 30 s fetch owned by the layer.
    bool Fetch(ReplicatedObject& object, bool removeOnFailure);
    void ResolveMasterLeaving(ReplicatedObject& object);
    Message* CreateMigrationMessage(MigrationContext& call, const ReplicatedObject& object);

    void DataReceived(EndPoint* endPoint, Buffer* message) override;
    // Every station's waiting bundle, while the bundling policy is active.
    void FlushAllBundles() override;
    void EndPointFaulted(EndPoint* endPoint, uint8 reason) override;
    void EndPointDisconnected(EndPoint* endPoint) override;

    // A packet of an end point (or of the local station when none): queued
    // as a message from the bound station. Bytes that are no message are dropped.
    void ProcessPacket(EndPoint* endPoint, const Buffer& packet);
    // Takes the message over.
    void QueueMessage(Message* message, ROHandle source, EndPoint* endPoint, bool atFront);
    // The processing job's step; false when a handler kept the message.
    bool ProcessMessage(Message& message);
    bool HandleMessage(Message& message, uint8 kind);

    // Builders: a new message with the kind and the fixed fields written.
    static Message* CreateMessage(uint8 kind);
    static Message* CreateUpdateMessage(ROHandle object, uint8 dataSetID);
    static Message* CreateDeleteMessage(ROHandle object);
    static Message* CreateActionMessage(ROHandle object, uint16 methodID);
    static Message* CreateCallOutcomeMessage(uint16 callID, uint32 outcome);
    // Registers the call first, so the ID written is the one its answer finds.
    Message* CreateRMCCallMessage(RMCContext& call);
    static Message* CreateRMCResponseMessage(const CallMethod& operation);
    // Registers the fetch first, like a call.
    Message* CreateFetchMessage(ROCallContext& fetch);
    static Message* CreateDOProtocolMessage() { return CreateMessage(ROPROTOCOL); }
    static void ReleaseMessage(Message* message);

    // To a bound station, or back through the receiving path for the local one.
    bool Send(ROHandle station, const Message& message, uint32 reliability);

    // Master side: sends one dataset to every station of the object's
    // duplication set; answers how many were reached.
    uint32 UpdateDataSet(ReplicatedObject& object, uint8 dataSetID);
    // Master side: the station gets a replica (a ChangeDupSet that adds it).
    bool AddDuplicaLocation(ReplicatedObject& object, ROHandle station);
    // Master side, for a station that asked: the station is taken out of
    // the duplication set first, so it receives the object anew.
    bool ResendDuplica(ReplicatedObject& object, ROHandle station);
    // Master side: tells the replicas, leaves the store and drops the main reference.
    bool DeleteObject(ReplicatedObject& object);

    // A few bytes for one station's product alone, over that station's own
    // connection: nothing relays or stores them, so they reach no other
    // station. A size above MaxStationData is refused on both sides.
    static constexpr uint32 MaxStationData = 256;
    typedef std::function<void(ROHandle source, const uint8* data, uint32 size)> StationDataHandler;
    bool SendStationData(ROHandle station, const uint8* data, uint32 size);
    // Received data from another station goes to the handler (none: dropped).
    void SetStationDataHandler(StationDataHandler handler) { m_stationData = std::move(handler); }
    // The data of a STATION_DATA message after its kind: its size and then
    // exactly that many bytes, no more than MaxStationData.
    static bool ReadStationData(Message& message, std::vector<uint8>& data);

    uint32 GetDroppedCount() const { return m_dropped; }
    // A new reference for a job that outlives a call into the protocol.
    ProtocolLink* GetLink() const;

private:
    bool HandleUpdate(Message& message);
    bool HandleDelete(Message& message);
    bool HandleCallOutcome(Message& message);
    bool HandleRMCCall(Message& message);
    bool HandleRMCResponse(Message& message);
    bool HandleROProtocol(Message& message);
    bool HandleFetch(Message& message);
    bool HandleAction(Message& message);
    bool HandleBundle(Message& message);
    bool HandleEOS(Message& message);
    bool HandleStationData(Message& message);
    // Reads the object, its master, version and content; the object's
    // handle and version go to the out values when given.
    bool CreateDuplica(Message& message, ROHandle sender, ROHandle* created, uint8* createdVersion);
    // After an object's state arrived (dataset 0: its full content): a
    // station object may say its station faulted; the session's
    // description and state follow it.
    void AfterStateRead(ReplicatedObject& object, uint8 dataSetID);
    bool MigrateObject(uint16 callID, ROHandle sender, ROHandle object, ROHandle newMaster, uint8 version,
                       const std::vector<uint32>& stations);
    bool HandleMigrateObject(Message& message);
    bool HandleCreateAndPromoteDuplica(Message& message, ROHandle sender);
    // Whether a message from the station can be processed now; when the
    // station is being connected the job waits for the connection.
    bool AdmitFromStation(ROHandle source, Job* job);
    ReplicatedObject* FindObject(ROHandle handle) const;
    // The session master tells an asker the earlier askers' URLs and
    // records the asker's; any other station answers false.
    bool AnswerParticipantsRequest(Message& request, RUDPEndPoint* endPoint);

    ObjectStore& m_store;
    CallRegister m_calls;
    // Watches the store's completed operations for replica locations that
    // objects meant for every station still lack.
    EveryStationDuplicationPolicy m_everyStation;
    StationManager* m_stations;
    SessionContext* m_session;
    JobJoinSession* m_pendingJoin = nullptr;
    ParticipationManager m_participants;
    SystemComponent* m_joinProcessing;
    SystemComponent* m_faultProcessing;
    bool m_listenEphemeral = false;
    bool m_listenWellKnown = false;
    // Whether the port was opened here (the transport may hold it already).
    bool m_ownsWellKnownPort = false;
    uint16 m_wellKnownPort = 0;
    uint16 m_ephemeralPort = 0;
    uint32 m_dropped;
    ProtocolLink* m_link;
    StationDataHandler m_stationData;
};

}  // namespace Replication
