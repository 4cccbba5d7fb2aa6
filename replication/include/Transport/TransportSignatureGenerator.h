// Gives every peer address a 32-bit signature under a key that never leaves
// the process: the first 32 bits of the keyed digest of the address and port.
#pragma once

#include "replication/Transport/KeyedMD5Checksum.h"

namespace Replication {

class TransportSignatureGenerator : public RootObject {
public:
    // The key is 16 bytes from the kernel's random source. Only the process
    // that signs ever checks a signature, so an unpredictable key costs no
    // compatibility, while one derived from the start time could be guessed
    // by a peer forging handshakes.
    TransportSignatureGenerator();
    bool IsKeyed() const { return m_keyed; }
    // address in host order.
    uint32 Sign(uint32 address, uint16 port);

private:
    KeyedMD5Checksum m_checksum;
    bool m_keyed;
};

}  // namespace Replication
