#include "replication/Replica/VersionInfo.h"

namespace Replication {

namespace {
const WChar*& ApplicationName() {
    static const WChar* name = nullptr;
    return name;
}
}  // namespace

void VersionInfo::SetApplicationName(const WChar* name) { ApplicationName() = name; }

const WChar* VersionInfo::GetApplicationName() { return ApplicationName(); }

uint32 VersionInfo::GetApplicationNameChecksum() {
    uint32 sum = 0;
    for (const WChar* c = ApplicationName(); c && *c; ++c) sum += *c;
    return sum;
}

}  // namespace Replication
