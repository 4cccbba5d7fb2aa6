// A packet waiting for a socket: the packet (held), the transport and the
// local port of the socket to use.
#pragma once

#include "replication/Core/RefCountedObject.h"

namespace Replication {

class Packet;
class UDPTransport;

class QueuedDatagram : public RefCountedObject {
public:
    QueuedDatagram(Packet* packet, UDPTransport* transport, uint16 port);
    ~QueuedDatagram() override;
    uint32 GetTraceSize() const { return m_traceSize; }
    Packet* GetPacket() const { return m_packet; }
    UDPTransport* GetTransport() const { return m_transport; }
    uint16 GetPort() const { return m_port; }

private:
    uint32 m_traceSize;
    Packet* m_packet;
    UDPTransport* m_transport;
    uint16 m_port;
};

}  // namespace Replication
