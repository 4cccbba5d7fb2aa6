/*
 * Holds a packet with its transport and port while it waits, keeping a counted reference on the
 * packet but only a plain pointer to the transport.
 */
#include "replication/Transport/QueuedDatagram.h"

#include "replication/Transport/Packet.h"

namespace Replication {

QueuedDatagram::QueuedDatagram(Packet* packet, UDPTransport* transport, uint16 port)
    : m_traceSize(packet ? packet->GetTraceSize() : 0), m_packet(packet), m_transport(transport), m_port(port) {
    if (m_packet) m_packet->AddRef();
}

QueuedDatagram::~QueuedDatagram() {
    if (m_packet) m_packet->Release();
}

}  // namespace Replication
