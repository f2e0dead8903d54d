#pragma once

#include "app/document/FileSettings.h"
#include "foundation/strings/AStr.h"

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
