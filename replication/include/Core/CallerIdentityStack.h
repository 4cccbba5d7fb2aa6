// Per thread, the stack of (PID, CID) identities of the stations whose
// messages the thread is processing.
#pragma once

#include "replication/Core/ThreadLocal.h"

#include <utility>
#include <vector>

namespace Replication {

class CallerIdentityStack {
public:
    using Identity = std::pair<uint32, uint32>;   // PID, CID
    using Stack = std::vector<Identity, LayerAllocator<Identity>>;

    void Push(uint32 pid, uint32 cid) { m_stacks.Modify([&](Stack& s) { s.emplace_back(pid, cid); }); }
    void Pop() { m_stacks.Modify([](Stack& s) { if (!s.empty()) s.pop_back(); }); }
    uint32 TopPID() { uint32 v = 0; m_stacks.Modify([&](Stack& s) { if (!s.empty()) v = s.back().first; }); return v; }
    uint32 TopCID() { uint32 v = 0; m_stacks.Modify([&](Stack& s) { if (!s.empty()) v = s.back().second; }); return v; }
    std::size_t Depth() { std::size_t n = 0; m_stacks.Modify([&](Stack& s) { n = s.size(); }); return n; }
    void ClearCurrentThread() { m_stacks.ClearCurrentThread(); }
    void ClearAll() { m_stacks.ClearAll(); }

private:
    ThreadLocal<Stack> m_stacks;
};

}  // namespace Replication
