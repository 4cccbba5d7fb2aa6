#include "replication/Transport/DescriptionSink.h"

#include "replication/Core/InstanceTable.h"

namespace Replication {

namespace {
PseudoGlobalVariable<DescriptionSink*>& Sink() {
    static PseudoGlobalVariable<DescriptionSink*> sink(nullptr);
    return sink;
}
}  // namespace

void DescriptionSink::Install(DescriptionSink* sink) { Sink().Set(sink); }
DescriptionSink* DescriptionSink::GetCurrent() { return Sink().Get(); }

bool RegisterDescription(const uint8* bytes, uint32 length) {
    DescriptionSink* sink = DescriptionSink::GetCurrent();
    return sink ? sink->Describe(bytes, length) : false;
}

}  // namespace Replication
