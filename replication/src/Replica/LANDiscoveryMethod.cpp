/*
 * Finds sessions on the local network by exchanging small ciphered datagrams over a transport
 * stream. A searching station sends a request carrying an id, and an advertising station answers
 * with that id and its session description. Both directions pass through Encode and SendTo on the
 * way out, and through Decode and Handle on the way in, whether they arrive by Deliver or by
 * Datagram. The constructor settles which port is used and whether this object must close it, and
 * sending depends on the stream registration having succeeded. Answers are rationed by MayAnswer,
 * whose counters are guarded by a lock.
 */
#include "replication/Replica/LANDiscoveryMethod.h"

#include "replication/Core/Buffer.h"
#include "replication/Core/MemoryManager.h"
#include "replication/Core/Message.h"
#include "replication/Core/SocketAddress.h"
#include "replication/Core/Time.h"
#include "replication/Transport/MD5.h"
#include "replication/Transport/Packet.h"
#include "replication/Transport/StationURL.h"

#include <algorithm>
#include <cstring>

namespace Replication {

namespace {

void Digest(const uint8* bytes, uint32 length, uint8 out[LANDiscoveryMethod::DigestSize]) {
    MD5 md5;
    md5.update(bytes, length);
    md5.finalize();
    // The digest comes back in memory the caller has to free, so it is copied out first and then
    // given back to MemoryManager.
    uint8* digest = md5.raw_digest();
    std::memcpy(out, digest, LANDiscoveryMethod::DigestSize);
    MemoryManager::Free(digest);
}

// The station to join is the one that answered: the address a description
// names is the answerer's word only, and would let any host of the network
// send a joining station to a third. False when the answer cannot be tied
// to its sender.
bool JoinAtSender(SessionDescription& found, const SocketAddress& from) {
    // A zero address or port means the sender is unknown, so there is nothing to tie the answer
    // to.
    if (from.GetAddress() == 0 || from.GetPort() == 0) return false;
    const WChar* named = found.GetStationURL();
    // A description that names no station has no address to correct and is accepted as it stands.
    if (!named || !named[0]) return true;
    WChar address[StationURL::ValueCapacity];
    if (!from.GetAddressText(address, StationURL::ValueCapacity)) return false;
    StationURL url(named);
    // Only the address is replaced; the port and the other parts of the URL stay as the
    // description gave them.
    if (!url.IsValid() || !url.SetAddress(String(address))) return false;
    found.SetStationURL(url.GetURL());
    return true;
}

}  // namespace

LANDiscoveryMethod::LANDiscoveryMethod(RootTransport* transport, uint16 port) : m_transport(transport), m_port(port) {
    // Without a transport m_listening is not set here, and SendTo tests it before it touches the
    // transport.
    if (!m_transport) return;
    uint16 opened = 0;
    // The port may be the transport's own already.
    if (m_transport->GetMainPort() == port) {
        opened = port;
    } else if (m_transport->OpenSharedPort(port, &opened) && opened == port) {
        m_ownsPort = true;
    } else {
        // A shared open may yield another port than the one asked for. That port is of no use here
        // and is closed before port 0 is requested, which lets the transport pick a number.
        if (opened && opened != port) m_transport->ClosePort(opened);
        opened = 0;
        if (m_transport->OpenPort(0, &opened, false, 0) && opened) m_ownsPort = true;
    }
    if (!opened) return;
    // From here m_port is the port really in use, which may differ from the one passed in.
    m_port = opened;
    uint8 id = 0;
    m_listening = m_transport->RegisterStream(this, StreamType, StreamID, &id);
    // Only a port opened here is closed again; the transport's own main port must stay open.
    if (!m_listening && m_ownsPort) {
        m_transport->ClosePort(m_port);
        m_ownsPort = false;
    }
}

LANDiscoveryMethod::~LANDiscoveryMethod() {
    if (!m_transport) return;
    if (m_listening) m_transport->UnregisterStream(StreamType, StreamID);
    if (m_ownsPort) m_transport->ClosePort(m_port);
}

Buffer* LANDiscoveryMethod::Encode(const Message& message) {
    Buffer* bytes = message.GetBuffer();
    if (!bytes) return nullptr;
    // The datagram is the message followed by its digest, so a 40-byte message goes out as 40 +
    // DigestSize bytes.
    Buffer* out = new Buffer(bytes->GetSize() + DigestSize);
    std::memcpy(out->Extend(bytes->GetSize()), bytes->GetData(), bytes->GetSize());
    Digest(bytes->GetData(), bytes->GetSize(), out->Extend(DigestSize));
    // The digest is taken over the plain bytes and then ciphered along with them. The cipher is
    // keyed anew for each datagram, so one can be read even if others were lost or came out of
    // order.
    m_cipher.ReKey();
    m_cipher.Apply(out->GetData(), out->GetSize());
    return out;
}

Message* LANDiscoveryMethod::Decode(const Buffer& datagram) {
    const uint32 size = datagram.GetSize();
    // Besides dropping runts, this keeps size - DigestSize below from wrapping around.
    if (size < Message::HeaderSize + DigestSize) return nullptr;
    Buffer* plain = new Buffer(size < 1024 ? 1024 : size);
    // The cipher works in place and the datagram is const, so the work is done on a copy.
    std::memcpy(plain->Extend(size), datagram.GetData(), size);
    m_cipher.ReKey();
    m_cipher.Apply(plain->GetData(), size);
    uint8 digest[DigestSize];
    Digest(plain->GetData(), size - DigestSize, digest);
    if (std::memcmp(digest, plain->GetData() + size - DigestSize, DigestSize) != 0) {
        plain->Release();
        return nullptr;
    }
    // Cuts the digest off, leaving just the message bytes to parse.
    plain->SetSize(size - DigestSize);
    Message* message = new Message(plain);
    plain->Release();
    if (!message->IsValid()) {
        delete message;
        return nullptr;
    }
    return message;
}

bool LANDiscoveryMethod::SendTo(const Message& message, uint32 address, uint16 port, uint16 from) {
    // True only when the stream was registered, which also implies that m_transport is not null.
    if (!m_listening) return false;
    Buffer* payload = Encode(message);
    if (!payload) return false;
    PacketOut* packet = new PacketOut(nullptr, PacketType::USER, 0, payload);
    payload->Release();
    SocketAddress to;
    to.SetAddress(address);
    to.SetPort(port);
    packet->SetPeerAddress(to);
    const bool sent = m_transport->Send(from, StreamType, StreamID, StreamID, packet);
    packet->Release();
    return sent;
}

void LANDiscoveryMethod::StartSearch() {
    // Keeps the low 32 bits of the time, so a reading of 0x100000005 gives id 5. A new search
    // replaces the id, and Handle then drops answers that carry an earlier one.
    m_requestID = static_cast<uint32>(Time::GetLayerTime().GetValue());
    Message request;
    request.AddUInt32(Request).AddUInt32(m_requestID);
    // Every station of the machine may listen on the discovery port, and an
    // answer sent there would reach only one of them: the request goes from
    // this station's own port, where its answers come back.
    const uint16 own = m_transport ? m_transport->GetMainPort() : 0;
    SendTo(request, m_searchAddress, m_searchPort, own ? own : m_port);
}

bool LANDiscoveryMethod::Deliver(uint16, uint8, PacketIn* packet) {
    if (!packet || !packet->GetPayload()) return false;
    Message* message = Decode(*packet->GetPayload());
    // An undecodable packet still counts as handled here, whereas Datagram returns false for one.
    if (!message) return true;
    Handle(*message, packet->GetPeerAddress());
    delete message;
    return true;
}

bool LANDiscoveryMethod::Datagram(uint32, const Buffer& payload, const StationURL& sender) {
    Message* message = Decode(payload);
    if (!message) return false;
    // A sender that does not read as a peer's address stays unknown: such
    // a request goes unanswered and such an answer is not taken.
    SocketAddress from;
    if (!sender.ToPeerSocketAddress(from)) from = SocketAddress();
    Handle(*message, from);
    delete message;
    return true;
}

bool LANDiscoveryMethod::MayAnswer(uint32 address) {
    ScopedLock guard(m_answerLock);
    const uint64 now = Time::GetLayerTime().GetValue();
    // The window starts afresh when nobody is listed yet, when its time is up, or when the clock
    // reads earlier than its start.
    if (m_answered.empty() || now < m_windowStart || now - m_windowStart >= AnswerWindowMs) {
        m_windowStart = now;
        m_answersInWindow = 0;
        m_answered.clear();
    }
    // The total is checked before an address is listed, so a full window also stops the list from
    // growing.
    if (m_answersInWindow >= AnswersPerWindow) return false;
    auto sender = std::find_if(m_answered.begin(), m_answered.end(), [&](const Answered& a) { return a.address == address; });
    if (sender == m_answered.end()) {
        m_answered.push_back(Answered{address, 0});
        // The push may move the elements, so the iterator is taken again.
        sender = m_answered.end() - 1;
    }
    if (sender->count >= AnswersPerSender) return false;
    ++sender->count;
    ++m_answersInWindow;
    return true;
}

void LANDiscoveryMethod::Handle(Message& message, const SocketAddress& from) {
    message.SetSourceAddress(&from);
    uint32 kind = 0, id = 0;
    if (!message.ExtractUInt32(kind) || !message.ExtractUInt32(id)) return;
    SessionDiscoveryTable* table = GetTable();
    if (!table) return;
    if (kind == Request) {
        // Only the session's master speaks for it.
        if (!table->IsAdvertising() || from.GetPort() == 0 || !MayAnswer(from.GetAddress())) return;
        Message response;
        response.AddUInt32(Response).AddUInt32(id);
        if (!table->GetLocalDescription().Write(response)) return;
        SendTo(response, from.GetAddress(), from.GetPort(), m_port);
    } else if (kind == Response) {
        // Takes only answers to the latest search.
        if (id != m_requestID) return;
        SessionDescription found;
        if (!found.Read(message) || !JoinAtSender(found, from)) return;
        found.SetDiscoveryMethod(GetName());
        AddFoundSession(found);
    }
}

}  // namespace Replication
