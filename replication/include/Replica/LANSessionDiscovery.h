// Discovery of sessions on the local network: a client-side protocol with
// the cipher of its datagrams, keyed with the discovery key. The key is a
// setting (RC4Encryption::SetDefaultKey) whose default is the built-in one,
// so stations that change nothing still find each other.
#pragma once

#include "replication/Transport/EncryptionAlgorithm.h"
#include "replication/Transport/Protocol.h"

namespace Replication {

class LANSessionDiscovery : public Protocol {
public:
    static constexpr uint8 ProtocolID = 2;
    LANSessionDiscovery() : Protocol(0) {}
    uint8 GetSide() const override { return ClientSide; }
    RC4Encryption& GetCipher() { return m_cipher; }

private:
    RC4Encryption m_cipher;
};

}  // namespace Replication
