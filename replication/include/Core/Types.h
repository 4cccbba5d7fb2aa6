// Basic types of the replication layer: fixed-width integers and its 16-bit
// character type. The layer stands alone and shares no types with the engine.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Replication {

using WChar = char16_t;   // every text of the layer is 16-bit
using uint8 = std::uint8_t;
using uint16 = std::uint16_t;
using uint32 = std::uint32_t;
using uint64 = std::uint64_t;
using int8 = std::int8_t;
using int16 = std::int16_t;
using int32 = std::int32_t;
using int64 = std::int64_t;

// Widens a narrow literal such as __FILE__ into a 16-bit literal.
#define REPL_WIDEN2(x) u##x
#define REPL_WIDEN(x) REPL_WIDEN2(x)

// Base name of a source path, so that origins stay short. Always worked out
// by the compiler: a result made at run time walks the whole path each time a
// success result is made.
consteval const WChar* SourceBaseName(const WChar* path) {
    const WChar* base = path;
    for (const WChar* p = path; *p; ++p)
        if (*p == u'/' || *p == u'\\') base = p + 1;
    return base;
}

#define REPL_SOURCE_FILE (::Replication::SourceBaseName(REPL_WIDEN(__FILE__)))

}  // namespace Replication
