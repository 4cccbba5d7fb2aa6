#include "replication/Transport/TransportProtocol.h"

#include "replication/Core/Buffer.h"
#include "replication/Core/Message.h"
#include "replication/Transport/EncryptionAlgorithm.h"
#include "replication/Transport/PacketTransform.h"
#include "replication/Transport/RUDPTransport.h"

#include <atomic>

namespace Replication {

namespace {
std::atomic<TransportProtocol::Accessor> g_accessor{nullptr};
}

TransportProtocol::~TransportProtocol() { Shutdown(); }

void TransportProtocol::InstallAccessor(Accessor accessor) { g_accessor.store(accessor); }

TransportProtocol* TransportProtocol::GetInstance() {
    Accessor accessor = g_accessor.load();
    return accessor ? accessor() : nullptr;
}

Message* TransportProtocol::CreateMessage() { return new Message(); }
void TransportProtocol::DeleteMessage(Message* message) { delete message; }

Buffer* TransportProtocol::MessageToPacket(const Message& message) {
    Buffer* packet = new Buffer(1024);
    if (!packet) return nullptr;
    const Buffer* bytes = message.GetBuffer();
    if ((bytes && !packet->Assign(*bytes)) || !packet->AppendChecksum(0)) {
        packet->Release();
        return nullptr;
    }
    if (m_compression) m_compression->EncodeInPlace(*packet);
    if (m_encryption) m_encryption->EncryptInPlace(*packet);
    return packet;
}

Message* TransportProtocol::PacketToMessage(Buffer& buffer) {
    if (m_encryption && m_encryption->DecryptInPlace(buffer) != 0) return nullptr;
    if (m_compression && !m_compression->DecodeInPlace(buffer, MaxMessageSize + 1)) return nullptr;
    if (buffer.GetSize() == 0 || !buffer.VerifyChecksum(0)) return nullptr;
    buffer.DropLast();
    Message* message = new Message(&buffer);
    if (message && !message->IsValid()) {
        delete message;
        return nullptr;
    }
    return message;
}

bool TransportProtocol::SetCompression(PacketTransform* transform) {
    m_compression = transform;
    return true;
}

bool TransportProtocol::SetEncryption(EncryptionAlgorithm* encryption) {
    m_encryption = encryption;
    return true;
}

void TransportProtocol::EnableByteSwapping() { Message::SetByteSwapping(true); }
void TransportProtocol::DisableByteSwapping() { Message::SetByteSwapping(false); }

void TransportProtocol::SetDefaultTransport(Transport* transport) {
    if (m_defaultTransport == transport) return;
    if (m_defaultTransport) {
        m_transports.Remove(m_defaultTransport);
        m_defaultTransport->Stop();
        delete m_defaultTransport;
    }
    m_defaultTransport = transport;
    if (transport) m_transports.Add(transport);
}

bool TransportProtocol::CreateDefaultTransport() {
    RUDPTransport* transport = new RUDPTransport(1, nullptr);
    if (!transport) return false;
    // Stations reach each other's reliable stream as stream 1: a joiner
    // addresses the session master's so.
    transport->SetLocalStreamID(1);
    if (!transport->Start()) {
        delete transport;
        return false;
    }
    SetDefaultTransport(transport);
    return true;
}

void TransportProtocol::Shutdown() {
    while (m_transports.GetCount()) m_transports.Remove(m_transports.GetAt(0));
    if (m_defaultTransport) {
        m_defaultTransport->Stop();
        delete m_defaultTransport;
        m_defaultTransport = nullptr;
    }
}

}  // namespace Replication
