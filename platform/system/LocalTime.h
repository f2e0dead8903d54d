#pragma once

#include <ctime>

namespace platform {

// A moment of the local clock with milliseconds, the fields named and counted as in Windows'
// SYSTEMTIME: month 1-12, day of week 0 = Sunday.
struct LocalTime {
    int year = 0;
    int month = 0;
    int dayOfWeek = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
};

// Now, in the local time zone.
LocalTime GetLocalTime();

// The given wall-clock moment (CLOCK_REALTIME) in the local time zone.
LocalTime ToLocalTime(const timespec& moment);

} // namespace platform
