/*
 * Packs a calendar date and time of day into one integer, year in the highest bits, and fills it
 * from the platform's local clock.
 */
#include "replication/Core/DateTime.h"

#include "Platform/PlatformShim.h"

namespace Replication {

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second) {
    // Fields are masked, not checked: minute 64 is stored as 0. With fields in range, a later time
    // gives a larger integer.
    m_value = (static_cast<uint64>(static_cast<uint32>(year) & 0x7FF) << 26) |
              (static_cast<uint64>(static_cast<uint32>(month) & 0xF) << 22) |
              (static_cast<uint64>(static_cast<uint32>(day) & 0x1F) << 17) |
              (static_cast<uint64>(static_cast<uint32>(hour) & 0x1F) << 12) |
              (static_cast<uint64>(static_cast<uint32>(minute) & 0x3F) << 6) |
              (static_cast<uint64>(static_cast<uint32>(second) & 0x3F));
}

void DateTime::SetToLocalTime() {
    const Shim::LocalTime t = Shim::GetLocalTime();
    *this = DateTime(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

}  // namespace Replication
