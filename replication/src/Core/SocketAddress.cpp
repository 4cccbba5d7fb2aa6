#include "replication/Core/SocketAddress.h"

#include "replication/Core/TextFormat.h"
#include "Platform/PlatformShim.h"

#include <cstring>

namespace Replication {

SocketAddress::SocketAddress() {
    std::memset(m_bytes, 0, sizeof(m_bytes));
    m_bytes[0] = 2;
}

SocketAddress::SocketAddress(const WChar* address, uint16 port) : SocketAddress() {
    SetAddress(address);
    SetPort(port);
}

uint32 SocketAddress::StoredAddress() const {
    uint32 v;
    std::memcpy(&v, m_bytes + 4, 4);
    return v;
}

void SocketAddress::StoreAddress(uint32 networkOrder) { std::memcpy(m_bytes + 4, &networkOrder, 4); }

bool SocketAddress::SetAddress(const WChar* text) {
    if (text && CompareText(text, u"255.255.255.255") == 0) {
        StoreAddress(0xFFFFFFFFu);
        return true;
    }
    char narrow[256];
    ToNarrow(text, narrow, sizeof(narrow));
    uint32 parsed = Shim::ParseDottedAddress(narrow);
    StoreAddress(parsed);
    if (parsed != 0xFFFFFFFFu) return true;
    uint32 resolved = 0;
    if (!narrow[0] || !Shim::ResolveHostName(narrow, &resolved)) return false;
    StoreAddress(resolved);
    return true;
}

void SocketAddress::SetAddress(uint32 hostOrderAddress) { StoreAddress(Shim::HostToNetwork32(hostOrderAddress)); }

void SocketAddress::SetPort(uint16 port) {
    const uint16 n = Shim::HostToNetwork16(port);
    std::memcpy(m_bytes + 2, &n, 2);
}

uint16 SocketAddress::GetPort() const {
    uint16 n;
    std::memcpy(&n, m_bytes + 2, 2);
    return Shim::NetworkToHost16(n);
}

uint32 SocketAddress::GetAddress() const { return Shim::NetworkToHost32(StoredAddress()); }

bool SocketAddress::GetAddressText(WChar* out, std::size_t capacity) const {
    char dotted[32];
    Shim::FormatDottedAddress(StoredAddress(), dotted, sizeof(dotted));
    return ToWide(dotted, out, capacity);
}

bool SocketAddress::GetPortText(WChar* out, std::size_t capacity) const {
    FormatText(out, capacity, u"%d", static_cast<int>(GetPort()));
    return true;
}

void SocketAddress::ToText(WChar* out, std::size_t capacity) const {
    WChar address[32], port[16];
    GetAddressText(address, 32);
    GetPortText(port, 16);
    FormatText(out, capacity, u"%s:%s", address, port);
}

uint64 SocketAddress::GetKey() const {
    return static_cast<uint64>(StoredAddress()) << 32 | GetPort();
}

bool SocketAddress::operator==(const SocketAddress& other) const {
    return StoredAddress() == other.StoredAddress() && GetPort() == other.GetPort();
}

bool SocketAddress::operator<(const SocketAddress& other) const {
    const int32 a = static_cast<int32>(StoredAddress()), b = static_cast<int32>(other.StoredAddress());
    if (a != b) return a < b;
    return GetPort() < other.GetPort();
}

}  // namespace Replication
