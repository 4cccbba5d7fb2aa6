// One non-blocking UDP socket of the transport, with one send and one
// receive in flight at a time.
#pragma once

#include "replication/Core/RefCountedObject.h"
#include "replication/Core/SocketAddress.h"

namespace Replication {

class IOCompletionNotifier;
class IORequest;
class PacketIn;
class PacketOut;
class UDPTransport;

class QueuingSocket : public RefCountedObject {
public:
    enum State : uint32 { StateOpen = 0, StateBound = 1, StateClosing = 2, StateClosed = 3 };

    QueuingSocket(IOCompletionNotifier* notifier, uint32 number, UDPTransport* owner = nullptr);
    ~QueuingSocket() override;

    bool Create();
    bool Bind(const SocketAddress& address);
    bool Open(const SocketAddress& address, uint16* port);
    bool SetReuseAddress(bool on);
    bool SetDebug(bool on);
    bool SetBroadcast(bool on);
    void Close();

    // Refused (false) while a send is in flight.
    bool SendPacket(const PacketOut& packet);
    bool PostReceive(uint32 bufferSize);
    bool IsSendComplete() const;
    bool IsReceiveComplete() const;
    uint32 CompleteSend();
    // The received packet (the caller's reference) or null: nothing came,
    // the datagram was empty, or it was not a valid packet.
    PacketIn* CompleteReceive();

    bool IsSendBusy() const { return m_sendBusy; }
    bool IsReceivePosted() const { return m_receivePosted; }
    bool HasRequests() const { return m_sendRequest && m_receiveRequest; }
    uint32 GetState() const { return m_state; }
    uint32 GetNumber() const { return m_number; }
    const SocketAddress& GetLocalAddress() const { return m_localAddress; }
    const SocketAddress& GetLastSender() const { return m_lastSender; }
    int GetHandle() const { return m_handle; }
    uint32 GetReceiveSize() const { return m_receiveSize; }
    void SetReceiveSize(uint32 size) { m_receiveSize = size; }
    uint16 GetUseCount() const { return m_useCount; }
    void SetUseCount(uint16 n) { m_useCount = n; }

private:
    void Count(uint32 bitsIndex, uint32 packetsIndex, uint32 bytes);

    uint32 m_state;
    uint32 m_number;
    SocketAddress m_localAddress;
    int m_handle;
    uint32 m_receiveSize;
    IORequest* m_receiveRequest;
    IORequest* m_sendRequest;
    IOCompletionNotifier* m_notifier;
    bool m_sendBusy;
    bool m_receivePosted;
    SocketAddress m_lastSender;
    UDPTransport* m_owner;
    uint16 m_useCount;
};

}  // namespace Replication
