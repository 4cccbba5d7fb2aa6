// The framing both kinds of per-step dataset give a range of steps: for
// each step a mask of the members that have data, a marker (never checked
// on reading), then each marked member's data.
#pragma once

#include "replication/Core/Message.h"

namespace Replication::StepFraming {

constexpr uint32 Marker = 0xDEADBEEFu;

inline uint32 KnownMembers(std::size_t count) { return count >= 32 ? 0xFFFFFFFFu : (1u << count) - 1; }

// maskOf(step) → mask; write(step, member) writes one member's data.
template <typename MaskOf, typename WriteMember>
void Write(Message& message, uint32 first, uint32 last, std::size_t members, MaskOf maskOf, WriteMember write) {
    for (uint64 s = first; s <= last; ++s) {
        const uint32 step = static_cast<uint32>(s);
        const uint32 mask = maskOf(step);
        message.AddUInt32(mask).AddUInt32(Marker);
        for (uint32 k = 0; k < members; ++k)
            if (mask & (1u << k)) write(step, k);
    }
}

// read(step, member) → false when the member's data does not read. False
// as well for a short message or a mask naming a member there is not.
template <typename ReadMember>
bool Read(Message& message, uint32 first, uint32 last, std::size_t members, ReadMember read) {
    for (uint64 s = first; s <= last; ++s) {
        const uint32 step = static_cast<uint32>(s);
        uint32 mask = 0, marker = 0;
        if (!message.ExtractUInt32(mask) || !message.ExtractUInt32(marker) || (mask & ~KnownMembers(members))) return false;
        for (uint32 k = 0; k < members; ++k)
            if ((mask & (1u << k)) && !read(step, k)) return false;
    }
    return true;
}

}  // namespace Replication::StepFraming
