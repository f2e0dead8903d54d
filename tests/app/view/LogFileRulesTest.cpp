#include "app/view/LogFileRules.h"

#include <gtest/gtest.h>

#include <chrono>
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

TEST(LogFileRulesTest, MovesKeepToTheirScheduleHoweverLateATickRuns) {
    using namespace std::chrono_literals;
    const auto at = [](std::chrono::milliseconds offset) {
        return std::chrono::system_clock::time_point(offset);
    };
    const struct {
        std::chrono::milliseconds due;
        std::chrono::milliseconds now;
        std::chrono::milliseconds scheduled;
    } cases[] = {
        // Interval 10 s, schedule ..., 100 s, 110 s, 120 s, ...
        {110s, 100'003ms, 110s}, // a tick 3 ms late waits the rest of the interval, not a whole one
        {110s, 109'999ms, 110s}, // not yet due
        {110s, 110s, 110s},      // due now
        {110s, 115s, 110s},      // held up for less than an interval: made up for at once
        {110s, 120s, 120s},      // held up a whole interval: the latest schedule time instead
        {110s, 1'234'567ms, 1'230s},
        {110s, 100s, 110s},     // exactly one interval ahead
        {110s, 99'999ms, 100s}, // the clock went back: the schedule's next time after the clock
        {110s, 3ms, 10s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.due.count()) + " at " + std::to_string(c.now.count()));
        EXPECT_EQ(log_file_rules::ScheduledMove(at(c.due), 10s, at(c.now)), at(c.scheduled));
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
