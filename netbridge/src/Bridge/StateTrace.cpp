/*
 * Keeps a bounded history of per-step state entries so that two traces can be compared for the
 * first point where they part. BeginStep opens a step and Add appends to the newest one; both do
 * nothing while the trace is disabled.
 */
#include "netbridge/Bridge/StateTrace.h"

namespace GameNet {

void StateTrace::BeginStep(uint32 step) {
    if (!m_enabled) return;
    // Dropping the oldest step first keeps the history at no more than KeptSteps.
    if (m_steps.size() >= KeptSteps) m_steps.pop_front();
    m_steps.push_back(Step{step, {}});
}

void StateTrace::Add(const char* actor, const char* property, const int32 value[3]) {
    if (!m_enabled || m_steps.empty()) return;
    StateEntry e;
    e.actor = actor ? actor : "";
    e.property = property ? property : "";
    for (int i = 0; i < 3; ++i) e.value[i] = value[i];
    m_steps.back().entries.push_back(std::move(e));
}

const StateTrace::Step* StateTrace::Find(uint32 step) const {
    for (const Step& s : m_steps)
        if (s.step == step) return &s;
    return nullptr;
}

StateDifference StateTrace::FirstDifference(const StateTrace& a, const StateTrace& b) {
    StateDifference d;
    for (const Step& sa : a.m_steps) {
        const Step* sb = b.Find(sa.step);
        // A step held by one trace only cannot be compared and is passed over.
        if (!sb) continue;
        const size_t n = sa.entries.size() < sb->entries.size() ? sa.entries.size() : sb->entries.size();
        size_t i = 0;
        while (i < n && sa.entries[i] == sb->entries[i]) ++i;
        if (i == n && sa.entries.size() == sb->entries.size()) continue;
        // If a has 3 entries, b has 5 and the first 3 match, i is 3 and the entry comes from b.
        const StateEntry& e = i < sa.entries.size() ? sa.entries[i] : sb->entries[i];
        d.step = sa.step;
        d.actor = e.actor;
        d.property = e.property;
        d.found = true;
        return d;
    }
    return d;
}

}  // namespace GameNet
