// Calendar time packed into 64 bits so that numeric order is chronological.
#pragma once

#include "replication/Core/Types.h"

namespace Replication {

// Packs the year into the highest bits and the second into the lowest, so that each comparison
// operator needs a single integer compare. The getters shift and mask: second in bits 0-5, minute
// 6-11, hour 12-16, day 17-21, month 22-25, year 26-36, so years read back up to 2047.
class DateTime {
public:
    DateTime() : m_value(0) {}
    DateTime(int year, int month, int day, int hour, int minute, int second);

    // Zero reads back as month 0 and day 0, which no calendar date has, and sorts before every
    // other value.
    void Clear() { m_value = 0; }
    void SetToLocalTime();

    int GetYear() const { return static_cast<int>((m_value >> 26) & 0x7FF); }
    uint8 GetMonth() const { return static_cast<uint8>((m_value >> 22) & 0xF); }
    uint8 GetDay() const { return static_cast<uint8>((m_value >> 17) & 0x1F); }
    uint8 GetHour() const { return static_cast<uint8>((m_value >> 12) & 0x1F); }
    uint8 GetMinute() const { return static_cast<uint8>((m_value >> 6) & 0x3F); }
    uint8 GetSecond() const { return static_cast<uint8>(m_value & 0x3F); }
    // For ordering, not for durations: from 10:00:59 to 10:01:00 the low 12 bits go from 59 to 64,
    // a step of 5.
    uint64 GetValue() const { return m_value; }

    friend bool operator==(const DateTime& a, const DateTime& b) { return a.m_value == b.m_value; }
    friend bool operator!=(const DateTime& a, const DateTime& b) { return a.m_value != b.m_value; }
    friend bool operator<(const DateTime& a, const DateTime& b) { return a.m_value < b.m_value; }
    friend bool operator<=(const DateTime& a, const DateTime& b) { return a.m_value <= b.m_value; }
    friend bool operator>(const DateTime& a, const DateTime& b) { return a.m_value > b.m_value; }
    friend bool operator>=(const DateTime& a, const DateTime& b) { return a.m_value >= b.m_value; }

private:
    uint64 m_value;
};

}  // namespace Replication
