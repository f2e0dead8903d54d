#pragma once

#include "app/document/FileSettings.h"
#include "foundation/strings/AStr.h"

#include <chrono>
#include <cstdint>
#include <ctime>

// The acquisition log file's rules of time and naming, as functions of the local time, so that
// every case can be checked without waiting for the clock.
namespace log_file_rules {

inline constexpr int32_t kLongestInterval = 86401;

// The move interval in seconds as the timer uses it: 0 (no periodic move) below 1, at most
// kLongestInterval.
int32_t EffectiveInterval(int32_t interval);

// Seconds from `now` to the first move, aligned to the clock: up to 60 seconds to the next
// multiple of the interval within the minute, above 60 to the next multiple of its whole minutes
// within the hour (the seconds of the current minute not counted). `interval` is effective, >= 1.
int32_t FirstTickDelay(int32_t interval, const std::tm& now);

// The moves keep to a schedule of their own: the first move's time plus whole intervals. The
// schedule time a move waits for, given the clock at `now`: `due` itself when it is at most one
// interval ahead and has passed by less than one; the latest schedule time not after `now` when
// it has passed by more (a move held up that long is made up for once, not interval by interval);
// the first schedule time after `now` when it is further ahead (the clock was set back).
std::chrono::system_clock::time_point ScheduledMove(std::chrono::system_clock::time_point due,
                                                    std::chrono::seconds interval,
                                                    std::chrono::system_clock::time_point now);

// The name pattern with every placeholder replaced by the due time: %ss %mm %hh %dd %MM as two
// digits, %yyyy four digits, %yy the year modulo 100.
plx::CAStr ExpandName(const char* pattern, const std::tm& due);

// Path + expanded name + "." + extension. A backslash in the path (a document written on
// Windows) reads as a slash.
plx::CAStr FinalName(const CFileSettings& settings, const std::tm& due);

// "HH:MM:SS - ", what a line's text follows (the line ends with a line feed).
plx::CAStr LinePrefix(const std::tm& now);

// The local time of a moment.
std::tm LocalTimeOf(std::time_t moment);

} // namespace log_file_rules
