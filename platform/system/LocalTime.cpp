/*
 * Converts wall-clock time to local fields with localtime_r, shifting tm's years since 1900 and
 * 0-based month to SYSTEMTIME's counts.
 */
#include "platform/system/LocalTime.h"

namespace platform {

LocalTime GetLocalTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return ToLocalTime(now);
}

LocalTime ToLocalTime(const timespec& moment) {
    tm fields{};
    localtime_r(&moment.tv_sec, &fields);
    // Nanoseconds truncate to milliseconds: 999999999 ns gives 999.
    return LocalTime{
        .year = fields.tm_year + 1900,
        .month = fields.tm_mon + 1,
        .dayOfWeek = fields.tm_wday,
        .day = fields.tm_mday,
        .hour = fields.tm_hour,
        .minute = fields.tm_min,
        .second = fields.tm_sec,
        .milliseconds = static_cast<int>(moment.tv_nsec / 1000000),
    };
}

} // namespace platform
