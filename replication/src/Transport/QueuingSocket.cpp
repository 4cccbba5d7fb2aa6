/*
 * Runs a non-blocking UDP socket with at most one send and one receive in flight, each using a
 * request borrowed from the completion notifier. The usual order is Create, Open or Bind, then
 * SendPacket and PostReceive. Once the matching IsSendComplete or IsReceiveComplete is true,
 * CompleteSend or CompleteReceive collects the outcome. A buffer belongs to the request while the
 * transfer runs; Detach hands it back, and it is then released here. Completed transfers are
 * counted in the owner's statistics.
 */
#include "replication/Transport/QueuingSocket.h"

#include "replication/Core/Buffer.h"
#include "replication/Core/Log.h"
#include "replication/Transport/IOCompletionNotifier.h"
#include "replication/Transport/Packet.h"
#include "replication/Transport/TransportStatistics.h"
#include "replication/Transport/UDPTransport.h"
#include "platform/net/UdpSockets.h"

#include <cstring>

namespace Replication {

QueuingSocket::QueuingSocket(IOCompletionNotifier* notifier, uint32 number, UDPTransport* owner)
    : m_state(StateClosed), m_number(number), m_handle(plat::net::InvalidSocket), m_receiveSize(1000),
      m_receiveRequest(nullptr), m_sendRequest(nullptr), m_notifier(notifier), m_sendBusy(false),
      m_receivePosted(false), m_owner(owner), m_useCount(1) {
    // Without a notifier both requests stay null, and SendPacket and PostReceive then return
    // false.
    if (m_notifier) {
        m_sendRequest = m_notifier->TakeRequest(IORequest::Send);
        m_receiveRequest = m_notifier->TakeRequest(IORequest::Receive);
    }
}

QueuingSocket::~QueuingSocket() {
    // Close detaches the buffers first, so the requests go back to the notifier with no transfer
    // of this socket attached.
    Close();
    if (m_notifier) {
        m_notifier->GiveBack(m_sendRequest);
        m_notifier->GiveBack(m_receiveRequest);
    }
}

bool QueuingSocket::Create() {
    int error = 0;
    m_handle = plat::net::OpenUdp(&error);
    if (m_handle == plat::net::InvalidSocket) {
        Log::PrintEvent(4, u"Error %d trying to create UDP socket", error);
        return false;
    }
    plat::net::SetNonBlocking(m_handle, true);
    SetBroadcast(true);
    m_state = StateOpen;
    return true;
}

bool QueuingSocket::Bind(const SocketAddress& address) {
    if (m_handle == plat::net::InvalidSocket) return false;
    if (!plat::net::Bind(m_handle, address.GetNetworkAddress(), address.GetPort())) return false;
    uint32 bound = 0;
    uint16 port = 0;
    // Binding to port 0 lets the system pick one, so the real port is read back. m_localAddress
    // keeps the requested address with that port.
    if (!plat::net::GetLocalAddress(m_handle, &bound, &port)) return false;
    m_localAddress = address;
    m_localAddress.SetPort(port);
    m_state = StateBound;
    return true;
}

bool QueuingSocket::Open(const SocketAddress& address, uint16* port) {
    if (m_handle == plat::net::InvalidSocket) return false;
    plat::net::SetNonBlocking(m_handle, true);
    if (!Bind(address)) return false;
    if (port) *port = m_localAddress.GetPort();
    return true;
}

bool QueuingSocket::SetReuseAddress(bool on) { return plat::net::SetOption(m_handle, plat::net::SocketOption::ReuseAddress, on); }
bool QueuingSocket::SetDebug(bool on) { return plat::net::SetOption(m_handle, plat::net::SocketOption::Debug, on); }
bool QueuingSocket::SetBroadcast(bool on) { return plat::net::SetOption(m_handle, plat::net::SocketOption::Broadcast, on); }

void QueuingSocket::Close() {
    // Makes a repeated Close harmless, such as an explicit one followed by the destructor's.
    if (m_state == StateClosed && m_handle == plat::net::InvalidSocket) return;
    m_state = StateClosing;
    // Requests still in flight must not touch the handle once it is closed.
    if (m_notifier) {
        if (m_sendRequest) { Buffer* b = m_notifier->Detach(m_sendRequest); if (b) b->Release(); }
        if (m_receiveRequest) { Buffer* b = m_notifier->Detach(m_receiveRequest); if (b) b->Release(); }
    }
    m_sendBusy = m_receivePosted = false;
    plat::net::Close(m_handle);
    m_handle = plat::net::InvalidSocket;
    m_state = StateClosed;
}

// Returns false without queuing anything while a send is running, so the caller has to keep the
// packet and try again after CompleteSend.
bool QueuingSocket::SendPacket(const PacketOut& packet) {
    if (m_sendBusy || !m_sendRequest || m_handle == plat::net::InvalidSocket) return false;
    Buffer* buffer = new Buffer(1024);
    if (!buffer) return false;
    if (!packet.ToBuffer(*buffer)) {
        buffer->Release();
        return false;
    }
    // Set before the transfer starts, so that a quick completion clearing the flag is not
    // overwritten afterwards.
    m_sendBusy = true;
    m_notifier->StartSend(m_sendRequest, m_handle, buffer, packet.GetPeerAddress());
    return true;
}

// Posts one buffer for the next datagram; bufferSize must be large enough for the largest one
// expected. The buffer comes back through CompleteReceive or Close.
bool QueuingSocket::PostReceive(uint32 bufferSize) {
    if (!m_receiveRequest || m_handle == plat::net::InvalidSocket) return false;
    Buffer* buffer = new Buffer(bufferSize);
    if (!buffer) return false;
    m_receivePosted = true;
    m_notifier->StartReceive(m_receiveRequest, m_handle, buffer);
    return true;
}

bool QueuingSocket::IsSendComplete() const { return m_sendRequest && m_sendRequest->GetState() == IORequest::Complete; }
bool QueuingSocket::IsReceiveComplete() const {
    return m_receiveRequest && m_receiveRequest->GetState() == IORequest::Complete;
}

void QueuingSocket::Count(uint32 bitsIndex, uint32 packetsIndex, uint32 bytes) {
    TransportStatistics* statistics = m_owner ? m_owner->GetStatistics() : nullptr;
    if (!statistics) return;
    // Counts bits on the wire, adding a fixed header cost to each datagram: 100 bytes count as 8 *
    // (100 + HeaderBytes).
    statistics->Add(bitsIndex, static_cast<int32>(8u * (bytes + TransportStatistics::HeaderBytes)));
    statistics->Add(packetsIndex, 1);
}

uint32 QueuingSocket::CompleteSend() {
    if (!m_sendRequest) return 0;
    // The error and byte count are read while the transfer is still attached to the request,
    // before Detach ends it.
    const bool ok = m_sendRequest->GetError() == 0;
    const uint32 sent = m_sendRequest->GetTransferred();
    Buffer* buffer = m_notifier->Detach(m_sendRequest);
    if (m_state != StateClosed && ok) Count(TransportStatistics::BitsSent, TransportStatistics::PacketsSent, sent);
    if (buffer) buffer->Release();
    m_sendBusy = false;
    // A failed send reports 0 bytes and is left out of the statistics, but the socket is free for
    // the next send either way.
    return ok ? sent : 0;
}

// Turns a finished receive into a packet that the caller must release, or returns null if it
// failed, was empty or could not be parsed. The socket does not post the next receive itself.
PacketIn* QueuingSocket::CompleteReceive() {
    if (!m_receiveRequest) return nullptr;
    const bool ok = m_receiveRequest->GetError() == 0;
    const uint32 received = m_receiveRequest->GetTransferred();
    const SocketAddress sender = m_receiveRequest->GetPeer();
    Buffer* buffer = m_notifier->Detach(m_receiveRequest);
    m_receivePosted = false;
    if (!buffer) return nullptr;
    PacketIn* packet = nullptr;
    if (m_state != StateClosed && ok) {
        Count(TransportStatistics::BitsReceived, TransportStatistics::PacketsReceived, received);
        // The buffer was allocated at full receive size; parsing must see only the bytes that
        // arrived.
        buffer->SetSize(received);
        m_lastSender = sender;
    }
    // An empty datagram is counted above but yields no packet, and nothing is delivered once
    // closing has begun.
    if ((m_state == StateOpen || m_state == StateBound) && ok && received > 0) {
        packet = new PacketIn;
        if (packet) {
            packet->SetPeerAddress(sender);
            if (!packet->FromBuffer(*buffer)) {
                // Data that is not a valid packet is first offered to the owner. The rejection is
                // logged only if there is no owner or OfferForeignPacket returns true.
                if (!m_owner || m_owner->OfferForeignPacket(*buffer, sender)) {
                    WChar address[32];
                    sender.GetAddressText(address, 32);
                    Log::PrintEvent(3, u"Received Invalid Packet of size %d from %s:%d,  Rejecting !",
                                    static_cast<int>(packet->GetTraceSize()), address,
                                    static_cast<int>(sender.GetPort()));
                }
                packet->Release();
                packet = nullptr;
            }
        }
    }
    buffer->Release();
    return packet;
}

}  // namespace Replication
