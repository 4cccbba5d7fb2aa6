// The per-instance receiver of serialised class descriptions; none is ever
// installed by the layer itself.
#pragma once

#include "replication/Core/Types.h"

namespace Replication {

class DescriptionSink {
public:
    virtual ~DescriptionSink() = default;
    virtual void Reserved1() {}
    virtual void Reserved2() {}
    virtual void Reserved3() {}
    virtual void Reserved4() {}
    virtual bool Describe(const uint8* bytes, uint32 length) = 0;

    static void Install(DescriptionSink* sink);
    static DescriptionSink* GetCurrent();
};

// Hands a blob to the current instance's sink; false when there is none.
bool RegisterDescription(const uint8* bytes, uint32 length);

}  // namespace Replication
