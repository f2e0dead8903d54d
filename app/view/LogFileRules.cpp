/*
 * Computes the acquisition log file's timing and naming from a local time, with no clock or file
 * access, so callers pass in the moment they mean. EffectiveInterval clamps the configured
 * interval, FirstTickDelay aligns the first move to the clock, ScheduledMove keeps later moves on
 * that grid, and ExpandName, FinalName and LinePrefix build the file name and each line's prefix.
 */
#include "app/view/LogFileRules.h"

#include <algorithm>

namespace log_file_rules {

int32_t EffectiveInterval(int32_t interval) {
    return interval < 1 ? 0 : std::min(interval, kLongestInterval);
}

int32_t FirstTickDelay(int32_t interval, const std::tm& now) {
    if (interval <= 60) {
        // Example: interval 15 at second 37 gives rest 7, so the move comes in 8 seconds; at
        // second 45 it comes a full 15 later, not at once.
        const int32_t rest = now.tm_sec % interval;
        return rest != 0 ? interval - rest : interval;
    }
    const int32_t minutes = interval / 60;
    // Example: interval 300 at minute 12 gives 5 minutes and rest 2, so 180 seconds. The result
    // lands on the minute's start only if the current second is 0.
    const int32_t rest = now.tm_min % minutes;
    return (rest != 0 ? minutes - rest : minutes) * 60;
}

std::chrono::system_clock::time_point ScheduledMove(std::chrono::system_clock::time_point due,
                                                    std::chrono::seconds interval,
                                                    std::chrono::system_clock::time_point now) {
    if (due <= now - interval) {
        // Integer division floors to whole intervals. Example: due 10:00, interval 60 s, now
        // 10:03:30 gives 10:03.
        return due + (now - due) / interval * interval;
    }
    if (due > now + interval) {
        // One tick less keeps an exact multiple off `now` itself. Example: due 10:05, now 10:00:30
        // gives 10:01.
        return due - (due - now - std::chrono::system_clock::duration(1)) / interval * interval;
    }
    return due;
}

plx::CAStr ExpandName(const char* pattern, const std::tm& due) {
    struct Placeholder {
        const char* text;
        const char* format;
        int value;
    };
    // "%yyyy" goes before "%yy", which would otherwise match inside it.
    const Placeholder placeholders[] = {
        {"%ss", "%02d", due.tm_sec},
        {"%mm", "%02d", due.tm_min},
        {"%hh", "%02d", due.tm_hour},
        {"%dd", "%02d", due.tm_mday},
        {"%MM", "%02d", due.tm_mon + 1},
        {"%yyyy", "%04d", due.tm_year + 1900},
        {"%yy", "%02d", (due.tm_year + 1900) % 100},
    };
    plx::CAStr name(pattern);
    for (const Placeholder& placeholder : placeholders) {
        plx::CAStr value;
        value.Format(placeholder.format, placeholder.value);
        name.Replace(placeholder.text, value.c_str());
    }
    return name;
}

plx::CAStr FinalName(const CFileSettings& settings, const std::tm& due) {
    plx::CAStr name(settings.Path);
    name.Replace("\\", "/");
    name += ExpandName(settings.Name.c_str(), due);
    name += ".";
    name += settings.Extension;
    return name;
}

plx::CAStr LinePrefix(const std::tm& now) {
    plx::CAStr prefix;
    prefix.Format("%02d:%02d:%02d - ", now.tm_hour, now.tm_min, now.tm_sec);
    return prefix;
}

std::tm LocalTimeOf(std::time_t moment) {
    // Zero-initialized, so the result has every field zero if localtime_r fails.
    std::tm local{};
    localtime_r(&moment, &local);
    return local;
}

} // namespace log_file_rules
