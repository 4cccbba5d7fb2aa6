// The register of the other stations as connection targets: where each can
// be reached, the one connection or disconnection job each may have running
// (with at most one more queued behind it), the end point through which this
// station joined, and the stations that left and are never connected again.
#pragma once

#include "replication/Core/SystemComponent.h"
#include "replication/Replica/ROHandle.h"
#include "replication/Transport/Network.h"

#include <map>
#include <vector>

namespace Replication {

class ConnectionManager;
class Message;
class ReplicaProtocol;
class RUDPEndPoint;
class RUDPTransport;
class Station;
class StationJob;

class StationManager : public SystemComponent {
public:
    static constexpr const WChar* ClassName = u"StationManager";
    // Answers of ConnectStation.
    enum Connection : uint32 { Usable = 0, CannotConnect = 1, Connecting = 2 };
    // Stations a URL table may name at most: a welcome from a peer must not
    // make this station reserve more.
    static constexpr uint32 MaxURLsPerStation = 64;

    explicit StationManager(ReplicaProtocol& protocol);
    ~StationManager() override;
    const WChar* GetClassName() const override { return ClassName; }
    bool IsAKindOf(const WChar* className) const override;

    ReplicaProtocol& GetProtocol() const { return m_protocol; }
    // Where the connection jobs connect through, and the reliable transport
    // whose incoming end points they look for. The caller keeps both.
    void SetConnectionManager(ConnectionManager* manager, RUDPTransport* transport);
    ConnectionManager* GetConnectionManager() const { return m_connections; }
    RUDPTransport* GetTransport() const { return m_transport; }

    uint32 ConnectStation(ROHandle station);
    StationJob* DisconnectStation(ROHandle station);
    void QueueStationJob(StationJob* job);
    void StationJobEnded(StationJob* job);
    // The end-of-stream marker of the station's disconnection was processed.
    void EndOfStreamReceived(ROHandle station);
    // 2 while connected or connecting, 0 otherwise.
    uint32 GetConnectionState(ROHandle station) const;
    // The queued job if any, else the current one.
    StationJob* GetStationJob(ROHandle station) const;

    void WriteStationURLs(Message& message) const;
    // False (and nothing stored) when the table does not read whole.
    bool ReadStationURLs(Message& message);
    // One station's list: u32 count, then each URL's text. False, with
    // nothing given back, for a count past MaxURLsPerStation or the bytes left.
    static void WriteURLList(Message& message, const StationURLList& urls);
    static bool ReadURLList(Message& message, StationURLList& out);
    bool GetStationURLs(ROHandle station, StationURLList& out) const;

    void SetInitialEndPoint(ROHandle station, RUDPEndPoint* endPoint);
    void ClearInitialEndPoint();
    ROHandle GetInitialStation() const { return m_initialStation; }
    RUDPEndPoint* GetInitialEndPoint() const { return m_initialEndPoint; }
    // A station that left is never connected again; another station of its
    // machine may take over the well-known port it held.
    void AddDepartedStation(ROHandle station);
    // Queues a JobListenOnWellKnown; false without a scheduler.
    bool StartListeningOnWellKnownPort();
    bool IsDepartedStation(ROHandle station) const;

    // Gives a connected end point (and the caller's use of it) to the
    // station's object, making an object awaiting its state when there is
    // none: what a connection that completed does. Null when the object
    // could not be stored.
    Station* AttachConnectedStation(ROHandle station, RUDPEndPoint* endPoint);

private:
    struct Jobs {
        StationJob* current = nullptr;
        StationJob* queued = nullptr;
    };
    void Schedule(StationJob* job);

    ReplicaProtocol& m_protocol;
    ConnectionManager* m_connections;
    RUDPTransport* m_transport;
    std::map<uint32, StationURLList> m_urls;
    std::map<uint32, Jobs> m_jobs;
    ROHandle m_initialStation;
    RUDPEndPoint* m_initialEndPoint;
    std::vector<uint32> m_departed;
};

}  // namespace Replication
