// The host's IPv4 interfaces that are up, read from the system's interface
// list, loop-back ones included and marked.
#pragma once

#include "replication/Core/MemoryManager.h"
#include "replication/Core/String.h"

#include <vector>

namespace Replication {

class InterfaceTable {
public:
    enum Flag : uint32 { PointToPoint = 1, Broadcast = 2, Loopback = 4 };
    struct Entry {
        uint32 address;        // host order
        uint32 secondAddress;  // the first entry's address
        uint32 thirdAddress;   // 0
        uint32 flags;
        String name;
    };

    bool Build();
    void Clear() { m_entries.clear(); }
    uint32 GetCount() const { return static_cast<uint32>(m_entries.size()); }
    const Entry* GetEntry(uint32 index) const { return index < m_entries.size() ? &m_entries[index] : nullptr; }
    uint32 CountLoopback() const;
    // "POINT2POINT", "LOOPBACK " and "BROADCAST " for the flags set, in that order.
    static String FlagText(uint32 flags);
    static String AddressText(uint32 hostOrderAddress);

private:
    std::vector<Entry, LayerAllocator<Entry>> m_entries;
};

}  // namespace Replication
