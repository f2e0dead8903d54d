#include "app/view/LogFileRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::tm At(int year, int month, int day, int hour, int minute, int second) {
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

struct DelayCase {
    int32_t interval;
    int minute;
    int second;
    int32_t effective;
    int32_t delay;
};

TEST(LogFileRulesTest, FirstMoveIsAlignedToTheClockAndTheIntervalIsBounded) {
    const DelayCase cases[] = {
        {300, 2, 40, 300, 180},       // whole minutes: 10:02:40 -> 10:05:40, seconds not counted
        {15, 2, 7, 15, 8},            // within the minute: to the next multiple of 15 s
        {15, 2, 15, 15, 15},          // on a multiple: a whole interval
        {90, 2, 40, 90, 60},          // 90 s is one whole minute
        {60, 0, 0, 60, 60},           // the upper end of the seconds rule
        {1, 59, 59, 1, 1},            // the shortest interval
        {90000, 2, 40, 86401, 86280}, // clamped to 86401: 1440 minutes, 1438 left in this period
        {0, 2, 40, 0, 0},             // the load default: no periodic move
        {-5, 2, 40, 0, 0},
    };
    for (const DelayCase& c : cases) {
        SCOPED_TRACE("interval " + std::to_string(c.interval));
        const int32_t effective = log_file_rules::EffectiveInterval(c.interval);
        EXPECT_EQ(effective, c.effective);
        if (effective > 0) {
            EXPECT_EQ(log_file_rules::FirstTickDelay(effective, At(2014, 3, 5, 10, c.minute, c.second)),
                      c.delay);
        }
    }
}

TEST(LogFileRulesTest, NamePlaceholdersTakeTheDueTime) {
    const std::tm due = At(2014, 3, 5, 7, 9, 4);
    const struct {
        const char* pattern;
        const char* expanded;
    } cases[] = {
        {"Log_%yyyy%MM%dd_%hh%mm", "Log_20140305_0709"},
        {"%mm-%mm", "09-09"},          // every occurrence
        {"%yy/%yyyy%ss", "14/201404"}, // %yyyy before %yy
        {"%MM%mm", "0309"},            // case-sensitive
        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(log_file_rules::ExpandName(c.pattern, due).c_str(), c.expanded) << c.pattern;
    }

    CFileSettings settings;
    settings.Path = "\\data\\logs\\";
    settings.Name = "Log_%yyyy%MM%dd_%hh%mm";
    settings.Extension = "LOG";
    EXPECT_STREQ(log_file_rules::FinalName(settings, due).c_str(), "/data/logs/Log_20140305_0709.LOG");
    settings.Path = "/var/log/x";
    settings.Name = "%dd";
    EXPECT_STREQ(log_file_rules::FinalName(settings, due).c_str(), "/var/log/x05.LOG"); // no separator added
}

TEST(LogFileRulesTest, LineCarriesTheTimeOfWriting) {
    EXPECT_STREQ(log_file_rules::LinePrefix(At(2014, 3, 5, 7, 9, 4)).c_str(), "07:09:04 - ");
}

} // namespace
