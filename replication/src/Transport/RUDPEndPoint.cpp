/*
 * Runs one connection to one peer, from handshake through data and keep-alive to teardown.
 * Outgoing reliable packets enter m_window through SendPacket, leave through Transmit and are
 * retried from the transport's timeout queue until OnAcknowledge settles them or OnTimeout gives
 * up. Incoming packets enter at HandlePacket, wait in m_dispatch if reliable, and reach the
 * listener through Deliver. m_state follows the connection opened from here, m_accepted the one
 * opened by the peer. The transport lock guards this state, and blocking calls let go of it while
 * they wait.
 */
#include "replication/Transport/RUDPEndPoint.h"

#include "replication/Core/Buffer.h"
#include "replication/Core/CriticalSection.h"
#include "replication/Core/Platform.h"
#include "replication/Core/Scheduler.h"
#include "replication/Core/SystemError.h"
#include "replication/Transport/EndPointListener.h"
#include "replication/Transport/Packet.h"
#include "replication/Transport/RUDPSequence.h"
#include "replication/Transport/RUDPTransport.h"
#include "replication/Transport/TransportStatistics.h"

namespace Replication {

namespace {
// Session IDs come from the kernel's random source: one guessed from the
// clock would let a stranger who sees no traffic pass for the peer.
uint8 NewSessionID() {
    uint8 id = 0;
    while (id == 0) {
        if (!Platform::FillSecureRandom(&id, 1)) id = static_cast<uint8>(Time::GetLayerTime().GetValue());
        // Zero is reserved: HandlePacket reads it as a peer whose session is not known yet.
        if (id == 0) id = 1;
    }
    return id;
}
}  // namespace

RUDPEndPoint::RUDPEndPoint(RUDPTransport* transport, const StationURL& url, const SocketAddress& peer, uint16 localPort)
    : EndPoint(transport, url), m_localPort(localPort), m_peerStreamID(url.GetSID()), m_peer(peer),
      m_window(static_cast<uint16>(transport->GetOption(RUDPTransport::WindowSize))),
      m_silenceTimeout(transport->GetOption(RUDPTransport::SilenceTimeout)),
      m_keepAliveInterval(transport->GetOption(RUDPTransport::KeepAliveInterval)), m_sessionID(NewSessionID()) {
    // The SYN lacks the Reliable flag, so it never enters m_window; Connect sends it through
    // Transmit directly.
    m_syn = new PacketOut(this, PacketType::SYN, PacketFlag::NeedAck, nullptr);
}

// Queued packets name this end point as their owner, and ServiceTimeouts calls OnTimeout on it, so
// they must leave the timeout queue before it is gone.
RUDPEndPoint::~RUDPEndPoint() {
    RUDPTransport* transport = GetRUDPTransport();
    ScopedLock guard(transport->GetLock());
    StopKeepAlive();
    if (m_syn) {
        transport->GetTimeoutQueue().Remove(m_syn);
        m_syn->Release();
        m_syn = nullptr;
    }
    m_window.Clear([transport](PacketOut* p) { transport->GetTimeoutQueue().Remove(p); });
    DropReassembly();
    ClearPending();
    if (m_connectResponse) m_connectResponse->Release();
    m_connectResponse = nullptr;
}

RUDPTransport* RUDPEndPoint::GetRUDPTransport() const { return static_cast<RUDPTransport*>(m_transport); }

void RUDPEndPoint::Acquire() { GetRUDPTransport()->AcquireEndPoint(this); }
void RUDPEndPoint::GiveBack() { GetRUDPTransport()->ReleaseEndPoint(this); }

const WChar* RUDPEndPoint::GetStateName(uint32 state) {
    switch (state) {
    case NotConnected: return u"NotConnected";
    case Connecting: return u"Connecting";
    case Connected: return u"Connected";
    case Disconnecting: return u"Disconnecting";
    case Faulty: return u"Faulty";
    default: return u"Unknown state";
    }
}

// Changes these two values for this connection only. The transmission limit is read from the
// transport each time instead, so a change there reaches existing connections.
bool RUDPEndPoint::SetOption(uint32 number, uint32 value) {
    if (number == RUDPTransport::SilenceTimeout) m_silenceTimeout = value;
    else if (number == RUDPTransport::KeepAliveInterval) m_keepAliveInterval = value;
    else return false;
    return true;
}

bool RUDPEndPoint::GetOption(uint32 number, uint32& value) const {
    if (number == RUDPTransport::SilenceTimeout) value = m_silenceTimeout;
    else if (number == RUDPTransport::KeepAliveInterval) value = m_keepAliveInterval;
    else return false;
    return true;
}

uint32 RUDPEndPoint::GetMaxTransmissions() const { return GetRUDPTransport()->GetOption(RUDPTransport::MaxTransmissions); }

// Stamps the packet and settles its numbering. A reliable packet gets its sequence number from
// m_window.Add, which also takes a reference, so callers can release theirs even if the packet has
// to wait for room. Unreliable DATA counts on m_nextUnreliable, apart from the reliable order.
// Acknowledgements and pings keep the number already set on them.
void RUDPEndPoint::SendPacket(PacketOut* packet) {
    packet->SetPeerAddress(m_peer);
    packet->SetPacketSignature(m_outgoingSignature);
    packet->SetSessionID(m_sessionID);
    if (packet->HasFlag(PacketFlag::Reliable)) {
        if (packet->GetSendCount() == 0) m_window.Add(packet);
        SendNext();
        return;
    }
    if (packet->GetType() == PacketType::DATA && !packet->HasFlag(PacketFlag::Ack)) {
        packet->SetSequenceID(m_nextUnreliable);
        m_nextUnreliable = RUDPSequence::Add(m_nextUnreliable, 1);
    }
    GetRUDPTransport()->SendPacket(m_localPort, m_peerStreamID, packet);
}

void RUDPEndPoint::SendNext() {
    // Everything the window allows goes out: one packet per acknowledgement
    // would leave fewer in flight after every loss (the acknowledgements
    // that come while the oldest is missing open nothing), until one at a
    // time crosses the link.
    while (PacketOut* packet = m_window.NextToTransmit()) {
        m_lastSend = Time::GetLayerTime();
        Transmit(packet);
    }
}

// Sends a packet and arms its next retry. The wait grows with the send count: a round-trip timeout
// of 300, if above the floor, gives 300 after the first send, 600 after the second and 900 after
// the third.
void RUDPEndPoint::Transmit(PacketOut* packet) {
    RUDPTransport* transport = GetRUDPTransport();
    // A DISCONNECT must not overtake unconfirmed data. It goes back to the timeout queue with its
    // send count untouched, so waiting uses up none of its tries.
    if (packet->GetType() == PacketType::DISCONNECT && m_window.GetOutstandingData() > 0) {
        transport->GetTimeoutQueue().Add(packet);
        return;
    }
    const uint16 count = packet->IncrementSendCount();
    if (PacketTimer* timer = packet->GetTimer()) {
        const uint32 timeout = m_rtt.GetTimeout();
        timer->SetPeriod((timeout < MinRetransmissionTimeout ? MinRetransmissionTimeout : timeout) * count);
        transport->GetTimeoutQueue().Add(packet);
    }
    transport->SendPacket(m_localPort, m_peerStreamID, packet);
}

// Chooses between another try and giving up. With a limit of 5, the timeout after the fifth send
// gives up, and the packet is not queued again.
void RUDPEndPoint::OnTimeout(PacketOut* packet) {
    if (packet == m_keepAlive) {
        KeepAlive();
        return;
    }
    PacketTimer* timer = packet->GetTimer();
    if (packet->GetSendCount() >= GetMaxTransmissions() || (timer && timer->IsExpired())) {
        const uint8 type = packet->GetType();
        if (type == PacketType::DISCONNECT && m_state == Disconnecting) SetState(NotConnected);
        else if ((type == PacketType::CONNECT || type == PacketType::SYN) && m_state == Connecting) SetState(NotConnected);
        // A reliable packet that stays unacknowledged holds the window's
        // oldest sequence for good: the peer would keep every later packet
        // back while Send went on reporting success.
        else if (type == PacketType::DATA && packet->HasFlag(PacketFlag::Reliable)) Fault(FaultUndelivered);
        return;
    }
    Transmit(packet);
}

void RUDPEndPoint::OnAcknowledge(PacketIn* ack) {
    PacketOut* sent = m_window.Find(ack->GetSequenceID());
    if (!sent) return;
    // A packet sent more than once gives no sample, because the acknowledgement does not tell
    // which copy it answers.
    if (sent->GetSendCount() == 1 && ack->GetTime() >= sent->GetTime())
        m_rtt.AddSample(static_cast<uint32>((ack->GetTime() - sent->GetTime()).GetValue()));
    // This comes first because Acknowledge drops the window's reference, which may be the last
    // one.
    GetRUDPTransport()->GetTimeoutQueue().Remove(sent);
    m_window.Acknowledge(ack->GetSequenceID());
    SendNext();
}

// With a callback, this returns once the SYN is under way and SetState reports the result; without
// one, it blocks until the state leaves Connecting or the deadline passes. The payload is held by
// reference, but response is a bare pointer, so the caller must keep that buffer alive until the
// attempt ends.
Result RUDPEndPoint::Connect(Buffer* payload, Buffer* response, CompletionCallback callback, void* context, uint32 timeoutMs) {
    RUDPTransport* transport = GetRUDPTransport();
    const uint32 timeout = timeoutMs == NoTimeout ? LongestTimeout : timeoutMs;
    Time deadline;
    {
        ScopedLock guard(transport->GetLock());
        if ((!m_accepted && m_state != NotConnected) || m_state == Connecting || m_state == Connected)
            return REPL_RESULT(ResultCode::EndPointWrongState);
        // If the peer has already connected to this end point, its window, dispatch queue and
        // session are in use and must survive.
        if (!m_accepted) StartAfresh();
        if (!m_syn) return REPL_RESULT(ResultCode::TransportOperationFailed);
        m_connectSent = false;
        m_state = Connecting;
        ClearPending();
        if (payload) payload->AddRef();
        m_pending.payload = payload;
        m_pending.response = response;
        m_pending.callback = callback;
        m_pending.context = context;
        m_syn->GetTimer()->SetDeadline(timeout);
        m_syn->SetPeerAddress(m_peer);
        deadline = m_syn->GetTimer()->GetDeadline();
        transport->GetTimeoutQueue().Remove(m_syn);
        Transmit(m_syn);
    }
    if (callback) return REPL_RESULT(ResultCode::Success);
    WaitWhile(Connecting, deadline);
    ScopedLock guard(transport->GetLock());
    ClearPending();
    if (m_state != Connected) {
        if (m_state == Connecting) transport->GetTimeoutQueue().Remove(m_syn);
        m_state = NotConnected;
        return REPL_RESULT(ResultCode::TransportStateTimeout);
    }
    return REPL_RESULT(ResultCode::Success);
}

// Polls with the lock held only for each look at m_state, because HandlePacket needs the same lock
// to change it. The second look saves a sleep when the jobs just run have brought the answer.
void RUDPEndPoint::WaitWhile(uint32 state, Time deadline) {
    RUDPTransport* transport = GetRUDPTransport();
    for (;;) {
        {
            ScopedLock guard(transport->GetLock());
            if (m_state != state) return;
        }
        if (Time::GetLayerTime() >= deadline) {
            REPL_SIGNAL(ResultCode::Timeout);
            return;
        }
        Scheduler::KickPerPassJobs();
        {
            ScopedLock guard(transport->GetLock());
            if (m_state != state) return;
        }
        Time::Sleep(WaitStep);
    }
}

Result RUDPEndPoint::Disconnect(CompletionCallback callback, void* context, uint32 timeoutMs) {
    RUDPTransport* transport = GetRUDPTransport();
    const uint32 timeout = timeoutMs == NoTimeout ? LongestTimeout : timeoutMs;
    Time deadline;
    {
        ScopedLock guard(transport->GetLock());
        if (m_state != Connected) return REPL_RESULT(ResultCode::EndPointWrongState);
        m_state = Disconnecting;
        ClearPending();
        m_pending.callback = callback;
        m_pending.context = context;
        PacketOut* packet = new PacketOut(this, PacketType::DISCONNECT, PacketFlag::Reliable | PacketFlag::NeedAck, nullptr);
        if (!packet) return REPL_RESULT(ResultCode::TransportOperationFailed);
        packet->GetTimer()->SetDeadline(timeout);
        // Transmit may park the packet before its first send; this period then sets when it is
        // looked at again.
        packet->GetTimer()->SetPeriod(DisconnectPeriod);
        deadline = packet->GetTimer()->GetDeadline();
        SendPacket(packet);
        packet->Release();
    }
    if (callback) return REPL_RESULT(ResultCode::Success);
    WaitWhile(Disconnecting, deadline);
    ScopedLock guard(transport->GetLock());
    ClearPending();
    if (m_state != NotConnected) {
        m_state = NotConnected;
        return REPL_RESULT(ResultCode::TransportStateTimeout);
    }
    return REPL_RESULT(ResultCode::Success);
}

bool RUDPEndPoint::RenumberForTest(uint16 first) {
    ScopedLock guard(GetRUDPTransport()->GetLock());
    // Both are checked before either is changed, so a refusal here leaves both numberings as they
    // were.
    if (m_window.GetHeldCount() || m_dispatch.GetHeldCount()) return false;
    return m_window.Renumber(first) && m_dispatch.Renumber(first);
}

// Splits a message into datagram-sized pieces and sends each as its own packet. The accepting side
// may send on m_accepted alone, without being in the Connected state. Unreliable messages must fit
// one piece, since Deliver does not join unreliable packets.
Result RUDPEndPoint::Send(const Buffer& message, uint32 options) {
    RUDPTransport* transport = GetRUDPTransport();
    ScopedLock guard(transport->GetLock());
    if (m_state != Connected && !m_accepted) return REPL_RESULT(ResultCode::EndPointWrongState);
    const uint32 piece = transport->GetMaxDatagramSize() - Packet::TraceOverhead;
    const bool reliable = (options & SendReliable) != 0;
    uint8 flags = reliable ? static_cast<uint8>(PacketFlag::Reliable | PacketFlag::NeedAck) : 0;
    if (options & SendFlagV) flags |= PacketFlag::V;
    const uint32 size = message.GetSize();
    if (!reliable && size > piece) return REPL_RESULT(ResultCode::InvalidArgument);
    // With a piece of 1000, a message of 2500 gives (2500 + 999) / 1000 = 3 pieces of 1000, 1000
    // and 500 bytes, with fragment IDs 1, 2 and 0. An empty message still takes one packet. The
    // room check below precedes the first piece, so a message refused there is not left half
    // queued.
    const uint32 pieces = size <= piece ? 1 : (size + piece - 1) / piece;
    // Past this the window could no longer number its packets unambiguously.
    if (reliable && m_window.GetHeldCount() + pieces > RUDPSlidingWindow::MaxHeld)
        return REPL_RESULT(ResultCode::TransportOperationFailed);
    uint8 fragment = 0;
    for (uint32 i = 0; i < pieces; ++i) {
        const uint32 offset = i * piece;
        const uint32 length = size - offset < piece ? size - offset : piece;
        Buffer* bytes = new Buffer(length ? length : 1);
        if (!bytes) return REPL_RESULT(ResultCode::TransportOperationFailed);
        if (length) bytes->WriteAt(message.GetData() + offset, length, 0);
        PacketOut* packet = new PacketOut(this, PacketType::DATA, flags, bytes);
        bytes->Release();
        if (!packet) return REPL_RESULT(ResultCode::TransportOperationFailed);
        if (i + 1 < pieces) {
            // 0 marks the last or only piece, so the count wraps from 255 to 1.
            fragment = static_cast<uint8>(fragment == 255 ? 1 : fragment + 1);
            packet->SetFragmentID(fragment);
        } else {
            packet->SetFragmentID(0);
        }
        SendPacket(packet);
        packet->Release();
    }
    return REPL_RESULT(ResultCode::Success);
}

void RUDPEndPoint::HandlePacket(PacketIn* packet) {
    ScopedLock guard(GetRUDPTransport()->GetLock());
    // The end point may retire itself below; it lives until we are done.
    AddRef();
    const uint8 type = packet->GetType();
    const bool ack = packet->HasFlag(PacketFlag::Ack);
    // Both packets carry the signature the peer expects on what we send. It is stored before the
    // answer below is built, because SendPacket stamps it on that answer.
    if ((type == PacketType::SYN && ack) || (type == PacketType::CONNECT && !ack))
        m_outgoingSignature = packet->GetConnectionSignature();
    // The first packet other than a SYN fixes the peer's session ID. A different ID later marks a
    // leftover, which is dropped, but on a CONNECT request it means the peer has started over, so
    // the old connection is faulted.
    if (type != PacketType::SYN) {
        if (m_peerSessionID == 0) {
            m_peerSessionID = packet->GetSessionID();
        } else if (m_peerSessionID != packet->GetSessionID()) {
            if (type == PacketType::CONNECT && !ack) Fault(FaultSessionChanged);
            Release();
            return;
        }
    }
    const bool reliable = packet->HasFlag(PacketFlag::Reliable);
    // A reliable packet too far ahead is neither kept nor acknowledged: an
    // acknowledgement would make the peer forget a packet we never deliver.
    if (reliable && !m_dispatch.IsAcceptable(packet->GetSequenceID())) {
        Release();
        return;
    }
    // A packet already delivered is acknowledged again, since the first answer may have been lost;
    // m_dispatch.Add then ignores the copy.
    if (packet->HasFlag(PacketFlag::NeedAck)) {
        Buffer* payload = nullptr;
        // A repeated CONNECT does not go to the listener again, so it is answered with the buffer
        // kept from the first one rather than with its own payload.
        if (type == PacketType::CONNECT) payload = m_connectResponse ? m_connectResponse : packet->GetPayload();
        PacketOut* answer = new PacketOut(this, type, PacketFlag::Ack, payload);
        if (answer) {
            answer->SetSequenceID(packet->GetSequenceID());
            answer->SetFragmentID(packet->GetFragmentID());
            SendPacket(answer);
            answer->Release();
        }
    }
    // Packets dropped above do not get here, so a stray from another session cannot postpone the
    // silence fault.
    m_lastReceive = Time::GetLayerTime();
    if (reliable) m_dispatch.Add(packet);
    RUDPTransport* transport = GetRUDPTransport();
    switch (type) {
    case PacketType::SYN:
        // m_connectSent lets one SYN answer per attempt start a CONNECT. That CONNECT gives the
        // peer the signature we will demand of it and inherits the SYN's deadline, so both steps
        // share the caller's timeout.
        if (ack && m_state == Connecting && !m_connectSent) {
            PacketOut* connect = new PacketOut(this, PacketType::CONNECT, PacketFlag::Reliable | PacketFlag::NeedAck, m_pending.payload);
            if (connect) {
                connect->SetConnectionSignature(transport->Sign(m_peer));
                connect->GetTimer()->SetDeadlineAt(m_syn->GetTimer()->GetDeadline());
                transport->GetTimeoutQueue().Remove(m_syn);
                m_connectSent = true;
                SendPacket(connect);
                connect->Release();
            }
        }
        break;
    case PacketType::CONNECT:
        if (ack) {
            if (m_state == Connecting) {
                // The response is filled before SetState, whose callback may read it.
                if (m_pending.response) {
                    Buffer* answer = packet->GetPayload();
                    m_pending.response->Clear();
                    if (answer) m_pending.response->Append(*answer);
                    m_pending.response = nullptr;
                }
                OnAcknowledge(packet);
                SetState(Connected);
            }
        } else {
            if (!m_accepted && !m_connectResponse && packet->GetPayload()) {
                m_connectResponse = packet->GetPayload();
                m_connectResponse->AddRef();
            }
            m_accepted = true;
        }
        StartKeepAlive();
        break;
    case PacketType::DATA:
        if (ack) {
            OnAcknowledge(packet);
        } else if (!reliable) {
            // Expecting 5 and getting 8 gives d = 3: three packets count as lost and 9 is expected
            // next. If 6 then turns up, d = -3 takes one loss back, and the packet is still
            // delivered.
            const int32 d = RUDPSequence::Difference(packet->GetSequenceID(), m_expectedUnreliable);
            if (TransportStatistics* stats = transport->GetStatistics())
                stats->Add(TransportStatistics::PacketsLost, d < 0 ? -1 : d);
            if (d >= 0) m_expectedUnreliable = RUDPSequence::Add(packet->GetSequenceID(), 1);
            Deliver(packet);
        }
        break;
    case PacketType::DISCONNECT:
        if (ack) {
            if (m_state == Disconnecting) SetState(NotConnected);
            OnAcknowledge(packet);
        } else {
            // This need not wait its turn in m_dispatch, because the sender's Transmit holds a
            // DISCONNECT back while data is outstanding. m_accepted is cleared before Retire,
            // which leaves accepted end points alone; wasAccepted keeps a repeat from reaching the
            // listener twice.
            const bool wasAccepted = m_accepted;
            m_accepted = false;
            StopKeepAlive();
            if (wasAccepted && m_listener) m_listener->EndPointDisconnected(this);
            transport->Retire(this);
        }
        break;
    case PacketType::PING:
        // KeepAlive renumbers each ping, so a late answer to an earlier one gives no false sample.
        if (ack && m_keepAlive && packet->GetSequenceID() == m_keepAlive->GetSequenceID() &&
            packet->GetTime() >= m_keepAlive->GetTime())
            m_rtt.AddSample(static_cast<uint32>((packet->GetTime() - m_keepAlive->GetTime()).GetValue()));
        break;
    default:
        break;
    }
    DeliverInOrder();
    Release();
}

// One arrival can close a gap and free several packets behind it. CONNECT and DISCONNECT also hold
// sequence numbers; they took effect in HandlePacket and are only removed in turn here.
void RUDPEndPoint::DeliverInOrder() {
    while (PacketIn* next = m_dispatch.TakeNext()) {
        if (next->GetType() == PacketType::DATA) Deliver(next);
        next->Release();
    }
}

void RUDPEndPoint::DropReassembly() {
    if (m_reassembly) m_reassembly->Release();
    m_reassembly = nullptr;
    m_nextFragment = 1;
}

// Passes unreliable payloads straight up and joins reliable ones into messages. For fragments 1, 2
// and 0, the first starts m_reassembly and makes 2 the next expected, the second is appended, and
// 0 is appended and completes the message. An unsplit message is a lone 0, which starts and
// completes it in one call.
void RUDPEndPoint::Deliver(PacketIn* packet) {
    Buffer* payload = packet->GetPayload();
    if (!payload) return;
    if (!packet->HasFlag(PacketFlag::Reliable)) {
        if (m_listener) m_listener->DataReceived(this, payload);
        return;
    }
    const uint8 fragment = packet->GetFragmentID();
    if (m_skipToEnd) {
        // The tail of a message whose middle went wrong is not a message of
        // its own: handing it up would deliver a corrupt one.
        if (fragment == 0) m_skipToEnd = false;
        return;
    }
    bool fresh = false;
    if (!m_reassembly) {
        m_reassembly = new Buffer(*payload);
        if (!m_reassembly) return;
        fresh = true;
    }
    if (fragment != 0 && fragment != m_nextFragment) {
        DropReassembly();
        m_skipToEnd = true;
        return;
    }
    if (!fresh) {
        if (m_reassembly->GetSize() + payload->GetSize() > MaxMessageSize) {
            DropReassembly();
            // If the piece that broke the limit was the last, the next packet starts a new message
            // and must not be skipped.
            m_skipToEnd = fragment != 0;
            return;
        }
        m_reassembly->Append(*payload);
    }
    if (fragment != 0) {
        m_nextFragment = static_cast<uint8>(fragment == 255 ? 1 : fragment + 1);
        return;
    }
    // The message is detached before the listener runs: should the listener reset this end point,
    // DropReassembly must not release the buffer being read.
    Buffer* message = m_reassembly;
    m_reassembly = nullptr;
    m_nextFragment = 1;
    if (m_listener) m_listener->DataReceived(this, message);
    message->Release();
}

void RUDPEndPoint::StartKeepAlive() {
    if (m_keepAlive) return;
    // Silence is watched even with the keep-alive off: a peer that vanished
    // must not hold its connection for ever.
    const uint32 period = m_keepAliveInterval ? m_keepAliveInterval : m_silenceTimeout;
    if (period == 0) return;
    m_keepAlive = new PacketOut(this, PacketType::PING, PacketFlag::NeedAck, nullptr);
    if (!m_keepAlive) return;
    m_keepAlive->GetTimer()->SetPeriod(period);
    GetRUDPTransport()->GetTimeoutQueue().Add(m_keepAlive);
}

void RUDPEndPoint::StopKeepAlive() {
    if (!m_keepAlive) return;
    GetRUDPTransport()->GetTimeoutQueue().Remove(m_keepAlive);
    m_keepAlive->Release();
    m_keepAlive = nullptr;
}

// Runs when the ping's timer ends. Silence is checked first; then a ping goes out if the window
// has sent nothing new for the interval, and the packet is queued for the next turn. With the
// interval at 0 it only watches for silence.
void RUDPEndPoint::KeepAlive() {
    const Time now = Time::GetLayerTime();
    if (m_silenceTimeout && now > m_lastReceive && (now - m_lastReceive).GetValue() > m_silenceTimeout) {
        Fault(FaultSilence);
        return;
    }
    if (m_keepAliveInterval && (m_lastSend.GetValue() == 0 || (now > m_lastSend && (now - m_lastSend).GetValue() > m_keepAliveInterval))) {
        m_keepAlive->SetSequenceID(RUDPSequence::Add(m_keepAlive->GetSequenceID(), 1));
        SendPacket(m_keepAlive);
    }
    if (m_state != Faulty && m_keepAlive) GetRUDPTransport()->GetTimeoutQueue().Add(m_keepAlive);
}

// Ends a connection in either direction; if there is none, only a pending connect is failed.
// m_accepted is cleared before Retire, which would otherwise refuse. The extra reference keeps the
// end point alive while the callback and the listener run.
void RUDPEndPoint::Fault(uint8 reason) {
    if (m_state != Connected && !m_accepted) {
        if (m_state == Connecting) SetState(NotConnected);
        return;
    }
    AddRef();
    SetState(Faulty);
    StopKeepAlive();
    if (m_listener) m_listener->EndPointFaulted(this, reason);
    m_accepted = false;
    GetRUDPTransport()->Retire(this);
    Release();
}

// Clears what an earlier attempt left, so numbering starts over. The new session ID lets the peer
// tell this attempt from the last: it sees a CONNECT with a changed ID and faults the old
// connection.
void RUDPEndPoint::StartAfresh() {
    RUDPTransport* transport = GetRUDPTransport();
    StopKeepAlive();
    // A fresh SYN: the old one's send count and timer belong to the old try.
    if (m_syn) {
        transport->GetTimeoutQueue().Remove(m_syn);
        m_syn->Release();
    }
    m_syn = new PacketOut(this, PacketType::SYN, PacketFlag::NeedAck, nullptr);
    m_window.Reset([transport](PacketOut* p) { transport->GetTimeoutQueue().Remove(p); });
    m_dispatch.Reset();
    DropReassembly();
    m_skipToEnd = false;
    m_nextUnreliable = 0;
    m_expectedUnreliable = 0;
    m_peerSessionID = 0;
    m_outgoingSignature = 0;
    m_sessionID = NewSessionID();
    m_lastSend = Time();
    m_lastReceive = Time();
    if (m_connectResponse) m_connectResponse->Release();
    m_connectResponse = nullptr;
}

// Only the payload is reference-counted here; response belongs to the caller and is just
// forgotten.
void RUDPEndPoint::ClearPending() {
    if (m_pending.payload) m_pending.payload->Release();
    m_pending = PendingOperation();
}

void RUDPEndPoint::SetState(uint32 state) {
    const uint32 old = m_state;
    m_state = state;
    if (!m_pending.callback) return;
    Result result = REPL_RESULT(ResultCode::TransportOperationFailed);
    if (old == Connecting && state == Connected) result = REPL_RESULT(ResultCode::Success);
    else if (old == Disconnecting && state == NotConnected) result = REPL_RESULT(ResultCode::Success);
    // Copied and cleared before the call, so the callback can start another operation without
    // having it wiped, and the old one is not reported twice. When reached from HandlePacket, the
    // callback runs under the transport lock.
    CompletionCallback callback = m_pending.callback;
    void* context = m_pending.context;
    ClearPending();
    callback(this, result, context);
}

}  // namespace Replication
