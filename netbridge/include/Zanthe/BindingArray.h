// A player's key bindings: for each of the 255 input key codes, the text
// bound to it (empty when unbound). The station publishes its own; an
// update of another player's, once read, tells the bridge the bindings
// changed (once per update; a replica's first content tells nothing).
#pragma once

#include "replication/Core/String.h"
#include "replication/Replica/ReplicatedObject.h"

namespace GameNet {

using Replication::uint32;

class BindingArray : public Replication::ReplicatedObject {
public:
    static constexpr Replication::uint8 RepDataID = 1;
    static constexpr uint32 BindingCount = 255;

    explicit BindingArray(Replication::ROHandle handle);
    static uint32 GetClassID();
    bool DuplicateOnEveryStation() const override { return true; }

    Replication::String m_arrBindings[BindingCount];
};

}  // namespace GameNet
