// The 16-byte IPv4 socket address in the socket interface's layout:
// family (2, little-endian), port and address in network order, 8 zeros.
#pragma once

#include "replication/Core/Types.h"

namespace Replication {

class SocketAddress {
public:
    SocketAddress();
    SocketAddress(const WChar* address, uint16 port);

    bool SetAddress(const WChar* text);
    void SetAddress(uint32 hostOrderAddress);
    bool SetLocalhost() { return SetAddress(u"localhost"); }
    void SetPort(uint16 port);
    uint16 GetPort() const;
    uint32 GetAddress() const;
    // The address as stored, in network byte order (what socket calls take).
    uint32 GetNetworkAddress() const { return StoredAddress(); }
    void SetNetworkAddress(uint32 networkOrder) { StoreAddress(networkOrder); }
    bool GetAddressText(WChar* out, std::size_t capacity) const;
    bool GetPortText(WChar* out, std::size_t capacity) const;
    void ToText(WChar* out, std::size_t capacity) const;
    uint64 GetKey() const;
    const uint8* GetBytes() const { return m_bytes; }

    bool operator==(const SocketAddress& other) const;
    bool operator!=(const SocketAddress& other) const { return !(*this == other); }
    bool operator<(const SocketAddress& other) const;

private:
    uint32 StoredAddress() const;
    void StoreAddress(uint32 networkOrder);
    uint8 m_bytes[16];
};

}  // namespace Replication
