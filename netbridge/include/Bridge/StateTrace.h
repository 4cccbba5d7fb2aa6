// What each station fed into its state checksum, step by step and actor by
// actor, kept for the last steps when tracing is on. Two stations' traces
// name the first step, actor and property where they differ, which is what
// a checksum mismatch alone cannot tell.
#pragma once

#include "replication/Core/Types.h"

#include <deque>
#include <string>
#include <vector>

namespace GameNet {

using Replication::int32;
using Replication::uint32;

struct StateEntry {
    std::string actor;
    std::string property;
    int32 value[3] = {0, 0, 0};
    bool operator==(const StateEntry& o) const {
        return actor == o.actor && property == o.property && value[0] == o.value[0] && value[1] == o.value[1] &&
               value[2] == o.value[2];
    }
};

struct StateDifference {
    uint32 step = 0;
    std::string actor;
    std::string property;
    bool found = false;
};

class StateTrace {
public:
    static constexpr uint32 KeptSteps = 64;

    void SetEnabled(bool on) { m_enabled = on; }
    bool IsEnabled() const { return m_enabled; }
    // Entries go to the step being simulated until the next BeginStep.
    void BeginStep(uint32 step);
    void Add(const char* actor, const char* property, const int32 value[3]);
    void Clear() { m_steps.clear(); }

    // The first step both traces hold where the entries differ; the actor
    // and property of its first differing entry (or of the entry only one
    // of them has).
    static StateDifference FirstDifference(const StateTrace& a, const StateTrace& b);

private:
    struct Step {
        uint32 step;
        std::vector<StateEntry> entries;
    };
    const Step* Find(uint32 step) const;
    bool m_enabled = false;
    std::deque<Step> m_steps;
};

}  // namespace GameNet
