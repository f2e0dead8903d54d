#include "app/view/AcquisitionLogFile.h"
#include "tests/app/view/RecordingProtocol.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::MatchesRegex;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class AcquisitionLogFileTest : public testing::Test {
protected:
    AcquisitionLogFileTest() {
        settings_.Enabled = 1;
        settings_.Path = folder_.PathWithSlash().c_str();
        settings_.Name = "Log_%hh%mm%ss";
        settings_.Extension = "txt";
        settings_.Interval = 60;
    }

    // The final name the next move goes to, and the temporary file's path.
    fs::path Final() const { return log_.NextLogFileName().c_str(); }
    fs::path Temp() const { return log_.TempName().c_str(); }

    testing_support::ScopedTempDir folder_;
    CFileSettings settings_;
    CRecordingProtocol protocol_;
    CAcquisitionLogFile log_{protocol_};
};

TEST_F(AcquisitionLogFileTest, TemporaryFileTakesLinesAndMovesAtATickOnlyWithDataAndAFreeName) {
    ASSERT_EQ(log_.OpenTempLogFile(), 0u);
    EXPECT_EQ(Temp().filename().string().rfind("DKE", 0), 0u) << Temp();
    EXPECT_TRUE(fs::equivalent(Temp().parent_path(), std::getenv("TMPDIR")));
    EXPECT_FALSE(log_.IsDataWritten());
    EXPECT_STREQ(log_.NextLogFileName().c_str(), "---");

    const Clock::time_point start = Clock::from_time_t(std::time(nullptr));
    const auto wait = log_.StartLogTimer(settings_, start);
    ASSERT_TRUE(wait.has_value());
    EXPECT_GT(*wait, 0ms);
    EXPECT_NE(log_.NextLogFileName().Compare("---"), 0);
    Clock::time_point tick = start + *wait;

    // No data: nothing moves and the same temporary file goes on.
    const fs::path firstTemp = Temp();
    fs::path final = Final();
    EXPECT_EQ(log_.OnLogTimer(settings_, tick), 60s);
    EXPECT_FALSE(fs::exists(final));
    EXPECT_EQ(Temp(), firstTemp);

    // Data, but the name is taken: nothing moves, the data keep growing.
    ASSERT_EQ(log_.WriteLogLine("one"), 0u);
    final = Final();
    std::ofstream(final) << "older";
    log_.OnLogTimer(settings_, tick += 60s);
    EXPECT_EQ(ReadAll(final), "older");
    EXPECT_EQ(Temp(), firstTemp);

    // Data and a free name: moved, a new temporary file begins.
    ASSERT_EQ(log_.WriteLogLine("two"), 0u);
    final = Final();
    log_.OnLogTimer(settings_, tick += 60s);
    EXPECT_THAT(ReadAll(final), MatchesRegex("[0-9]{2}:[0-9]{2}:[0-9]{2} - one\n[0-9:]{8} - two\n"));
    EXPECT_FALSE(fs::exists(firstTemp));
    EXPECT_TRUE(fs::exists(Temp()));
    EXPECT_NE(Temp(), firstTemp);
    EXPECT_FALSE(log_.IsDataWritten());
    EXPECT_THAT(protocol_.lines, ElementsAre("info: Created logfile: " + final.string()));
}

// The name a due time gives with the fixture's pattern.
std::string NameAt(Clock::time_point due) {
    const std::time_t seconds = Clock::to_time_t(due);
    std::tm local{};
    localtime_r(&seconds, &local);
    char name[32];
    std::snprintf(name, sizeof name, "Log_%02d%02d%02d.txt", local.tm_hour, local.tm_min, local.tm_sec);
    return name;
}

TEST_F(AcquisitionLogFileTest, MovesKeepToTheClockWhenTicksRunLateAndFollowItWhenItIsSetBack) {
    settings_.Interval = 10;
    ASSERT_EQ(log_.OpenTempLogFile(), 0u);
    const Clock::time_point start = Clock::from_time_t(std::time(nullptr)) + 250ms;
    const Clock::time_point first = start + *log_.StartLogTimer(settings_, start);
    EXPECT_EQ(Clock::to_time_t(first) % 10, 0);
    EXPECT_EQ(first - std::chrono::floor<std::chrono::seconds>(first), 0ms);
    EXPECT_EQ(Final().filename(), NameAt(first));

    // Each tick runs late; each move is still due a whole interval after the one before.
    const struct {
        std::chrono::milliseconds late;
        std::chrono::milliseconds wait;
        std::chrono::seconds nextDue;
    } ticks[] = {
        {3ms, 9'997ms, 10s}, // the timer's usual delay is not added to the next wait
        {1'500ms, 8'500ms, 20s},
        {14'000ms, 0ms, 30s}, // held up past the next move: that one follows at once
        {0ms, 10s, 40s},
        {95'000ms, 0ms, 130s}, // held up for many intervals: one move for all of them
        {0ms, 10s, 140s},
    };
    Clock::time_point due = first;
    for (const auto& tick : ticks) {
        SCOPED_TRACE(tick.nextDue.count());
        ASSERT_EQ(log_.WriteLogLine("data"), 0u);
        const fs::path final = Final();
        EXPECT_EQ(log_.OnLogTimer(settings_, due + tick.late), tick.wait);
        EXPECT_TRUE(fs::exists(final));
        EXPECT_EQ(Final().filename(), NameAt(first + tick.nextDue));
        due = first + tick.nextDue;
    }

    // The clock is set back an hour: no move is due, and the next one is an interval away at most.
    const fs::path beforeClockChange = Final();
    EXPECT_EQ(log_.OnLogTimer(settings_, due - 1h + 4s), 6s);
    EXPECT_FALSE(fs::exists(beforeClockChange));
    EXPECT_EQ(Final().filename(), NameAt(due - 1h + 10s));
}

TEST_F(AcquisitionLogFileTest, FailedMoveKeepsWritingTheSameFileAndTheNextTickMovesAllLines) {
    settings_.Path = (folder_.PathWithSlash() + "later/").c_str();
    ASSERT_EQ(log_.OpenTempLogFile(), 0u);
    const Clock::time_point now = Clock::now();
    log_.StartLogTimer(settings_, now);
    log_.WriteLogLine("before");
    const fs::path temp = Temp();
    log_.OnLogTimer(settings_, now + 60s);
    ASSERT_EQ(protocol_.lines.size(), 1u);
    EXPECT_THAT(protocol_.lines[0], HasSubstr("error: Create logfile: 80070002 S " + temp.string()));
    EXPECT_EQ(Temp(), temp);
    EXPECT_TRUE(log_.IsOpen());

    log_.WriteLogLine("after");
    fs::create_directory(folder_.Path() / "later");
    const fs::path final = Final();
    log_.OnLogTimer(settings_, now + 120s);
    EXPECT_THAT(ReadAll(final), MatchesRegex("[0-9:]{8} - before\n[0-9:]{8} - after\n"));
    EXPECT_FALSE(fs::exists(temp));
}

TEST_F(AcquisitionLogFileTest, MoveAcrossFileSystemsCopiesAndRemovesTheTemporaryFile) {
    const fs::path shm = "/dev/shm";
    struct stat shmStat {
    }, targetStat{};
    if (stat(shm.c_str(), &shmStat) != 0 || stat(folder_.Path().c_str(), &targetStat) != 0 ||
        shmStat.st_dev == targetStat.st_dev) {
        GTEST_SKIP() << "no second file system at /dev/shm";
    }
    const fs::path tempFolder = shm / ("dravik-log-test-" + std::to_string(getpid()));
    fs::create_directories(tempFolder);
    testing_support::ScopedEnv tmpdir("TMPDIR", tempFolder.string());
    // A file of the final name is replaced only by the operator's Yes to the old-file question.
    for (const CloseMode mode : {eCloseOverwrite, eCloseKeep}) {
        SCOPED_TRACE(mode);
        protocol_.lines.clear();
        ASSERT_EQ(log_.OpenTempLogFile(), 0u);
        ASSERT_EQ(Temp().parent_path(), tempFolder);
        log_.StartLogTimer(settings_, Clock::now());
        log_.WriteLogLine("across");
        const fs::path temp = Temp();
        const fs::path final = Final();
        std::ofstream(final) << "older log\n";
        testing::internal::CaptureStderr();
        log_.SettleAtStop(mode);
        testing::internal::GetCapturedStderr();
        if (mode == eCloseOverwrite) {
            EXPECT_THAT(ReadAll(final), MatchesRegex("[0-9:]{8} - across\n"));
            EXPECT_FALSE(fs::exists(temp));
            EXPECT_THAT(protocol_.lines, ElementsAre("info: Created logfile: " + final.string()));
        } else {
            EXPECT_EQ(ReadAll(final), "older log\n");
            EXPECT_THAT(ReadAll(temp), MatchesRegex("[0-9:]{8} - across\n"));
            EXPECT_THAT(protocol_.lines, ElementsAre(HasSubstr("error: Create logfile: 80070050")));
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(folder_.Path()), fs::directory_iterator()), 1)
            << "no copy is left beside the log file";
        fs::remove(final);
    }
    fs::remove_all(tempFolder);
}

// The process's file-creation mask, changed for a test and put back.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : previous_(umask(mask)) {}
    ~ScopedUmask() { umask(previous_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous_;
};

mode_t PermissionsOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// The second file system a temporary folder can lie on, or empty when there is none.
fs::path SecondFileSystemBeside(const fs::path& folder) {
    struct stat shm {
    }, target{};
    if (stat("/dev/shm", &shm) != 0 || stat(folder.c_str(), &target) != 0 || shm.st_dev == target.st_dev) {
        return {};
    }
    return "/dev/shm";
}

TEST_F(AcquisitionLogFileTest, LogFilesGetThePermissionsTheUmaskGivesWhileTemporaryFilesStayPrivate) {
    const fs::path otherFileSystem = SecondFileSystemBeside(folder_.Path());
    const fs::path acrossFolder = otherFileSystem / ("dravik-mode-test-" + std::to_string(getpid()));
    for (const mode_t mask : {mode_t{022}, mode_t{027}}) {
        for (const bool across : {false, true}) {
            if (across && otherFileSystem.empty()) {
                continue;
            }
            SCOPED_TRACE(std::to_string(mask) + (across ? " across file systems" : ""));
            const ScopedUmask umaskSet(mask);
            std::optional<testing_support::ScopedEnv> tmpdir;
            if (across) {
                fs::create_directories(acrossFolder);
                tmpdir.emplace("TMPDIR", acrossFolder.string());
            }
            ASSERT_EQ(log_.OpenTempLogFile(), 0u);
            EXPECT_EQ(PermissionsOf(Temp()), 0600);
            log_.StartLogTimer(settings_, Clock::now() + 1h * mask + 1min * across);
            log_.WriteLogLine("line");
            const fs::path final = Final();
            const fs::path temp = Temp();
            log_.SettleAtStop(eCloseKeep);
            ASSERT_TRUE(fs::exists(final));
            EXPECT_FALSE(fs::exists(temp));
            EXPECT_EQ(PermissionsOf(final), 0666 & ~mask);
        }
    }
    fs::remove_all(acrossFolder);
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST_F(AcquisitionLogFileTest, FullDiskLosesWholeLinesAndTellsHowManyOnceAnInterval) {
    const std::string text(88, 'x'); // 100 bytes a line with the time and the line feed
    const auto writeInterval = [&] {
        for (int i = 0; i < 200; ++i) {
            log_.WriteLogLine(text.c_str());
            if (i % 10 == 9) {
                log_.Flush(); // as the view does when it shows the count
            }
        }
    };
    const auto dataLine = MatchesRegex("[0-9:]{8} - x{88}");
    const auto note = [](int lines) {
        return MatchesRegex("[0-9:]{8} - " + std::to_string(lines) +
                            " lines could not be written to the log file \\(File too large\\)");
    };
    settings_.Interval = 10;
    ASSERT_EQ(log_.OpenTempLogFile(), 0u);
    const Clock::time_point start = Clock::now();
    Clock::time_point due = start + *log_.StartLogTimer(settings_, start);
    {
        testing_support::ScopedFileSizeLimit limit(4096);

        // The file fills up within the interval: every line that fits, and no part of another.
        // One line tells the error at once, one the count at the interval's end.
        writeInterval();
        std::string temp = Temp().string();
        fs::path final = Final();
        log_.OnLogTimer(settings_, due);
        const std::string full = ReadAll(final);
        ASSERT_FALSE(full.empty());
        EXPECT_EQ(full.back(), '\n');
        EXPECT_THAT(LinesOf(full), testing::AllOf(testing::SizeIs(40), testing::Each(dataLine)));
        EXPECT_THAT(protocol_.lines,
                    ElementsAre("error: Write: 0000001B C " + temp + " -",
                                "error: Write: 160 lines could not be written 0000001B C " + temp + " -",
                                "info: Created logfile: " + final.string()));

        // The next file begins with the count. While the loss goes on, only its count is told.
        protocol_.lines.clear();
        writeInterval();
        temp = Temp().string();
        final = Final();
        log_.OnLogTimer(settings_, due += 10s);
        const std::vector<std::string> next = LinesOf(ReadAll(final));
        ASSERT_EQ(next.size(), 41u) << testing::PrintToString(next);
        EXPECT_THAT(next[0], note(160));
        EXPECT_THAT(next[40], dataLine);
        EXPECT_THAT(protocol_.lines,
                    ElementsAre("error: Write: 160 lines could not be written 0000001B C " + temp + " -",
                                "info: Created logfile: " + final.string()));

        // Nothing can be written: the counts wait for a file that takes them.
        limit.Set(0);
        for (int interval = 0; interval < 2; ++interval) {
            protocol_.lines.clear();
            writeInterval();
            log_.OnLogTimer(settings_, due += 10s);
            EXPECT_THAT(protocol_.lines,
                        ElementsAre(HasSubstr("error: Write: 200 lines could not be written"),
                                    HasSubstr("info: Created logfile: ")));
        }
    }
    // Room again: the next lines come after the count of both intervals.
    protocol_.lines.clear();
    log_.WriteLogLine("room again");
    const fs::path final = Final();
    log_.OnLogTimer(settings_, due += 10s);
    EXPECT_THAT(LinesOf(ReadAll(final)), ElementsAre(note(400), MatchesRegex("[0-9:]{8} - room again")));
    EXPECT_THAT(protocol_.lines, ElementsAre(HasSubstr("info: Created logfile: ")));

    // A loss after an interval without one is told at once again.
    const testing_support::ScopedFileSizeLimit full(0);
    log_.WriteLogLine("lost");
    log_.Flush();
    EXPECT_THAT(protocol_.lines.back(), HasSubstr("error: Write: 0000001B C "));
    // The stop counts the lines its interval lost.
    log_.SettleAtStop(eCloseDiscard);
    EXPECT_THAT(protocol_.lines, testing::Contains(HasSubstr("error: Write: 1 line could not be written ")));
}

// A stop that may not replace (a signal's, or one whose name was taken after the question) and
// finds the name taken, or a log folder that has gone: the data stay in the temporary file, and
// standard error names it, since the program may end with the stop.
TEST_F(AcquisitionLogFileTest, DataThatCannotBeMovedAtTheStopAreNamedOnStandardError) {
    const struct {
        const char* name;
        std::string folder;
        bool older;
        const char* error;
    } cases[] = {
        {"folder gone", folder_.PathWithSlash() + "missing/", false, "80070002"},
        {"name taken", folder_.PathWithSlash(), true, "80070050"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        protocol_.lines.clear();
        settings_.Path = c.folder.c_str();
        ASSERT_EQ(log_.OpenTempLogFile(), 0u);
        log_.StartLogTimer(settings_, Clock::now());
        log_.WriteLogLine("kept");
        const fs::path temp = Temp();
        const fs::path final = Final();
        if (c.older) {
            std::ofstream(final) << "older log\n";
        }
        testing::internal::CaptureStderr();
        log_.SettleAtStop(eCloseKeep);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_THAT(said, HasSubstr("\"" + final.string() + "\""));
        EXPECT_THAT(said, HasSubstr("left in \"" + temp.string() + "\""));
        EXPECT_THAT(ReadAll(temp), MatchesRegex("[0-9:]{8} - kept\n"));
        EXPECT_THAT(protocol_.lines,
                    ElementsAre(HasSubstr(std::string("error: Create logfile: ") + c.error)));
        if (c.older) {
            EXPECT_EQ(ReadAll(final), "older log\n");
        }
        fs::remove(temp);
    }
}

TEST_F(AcquisitionLogFileTest, StopSettlesTheBufferedDataByMode) {
    const struct {
        CloseMode mode;
        bool written;
        // A file of the final name was there before the stop.
        bool older;
        bool moved;
        bool tempKept;
        std::string line;
    } cases[] = {
        {eCloseKeep, true, false, true, false, "info: Created logfile: "},
        {eCloseOverwrite, true, false, true, false, "info: Created logfile: "},
        {eCloseOverwrite, true, true, true, false, "info: Created logfile: "},
        {eCloseKeep, true, true, false, true, "error: Create logfile: 80070050"},
        {eCloseDiscard, true, false, false, false, "info: Buffered Data Discarded!"},
        {eCloseDiscard, false, false, false, false, ""},
        {eCloseKeep, false, false, false, false, ""}, // nothing written: discarded without a line
        {eCloseKeepTemporary, true, false, false, true, "info: Buffered data kept in "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.written ? " written" : " empty") +
                     (c.older ? " older" : ""));
        protocol_.lines.clear();
        ASSERT_EQ(log_.OpenTempLogFile(), 0u);
        log_.StartLogTimer(settings_, Clock::now() + 1h * (&c - cases));
        if (c.written) {
            log_.WriteLogLine("data");
        }
        const fs::path temp = Temp();
        const fs::path final = Final();
        if (c.older) {
            std::ofstream(final) << "older log\n";
        }
        testing::internal::CaptureStderr();
        log_.SettleAtStop(c.mode);
        testing::internal::GetCapturedStderr();
        if (c.moved) {
            EXPECT_THAT(ReadAll(final), MatchesRegex("[0-9:]{8} - data\n"));
        } else if (c.older) {
            EXPECT_EQ(ReadAll(final), "older log\n");
        } else {
            EXPECT_FALSE(fs::exists(final));
        }
        EXPECT_EQ(fs::exists(temp), c.tempKept);
        EXPECT_STREQ(log_.NextLogFileName().c_str(), "---");
        if (c.line.empty()) {
            EXPECT_TRUE(protocol_.lines.empty());
        } else {
            ASSERT_EQ(protocol_.lines.size(), 1u);
            EXPECT_THAT(protocol_.lines[0], HasSubstr(c.line));
        }
        fs::remove(temp);
    }
}

// The final name is a link into another folder: the data go where it points, and it stays a link.
TEST_F(AcquisitionLogFileTest, AMoveToALinkWritesTheFileItPointsTo) {
    const fs::path elsewhere = folder_.Path() / "elsewhere";
    fs::create_directory(elsewhere);
    settings_.Name = "linked";
    ASSERT_EQ(log_.OpenTempLogFile(), 0u);
    log_.StartLogTimer(settings_, Clock::now());
    log_.WriteLogLine("data");
    const fs::path final = Final();
    std::ofstream(elsewhere / "real.txt") << "older log\n";
    fs::create_symlink("elsewhere/real.txt", final);
    log_.SettleAtStop(eCloseOverwrite);
    EXPECT_TRUE(fs::is_symlink(final));
    EXPECT_THAT(ReadAll(elsewhere / "real.txt"), MatchesRegex("[0-9:]{8} - data\n"));
    EXPECT_THAT(protocol_.lines, ElementsAre("info: Created logfile: " + final.string()));
}

TEST_F(AcquisitionLogFileTest, IntervalBelowOneArmsNoTimerAndNamesTheStartTime) {
    settings_.Interval = 0;
    settings_.Name = "%hh%mm%ss";
    ASSERT_EQ(log_.OpenTempLogFile(), 0u);
    const std::time_t now = std::time(nullptr);
    EXPECT_EQ(log_.StartLogTimer(settings_, Clock::from_time_t(now)), std::nullopt);
    const std::tm local = *std::localtime(&now);
    char expected[16];
    std::snprintf(expected, sizeof expected, "%02d%02d%02d.txt", local.tm_hour, local.tm_min, local.tm_sec);
    EXPECT_EQ(Final().filename(), expected);
}

TEST_F(AcquisitionLogFileTest, LineWithoutAnOpenFileIsAnInternalError) {
    EXPECT_EQ(log_.WriteLogLine("lost"), 0u);
    EXPECT_THAT(protocol_.lines, ElementsAre("error: Write: INTERNAL ERROR 00000000 S  -"));
    EXPECT_FALSE(log_.IsDataWritten());
}

TEST_F(AcquisitionLogFileTest, UncreatableTemporaryFileIsAnOpenError) {
    testing_support::ScopedEnv tmpdir("TMPDIR", (folder_.Path() / "missing").string());
    EXPECT_EQ(log_.OpenTempLogFile(), 0x80070002u);
    EXPECT_THAT(protocol_.lines, ElementsAre("error: Open: 80070002 S  -"));
    EXPECT_FALSE(log_.IsOpen());
}

TEST_F(AcquisitionLogFileTest, AbandonedStartLeavesNoFile) {
    ASSERT_EQ(log_.OpenTempLogFile(), 0u);
    const fs::path temp = Temp();
    log_.Abandon();
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_FALSE(log_.IsOpen());
}

} // namespace
