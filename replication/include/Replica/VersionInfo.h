// How the layer describes itself to the stations it meets: its version and
// build words, its product name, and the application name the application
// gives it once at start-up (the same fixed text on every station).
#pragma once

#include "replication/Core/Types.h"

namespace Replication {

class VersionInfo {
public:
    static constexpr uint16 Major = 4;
    static constexpr uint16 Minor = 1;
    static constexpr uint16 Build = 1224;
    static constexpr uint16 Revision = 18;
    static constexpr uint32 VersionWord = (static_cast<uint32>(Major) << 16) | Minor;
    static constexpr uint32 BuildWord = (static_cast<uint32>(Build) << 16) | Revision;
    static const WChar* GetProductName() { return u"Glasshollow replication layer"; }

    // Only the pointer is kept: the text must outlive the layer.
    static void SetApplicationName(const WChar* name);
    static const WChar* GetApplicationName();
    // The sum of the name's 16-bit units; 0 without a name.
    static uint32 GetApplicationNameChecksum();
};

}  // namespace Replication
