// The single entry point between messages and the transports: it keeps the
// transports and turns an outgoing Message into the bytes an end point sends
// (checksum byte, optional compression and encryption) and received bytes
// back into a Message.
#pragma once

#include "replication/Transport/Transport.h"

namespace Replication {

class Buffer;
class EncryptionAlgorithm;
class Message;
class PacketTransform;

class TransportProtocol : public RootObject {
public:
    using Accessor = TransportProtocol* (*)();
    // A decompressed message larger than this is refused: a few bytes from a
    // peer must not make the process reserve gigabytes.
    static constexpr uint32 MaxMessageSize = 1u << 20;

    TransportProtocol() = default;
    ~TransportProtocol();

    static void InstallAccessor(Accessor accessor);
    static TransportProtocol* GetInstance();

    static Message* CreateMessage();
    static void DeleteMessage(Message* message);
    // A new buffer the caller owns.
    Buffer* MessageToPacket(const Message& message);
    // The buffer is decoded in place; null when it does not hold a whole,
    // checked message.
    Message* PacketToMessage(Buffer& buffer);

    bool SetCompression(PacketTransform* transform);
    PacketTransform* GetCompression() const { return m_compression; }
    bool SetEncryption(EncryptionAlgorithm* encryption);
    EncryptionAlgorithm* GetEncryption() const { return m_encryption; }
    static void EnableByteSwapping();
    static void DisableByteSwapping();

    TransportList& GetTransports() { return m_transports; }
    Transport* GetTransport(const WChar* scheme) const { return m_transports.FindByScheme(scheme); }
    Transport* FindTransport(const StationURL& url) const { return m_transports.FindByURL(url); }
    uint32 GetTransportCount() const { return m_transports.GetCount(); }
    Transport* GetTransportAt(uint32 index) const { return m_transports.GetAt(index); }
    Transport* GetDefaultTransport() const { return m_defaultTransport; }
    // Takes ownership of the default reliable transport (started by the caller).
    void SetDefaultTransport(Transport* transport);
    // A reliable transport for stream type 1 on the network's datagram
    // transport, started and listed; false when it cannot start.
    bool CreateDefaultTransport();
    void Shutdown();

private:
    TransportList m_transports;
    PacketTransform* m_compression = nullptr;
    EncryptionAlgorithm* m_encryption = nullptr;
    Transport* m_defaultTransport = nullptr;
};

}  // namespace Replication
