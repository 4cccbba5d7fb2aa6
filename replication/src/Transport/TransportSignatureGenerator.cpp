#include "replication/Transport/TransportSignatureGenerator.h"

#include "replication/Core/Buffer.h"
#include "replication/Transport/BitStream.h"

namespace Replication {

TransportSignatureGenerator::TransportSignatureGenerator() : m_keyed(false) {
    ByteArray key;
    m_keyed = ByteArray::SecureRandom(16, key) && m_checksum.SetKey(key);
}

uint32 TransportSignatureGenerator::Sign(uint32 address, uint16 port) {
    Buffer* data = new Buffer(1024);
    if (!data) return 0;
    {
        BitStream stream(data);
        stream.Write32(address).Write16(port);
    }
    Buffer* digest = new Buffer(16);
    uint32 signature = 0;
    if (digest && m_checksum.Compute(*data, *digest)) {
        BitStream read(digest);
        read.Read32(signature);
    }
    if (digest) digest->Release();
    data->Release();
    return signature;
}

}  // namespace Replication
