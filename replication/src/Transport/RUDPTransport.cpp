/*
 * Carries many connections over one stream of a shared root transport. ReceivePacket checks the
 * signature of an incoming packet, finds or creates the end point for its address and stream ID,
 * and hands the packet on; SendPacket is the way out. Service has to be called regularly, since it
 * drives retransmission and deletes retired end points. An end point lives in m_table until it has
 * neither users nor an accepted connection, then in m_retired until a later Service. One lock,
 * shared with the scheduler where there is one, covers these structures.
 */
#include "replication/Transport/RUDPTransport.h"

#include "replication/Core/Buffer.h"
#include "replication/Core/Core.h"
#include "replication/Core/CriticalSection.h"
#include "replication/Core/Log.h"
#include "replication/Core/Scheduler.h"
#include "replication/Transport/Network.h"
#include "replication/Transport/Packet.h"
#include "replication/Transport/RUDPEndPoint.h"
#include "replication/Transport/StationURL.h"
#include "replication/Transport/TransportSignatureGenerator.h"
#include "replication/Transport/UDPTransport.h"

#include <atomic>

namespace Replication {

namespace {
// Shared by all transports in the process; -1 means no limit.
std::atomic<int32> g_connectionLimit{-1};
MutexPrimitive& FallbackLock() {
    static MutexPrimitive lock;
    return lock;
}
}  // namespace

void RUDPTransport::SetConnectionLimit(int32 limit) { g_connectionLimit.store(limit); }
int32 RUDPTransport::GetConnectionLimit() { return g_connectionLimit.load(); }

RUDPTransport::RUDPTransport(uint8 streamType, RootTransport* underlying)
    : Transport(streamType, underlying), m_maxTransmissions(DefaultMaxTransmissions),
      m_keepAliveInterval(DefaultKeepAliveInterval), m_silenceTimeout(DefaultSilenceTimeout),
      m_windowSize(DefaultWindowSize), m_connections(u"RUDP Connections", 60000),
      m_signatures(new TransportSignatureGenerator), m_core(Core::Acquire()), m_registered(false),
      m_ownsPort(false), m_port(0), m_synWindowStart(0), m_synAnswers(0) {}

// Retired end points are included because they stay alive, and keep their listener, until
// DeleteRetired releases them.
void RUDPTransport::ForgetListeners(const TransportListener* listener, const EndPointListener* endPointListener) {
    // Packets are handed on under this lock: none is delivered half-way.
    ScopedLock guard(GetLock());
    Transport::ForgetListeners(listener, endPointListener);
    if (!endPointListener) return;
    for (auto& entry : m_table) entry.second->ForgetListener(endPointListener);
    for (RUDPEndPoint* endPoint : m_retired) endPoint->ForgetListener(endPointListener);
}

// Stop comes first, to unregister the stream before the end points go. Their destructors use the
// transport's lock and timeout queue, so m_core, from which GetLock finds the scheduler, is given
// up only afterwards. The table is swapped out so that a lookup made during the releases finds it
// empty.
RUDPTransport::~RUDPTransport() {
    Stop();
    {
        ScopedLock guard(GetLock());
        Table table;
        table.swap(m_table);
        for (auto& entry : table) entry.second->Release();
        for (RUDPEndPoint* endPoint : m_retired) endPoint->Release();
        m_retired.clear();
    }
    delete m_signatures;
    m_signatures = nullptr;
    if (m_core) Core::ReleaseCore();
    m_core = nullptr;
}

// The lock must allow nested use by one thread: ReceivePacket, for instance, holds it while
// calling FindEndPoint, which takes it again.
MutexPrimitive& RUDPTransport::GetLock() {
    Scheduler* scheduler = m_core ? m_core->GetScheduler() : nullptr;
    return scheduler ? scheduler->GetDispatchLock() : FallbackLock();
}

// Can be called again after a partial failure, since the steps already done are skipped.
// RegisterStream reports the stream ID actually assigned, which replaces the one asked for.
Result RUDPTransport::Start() {
    const Result base = Transport::Start();
    if (!base) return base;
    if (!m_underlying) {
        Network* network = Network::GetCurrent();
        m_underlying = network ? network->GetTransport() : nullptr;
    }
    if (!m_underlying) return REPL_RESULT(ResultCode::TransportOperationFailed);
    if (!m_registered) {
        uint8 id = 0;
        if (!m_underlying->RegisterStream(this, m_streamType, m_localStreamID, &id))
            return REPL_RESULT(ResultCode::TransportOperationFailed);
        m_localStreamID = id;
        m_registered = true;
    }
    // A port already open on the root transport is shared and left alone. m_ownsPort records that
    // this transport opened one itself, so that Stop closes only that.
    if (m_underlying->GetMainPort() == 0) {
        uint16 port = 0;
        // Another station of this machine may hold the well-known port: this
        // one still reaches its peers, and finds and joins their sessions, from
        // a port the system picks.
        if (!m_underlying->OpenPort(Network::GetDefaultPort(), &port, true, 0) &&
            (Network::GetDefaultPort() == 0 || !m_underlying->OpenPort(0, &port, true, 0)))
            return REPL_RESULT(ResultCode::TransportOperationFailed);
        m_ownsPort = true;
        m_port = port;
    }
    return REPL_RESULT(ResultCode::Success);
}

Result RUDPTransport::Stop() {
    if (m_underlying && m_registered) {
        m_underlying->UnregisterStream(m_streamType, m_localStreamID);
        m_registered = false;
    }
    if (m_underlying && m_ownsPort) {
        m_underlying->ClosePort(m_port);
        m_ownsPort = false;
    }
    return REPL_RESULT(ResultCode::Success);
}

uint16 RUDPTransport::GetDefaultPort() const { return m_underlying ? m_underlying->GetMainPort() : 0; }

uint32 RUDPTransport::GetMaxDatagramSize() const {
    return m_underlying ? m_underlying->GetMaxDatagramSize() : RootTransport::DefaultMaxDatagramSize;
}

// The signature depends on the peer's address and port. A peer learns it from our SYN answer or
// CONNECT and must put it on its later packets, which shows that it receives what is sent to that
// address.
uint32 RUDPTransport::Sign(const SocketAddress& peer) { return m_signatures->Sign(peer.GetAddress(), peer.GetPort()); }

bool RUDPTransport::SendPacket(uint16 localPort, uint8 peerStreamID, PacketOut* packet) {
    if (!m_underlying) return false;
    return m_underlying->Send(localPort, m_streamType, m_localStreamID, peerStreamID, packet);
}

// The port is ignored, so a host cannot get round PerAddressLimit by using many ports.
uint32 RUDPTransport::CountForAddress(const SocketAddress& peer) const {
    uint32 count = 0;
    for (const auto& entry : m_table)
        if (entry.first.address.GetAddress() == peer.GetAddress()) ++count;
    return count;
}

// Adds no user, so the pointer is only good while the caller keeps the lock or has its own hold on
// the end point.
RUDPEndPoint* RUDPTransport::FindEndPoint(const SocketAddress& peer, uint8 peerStreamID) {
    ScopedLock guard(GetLock());
    auto it = m_table.find(Key{peer, peerStreamID});
    return it == m_table.end() ? nullptr : it->second;
}

// The limits apply only to end points created on a peer's request; those opened from this side are
// not held to them. The reference from new belongs to the table and moves to m_retired with the
// end point. Users are counted apart from references.
RUDPEndPoint* RUDPTransport::FindOrCreate(const SocketAddress& peer, uint8 peerStreamID, uint16 localPort, bool forPeer) {
    ScopedLock guard(GetLock());
    auto it = m_table.find(Key{peer, peerStreamID});
    if (it != m_table.end()) return it->second;
    if (forPeer) {
        if (m_table.size() >= HardConnectionLimit || CountForAddress(peer) >= PerAddressLimit) return nullptr;
    }
    StationURL url(u"rudp:/");
    if (!url.FromSocketAddress(peer)) return nullptr;
    url.SetSID(peerStreamID);
    RUDPEndPoint* endPoint = new RUDPEndPoint(this, url, peer, localPort);
    if (!endPoint) return nullptr;
    m_table.emplace(Key{peer, peerStreamID}, endPoint);
    m_connections.Increase(1);
    return endPoint;
}

void RUDPTransport::AcquireEndPoint(RUDPEndPoint* endPoint) {
    ScopedLock guard(GetLock());
    if (endPoint) endPoint->AddUser();
}

// The user added here must be given back through ReleaseEndPoint, or the end point can never be
// retired.
RUDPEndPoint* RUDPTransport::GetEndPoint(const StationURL& url) {
    SocketAddress peer;
    if (!url.ToPeerSocketAddress(peer)) return nullptr;
    ScopedLock guard(GetLock());
    RUDPEndPoint* endPoint = FindOrCreate(peer, url.GetSID(), GetDefaultPort(), false);
    if (endPoint) endPoint->AddUser();
    return endPoint;
}

// Searches the whole table, since the key holds only address and stream ID. The end point found
// gains a user, which the caller must give back.
RUDPEndPoint* RUDPTransport::FindEndPointByCID(uint32 cid) {
    ScopedLock guard(GetLock());
    for (auto& entry : m_table)
        if (entry.second->GetCID() == cid) {
            entry.second->AddUser();
            return entry.second;
        }
    return nullptr;
}

RUDPEndPoint* RUDPTransport::FindEndPointByPID(uint32 pid) {
    ScopedLock guard(GetLock());
    for (auto& entry : m_table)
        if (entry.second->GetPID() == pid) {
            entry.second->AddUser();
            return entry.second;
        }
    return nullptr;
}

void RUDPTransport::ReleaseEndPoint(RUDPEndPoint* endPoint) {
    if (!endPoint) return;
    ScopedLock guard(GetLock());
    endPoint->RemoveUser();
    Retire(endPoint);
}

// Takes an end point out of the table once nothing needs it, and otherwise does nothing. If a
// connection faults while two users remain, this call leaves it in place, and the second
// ReleaseEndPoint retires it. Deletion is put off because the caller may be one of the end point's
// own methods. With the key free, the same peer can be given a new end point at once.
void RUDPTransport::Retire(RUDPEndPoint* endPoint) {
    ScopedLock guard(GetLock());
    if (endPoint->GetUserCount() != 0 || endPoint->IsAccepted()) return;
    for (auto it = m_table.begin(); it != m_table.end(); ++it)
        if (it->second == endPoint) {
            m_table.erase(it);
            m_connections.Decrease(1);
            m_retired.push_back(endPoint);
            return;
        }
}

// The list is swapped out first, so that end points still in use can be pushed back onto m_retired
// without disturbing the loop.
void RUDPTransport::DeleteRetired() {
    ScopedLock guard(GetLock());
    std::vector<RUDPEndPoint*, LayerAllocator<RUDPEndPoint*>> retired;
    retired.swap(m_retired);
    // One that gained a user after it was retired (a message it delivered on
    // its way out is still being handled) waits until that user is done.
    for (RUDPEndPoint* endPoint : retired) {
        if (endPoint->GetUserCount() == 0) endPoint->Release();
        else m_retired.push_back(endPoint);
    }
}

void RUDPTransport::Hand(RUDPEndPoint* endPoint, PacketIn* packet) {
    if (endPoint && !endPoint->IsFaulty()) endPoint->HandlePacket(packet);
}

// Replies without creating an end point, so a SYN costs no lasting memory. The signature goes to
// the address the packet claims, and only someone who receives it there can follow with a CONNECT
// that passes ReceivePacket.
void RUDPTransport::AnswerSyn(uint16 localPort, uint8 peerStreamID, PacketIn* packet, uint32 signature) {
    // The answer costs us a datagram for each one a stranger sends, so a
    // flood is cut to a fixed rate.
    const uint64 now = Time::GetLayerTime().GetValue();
    // Counts in windows of 1000: one opened at 5000 still covers 5999, and 6000 opens the next. A
    // clock that has gone backwards also opens a new window, so answers are not held up until it
    // catches up.
    if (now - m_synWindowStart >= 1000 || now < m_synWindowStart) {
        m_synWindowStart = now;
        m_synAnswers = 0;
    }
    if (m_synAnswers >= SynAnswersPerSecond) return;
    ++m_synAnswers;
    PacketOut* answer = new PacketOut(nullptr, PacketType::SYN, PacketFlag::Ack, nullptr);
    if (!answer) return;
    answer->SetSequenceID(packet->GetSequenceID());
    answer->SetConnectionSignature(signature);
    answer->SetPeerAddress(packet->GetPeerAddress());
    SendPacket(localPort, peerStreamID, answer);
    answer->Release();
}

// Asks the listener once per connection: a repeated CONNECT finds the end point already accepted
// and goes straight on to HandlePacket, which answers it again. On refusal, Retire removes the end
// point unless local users still hold it.
RUDPEndPoint* RUDPTransport::Accept(const SocketAddress& peer, PacketIn* packet, uint16 localPort, uint8 peerStreamID) {
    RUDPEndPoint* existing = FindEndPoint(peer, peerStreamID);
    RUDPEndPoint* endPoint = existing ? existing : FindOrCreate(peer, peerStreamID, localPort, true);
    if (!endPoint) return nullptr;
    if (endPoint->IsAccepted()) return endPoint;
    if (!m_listener) return endPoint;
    // The listener always gets a buffer to answer in, even for an empty request.
    if (m_listener->OnConnectionRequest(this, endPoint->GetURL(), packet->GetPayload(), endPoint)) return endPoint;
    Retire(endPoint);
    return nullptr;
}

// Returns false only for a bad signature; a packet that is malformed or finds no end point still
// counts as taken.
bool RUDPTransport::ReceivePacket(uint16 localPort, uint8 peerStreamID, PacketIn* packet) {
    if (!packet) return true;
    ScopedLock guard(GetLock());
    const SocketAddress& peer = packet->GetPeerAddress();
    const uint32 signature = Sign(peer);
    const uint8 type = packet->GetType();
    // SYN and USER are exempt because their senders may not have been given a signature yet: SYN
    // asks for one, and USER needs no connection.
    if (packet->GetPacketSignature() != signature && type != PacketType::SYN && type != PacketType::USER) {
        WChar address[StationURL::ValueCapacity] = {0};
        peer.GetAddressText(address, StationURL::ValueCapacity);
        Log::PrintEvent(3, u"%d: Bad Signature (%x,%x), Packet size %d from %s:%d, Dropped !", localPort,
                        packet->GetPacketSignature(), signature, packet->GetTraceSize(), address, peer.GetPort());
        return false;
    }
    const bool ack = packet->HasFlag(PacketFlag::Ack);
    // Only now, behind the signature check, is a payload decoded; the
    // stateless SYN answer never looks at it.
    if (!(type == PacketType::SYN && !ack) && !packet->DecodePayload()) {
        WChar address[StationURL::ValueCapacity] = {0};
        peer.GetAddressText(address, StationURL::ValueCapacity);
        Log::PrintEvent(3, u"Received Invalid Packet of size %d from %s:%d,  Rejecting !",
                        static_cast<int>(packet->GetTraceSize()), address, static_cast<int>(peer.GetPort()));
        return true;
    }
    switch (type) {
    case PacketType::SYN:
        if (ack) Hand(FindEndPoint(peer, peerStreamID), packet);
        else AnswerSyn(localPort, peerStreamID, packet, signature);
        break;
    case PacketType::CONNECT:
        if (ack) {
            Hand(FindEndPoint(peer, peerStreamID), packet);
        } else {
            // The count covers the whole table, so end points opened from this side use up the
            // limit as well.
            const int32 limit = GetConnectionLimit();
            if (limit == -1 || m_connections.GetCurrent() < limit) Hand(Accept(peer, packet, localPort, peerStreamID), packet);
        }
        break;
    case PacketType::USER:
        if (m_listener) {
            StationURL sender(u"rudp:/");
            sender.FromSocketAddress(peer);
            sender.SetSID(peerStreamID);
            // The listener gets null for an empty payload as well as for a missing one.
            Buffer* payload = packet->GetPayload();
            m_listener->OnUserPacket(this, payload && payload->GetSize() ? payload : nullptr, sender);
        }
        break;
    default:
        Hand(FindEndPoint(peer, peerStreamID), packet);
        break;
    }
    return true;
}

// The reference that TakeDue hands over is released after the owner has had its turn, even if
// OnTimeout has queued the packet again. Packets without an owner are simply let go.
void RUDPTransport::ServiceTimeouts() {
    while (PacketOut* packet = m_timeouts.TakeDue()) {
        RUDPEndPoint* owner = static_cast<RUDPEndPoint*>(packet->GetOwner());
        if (owner) owner->OnTimeout(packet);
        packet->Release();
    }
}

// Timeouts run at most once per service period, however often this is called: with a period of 20
// and a last run at 1000, a call at 1020 does nothing and one at 1021 runs them. The first call
// only records the time. Retired end points are looked at on each call.
void RUDPTransport::Service() {
    ScopedLock guard(GetLock());
    const Time now = Time::GetLayerTime();
    if (m_lastService.GetValue() == 0) {
        m_lastService = now;
    } else {
        const uint32 period = m_underlying ? m_underlying->GetServicePeriod() : RootTransport::DefaultServicePeriod;
        if (now > m_lastService && (now - m_lastService).GetValue() > period) {
            m_lastService = now;
            ServiceTimeouts();
        }
    }
    DeleteRetired();
}

// Sends one datagram outside any connection. It is not retried and carries no signature set here.
// It is addressed to our own stream ID, so the receiver must have registered its stream under the
// same number.
Result RUDPTransport::SendUser(const StationURL& url, Buffer* payload) {
    SocketAddress peer;
    if (!url.ToSocketAddress(peer)) return REPL_RESULT(ResultCode::InvalidStationURL);
    if (!payload) return REPL_RESULT(ResultCode::InvalidArgument);
    PacketOut* packet = new PacketOut(nullptr, PacketType::USER, 0, payload);
    if (!packet) return REPL_RESULT(ResultCode::TransportOperationFailed);
    packet->SetPeerAddress(peer);
    const bool sent = SendPacket(GetDefaultPort(), m_localStreamID, packet);
    packet->Release();
    return sent ? REPL_RESULT(ResultCode::Success) : REPL_RESULT(ResultCode::TransportOperationFailed);
}

// Broadcasts when there is a network interface and falls back to loopback otherwise. The address
// and port of the given URL are replaced in a copy; its other parts are kept.
Result RUDPTransport::SendUserToLocal(const StationURL* url, Buffer* payload) {
    StationURL target = url ? *url : StationURL(u"rudp:/");
    target.SetAddress(String(GetInterfaceCount() > 0 ? u"255.255.255.255" : u"127.0.0.1"));
    target.SetPort(Network::GetDefaultPort());
    return SendUser(target, payload);
}

// An end point copies the window size, silence timeout and keep-alive interval when it is created,
// so changes to these reach only later ones. MaxTransmissions is read at each timeout and applies
// at once.
Result RUDPTransport::SetOption(uint32 number, const uint32* value) {
    if (!value) return REPL_RESULT(ResultCode::Failure);
    switch (number) {
    case MaxTransmissions: m_maxTransmissions = *value; break;
    case SilenceTimeout: m_silenceTimeout = *value; break;
    case KeepAliveInterval: m_keepAliveInterval = *value; break;
    // Kept between 1 and MaxWindowSize, because a window of 0 would let no reliable packet out.
    case WindowSize: m_windowSize = *value == 0 ? 1 : (*value > MaxWindowSize ? MaxWindowSize : *value); break;
    default: return REPL_RESULT(ResultCode::Failure);
    }
    return REPL_RESULT(ResultCode::Success);
}

Result RUDPTransport::GetOption(uint32 number, uint32* value) const {
    if (!value) return REPL_RESULT(ResultCode::Failure);
    switch (number) {
    case MaxTransmissions: *value = m_maxTransmissions; break;
    case SilenceTimeout: *value = m_silenceTimeout; break;
    case KeepAliveInterval: *value = m_keepAliveInterval; break;
    case WindowSize: *value = m_windowSize; break;
    default: return REPL_RESULT(ResultCode::Failure);
    }
    return REPL_RESULT(ResultCode::Success);
}

// Gives 0 for an unknown number, since the other overload then leaves value untouched.
uint32 RUDPTransport::GetOption(uint32 number) const {
    uint32 value = 0;
    GetOption(number, &value);
    return value;
}

uint32 RUDPTransport::GetInterfaceCount() { return m_underlying ? m_underlying->GetInterfaceCount() : 0; }

// Includes the local stream ID, which a peer needs along with address and port to reach this
// transport. Without a root transport, both address and port are 0.
StationURL RUDPTransport::GetURL(uint32 number) {
    StationURL url(u"rudp:/");
    SocketAddress local;
    local.SetAddress(m_underlying ? m_underlying->GetInterfaceAddress(number) : 0u);
    local.SetPort(GetDefaultPort());
    url.FromSocketAddress(local);
    url.SetSID(m_localStreamID);
    return url;
}

}  // namespace Replication
