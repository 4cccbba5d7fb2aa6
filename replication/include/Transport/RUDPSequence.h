// 16-bit sequence numbers that wrap: every comparison goes the short way
// round, so 0x0001 comes after 0xFFFF.
#pragma once

#include "replication/Core/Types.h"

namespace Replication::RUDPSequence {

// a - b, corrected by 0x10000 toward the short way round.
constexpr int32 Difference(uint16 a, uint16 b) {
    int32 d = static_cast<int32>(a) - static_cast<int32>(b);
    if (d > 0x7FFF) d -= 0x10000;
    else if (d < -0x7FFF) d += 0x10000;
    return d;
}
constexpr bool IsAfter(uint16 a, uint16 b) { return Difference(a, b) > 0; }
constexpr uint16 Add(uint16 a, int32 n) { return static_cast<uint16>(static_cast<uint32>(a) + static_cast<uint32>(n)); }
// Unsigned distance from b forward to a (what an index into a run starting
// at b needs).
constexpr uint16 Offset(uint16 a, uint16 b) { return static_cast<uint16>(a - b); }

}  // namespace Replication::RUDPSequence
