#include "replication/Transport/InterfaceTable.h"

#include "replication/Core/SocketAddress.h"
#include "platform/net/UdpSockets.h"

#include <cstring>

namespace Replication {

bool InterfaceTable::Build() {
    m_entries.clear();
    plat::net::InterfaceAddress found[32];
    const int count = plat::net::ListInterfaces(found, 32);
    if (count < 0) return false;
    for (int i = 0; i < count; ++i) {
        SocketAddress address;
        address.SetNetworkAddress(found[i].Address);
        Entry entry;
        entry.address = address.GetAddress();
        entry.secondAddress = m_entries.empty() ? entry.address : m_entries.front().address;
        entry.thirdAddress = 0;
        entry.flags = 0;
        if (found[i].Flags & plat::net::PointToPoint) entry.flags |= PointToPoint;
        if (found[i].Flags & plat::net::BroadcastCapable) entry.flags |= Broadcast;
        if (found[i].Flags & plat::net::Loopback) entry.flags |= Loopback;
        found[i].Name[sizeof(found[i].Name) - 1] = 0;
        entry.name = String(found[i].Name);
        m_entries.push_back(entry);
    }
    return true;
}

uint32 InterfaceTable::CountLoopback() const {
    uint32 n = 0;
    for (const Entry& e : m_entries)
        if (e.flags & Loopback) ++n;
    return n;
}

String InterfaceTable::FlagText(uint32 flags) {
    String text(u"");
    if (flags & PointToPoint) text = text + u"POINT2POINT";
    if (flags & Loopback) text = text + u"LOOPBACK ";
    if (flags & Broadcast) text = text + u"BROADCAST ";
    return text;
}

String InterfaceTable::AddressText(uint32 hostOrderAddress) {
    SocketAddress address;
    address.SetAddress(hostOrderAddress);
    WChar text[32];
    address.GetAddressText(text, 32);
    return String(text);
}

}  // namespace Replication
