// The base of the layer's datagram transports: the operations the reliable
// protocol uses to open ports, register streams and send packets, with the
// emulation devices and the statistics that every transport owns.
#pragma once

#include "replication/Core/Result.h"
#include "replication/Core/MemoryManager.h"

#include <vector>

namespace Replication {

class Buffer;
class InputEmulationDevice;
class OutputEmulationDevice;
class PacketIn;
class PacketOut;
class SocketAddress;
class StationURL;
class TransportStatistics;

// The receiver of one stream key (stream type and ID).
class StreamHandler {
public:
    virtual ~StreamHandler() = default;
    // True when the handler took the packet (it adds its own reference to
    // keep it).
    virtual bool Deliver(uint16 localPort, uint8 remoteStreamID, PacketIn* packet) = 0;
    virtual void Service() = 0;
};

// May claim a datagram that is not a packet of this protocol.
class ForeignPacketListener {
public:
    virtual ~ForeignPacketListener() = default;
    virtual bool ClaimPacket(const Buffer& datagram, const StationURL& sender) = 0;
};

class RootTransport : public RootObject {
public:
    static constexpr uint32 DefaultMaxDatagramSize = 1000;
    static constexpr uint32 DefaultServicePeriod = 10;
    // Stream types and IDs share one byte, four bits each.
    static constexpr uint8 MaxStreamID = 15;
    static constexpr uint8 MaxStreamType = 15;

    RootTransport();
    virtual ~RootTransport();
    RootTransport(const RootTransport&) = delete;
    RootTransport& operator=(const RootTransport&) = delete;

    virtual Result Initialize();
    virtual bool RegisterStream(StreamHandler* handler, uint8 streamType, uint8 streamID, uint8* outID) = 0;
    virtual bool UnregisterStream(uint8 streamType, uint8 streamID) = 0;
    virtual uint32 GetStreamCount() = 0;
    virtual bool OpenPort(uint16 port, uint16* outPort, bool publishURLs, uint32 socketIndex) = 0;
    // A port every station of the machine may listen on at once, each hearing
    // the broadcasts that reach it; by default an ordinary one.
    virtual bool OpenSharedPort(uint16 port, uint16* outPort) { return OpenPort(port, outPort, false, 0); }
    virtual bool ClosePort(uint16 port) = 0;
    virtual uint32 GetPortCount() = 0;
    virtual bool Send(uint16 port, uint8 streamType, uint8 sourceID, uint8 destinationID, PacketOut* packet) = 0;
    virtual uint32 GetInterfaceCount() = 0;
    // Host byte order; 0 when the index is out of range.
    virtual uint32 GetInterfaceAddress(uint32 index) = 0;
    virtual int GetMainSocketHandle() { return 0; }

    OutputEmulationDevice* GetOutputDevice() const { return m_outputDevice; }
    InputEmulationDevice* GetInputDevice() const { return m_inputDevice; }
    TransportStatistics* GetStatistics() const { return m_statistics; }
    bool AddPacketListener(ForeignPacketListener* listener);
    bool RemovePacketListener(ForeignPacketListener* listener);
    // False as soon as a listener claims the datagram, true when none did.
    bool OfferForeignPacket(const Buffer& datagram, const SocketAddress& sender);

    uint32 GetMaxDatagramSize() const { return m_maxDatagramSize; }
    uint32 GetServicePeriod() const { return m_servicePeriod; }
    bool GetFlushAtOnce() const { return m_flushAtOnce; }
    void SetFlushAtOnce(bool on) { m_flushAtOnce = on; }
    uint16 GetMainPort() const { return m_mainPort; }

    // Whether the layer runs threads of its own (the facade's threads-in-use
    // choice); without them the UDP transport runs as a scheduler job.
    static void SetThreadsInUse(bool on);
    static bool GetThreadsInUse();

protected:
    uint32 m_maxDatagramSize;
    uint32 m_servicePeriod;
    bool m_flushAtOnce;
    TransportStatistics* m_statistics;
    OutputEmulationDevice* m_outputDevice;
    InputEmulationDevice* m_inputDevice;
    uint16 m_mainPort;
    std::vector<ForeignPacketListener*, LayerAllocator<ForeignPacketListener*>> m_listeners;
};

}  // namespace Replication
