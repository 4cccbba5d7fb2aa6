// Turns method names into the 16-bit IDs that RMC_CALL and ACTION messages
// carry. An ID depends only on the name and on the order in which names are
// first generated, which every station repeats at start-up.
#pragma once

#include "replication/Core/Types.h"

namespace Replication {

class MethodIDGenerator {
public:
    // The name's recorded ID, or the next one (recorded for it).
    static uint16 GenerateID(const WChar* name);
    // The recorded ID; 0 with 0xA0030003 signalled for a name never generated.
    static uint16 GetID(const WChar* name);
    // Forgets every name; the next generated one gets 1 again.
    static void Reset();
};

}  // namespace Replication
