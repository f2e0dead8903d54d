#include "app/view/AcquisitionLogFile.h"
#include "tests/app/view/RecordingProtocol.h"
#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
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

    const std::time_t now = std::time(nullptr);
    EXPECT_GT(log_.StartLogTimer(settings_, now), 0);
    EXPECT_NE(log_.NextLogFileName().Compare("---"), 0);

    // No data: nothing moves and the same temporary file goes on.
    const fs::path firstTemp = Temp();
    fs::path final = Final();
    EXPECT_EQ(log_.OnLogTimer(settings_, now + 60), 60);
    EXPECT_FALSE(fs::exists(final));
    EXPECT_EQ(Temp(), firstTemp);

    // Data, but the name is taken: nothing moves, the data keep growing.
    ASSERT_EQ(log_.WriteLogLine("one"), 0u);
    final = Final();
    std::ofstream(final) << "older";
    log_.OnLogTimer(settings_, now + 120);
    EXPECT_EQ(ReadAll(final), "older");
    EXPECT_EQ(Temp(), firstTemp);

    // Data and a free name: moved, a new temporary file begins.
    ASSERT_EQ(log_.WriteLogLine("two"), 0u);
    final = Final();
    log_.OnLogTimer(settings_, now + 180);
    EXPECT_THAT(ReadAll(final), MatchesRegex("[0-9]{2}:[0-9]{2}:[0-9]{2} - one\n[0-9:]{8} - two\n"));
    EXPECT_FALSE(fs::exists(firstTemp));
    EXPECT_TRUE(fs::exists(Temp()));
    EXPECT_NE(Temp(), firstTemp);
    EXPECT_FALSE(log_.IsDataWritten());
    EXPECT_THAT(protocol_.lines, ElementsAre("info: Created logfile: " + final.string()));
}

TEST_F(AcquisitionLogFileTest, FailedMoveKeepsWritingTheSameFileAndTheNextTickMovesAllLines) {
    settings_.Path = (folder_.PathWithSlash() + "later/").c_str();
    ASSERT_EQ(log_.OpenTempLogFile(), 0u);
    const std::time_t now = std::time(nullptr);
    log_.StartLogTimer(settings_, now);
    log_.WriteLogLine("before");
    const fs::path temp = Temp();
    log_.OnLogTimer(settings_, now + 60);
    ASSERT_EQ(protocol_.lines.size(), 1u);
    EXPECT_THAT(protocol_.lines[0], HasSubstr("error: Create logfile: 80070002 S " + temp.string()));
    EXPECT_EQ(Temp(), temp);
    EXPECT_TRUE(log_.IsOpen());

    log_.WriteLogLine("after");
    fs::create_directory(folder_.Path() / "later");
    const fs::path final = Final();
    log_.OnLogTimer(settings_, now + 120);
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
    ASSERT_EQ(log_.OpenTempLogFile(), 0u);
    ASSERT_EQ(Temp().parent_path(), tempFolder);
    log_.StartLogTimer(settings_, std::time(nullptr));
    log_.WriteLogLine("across");
    const fs::path temp = Temp();
    const fs::path final = Final();
    std::ofstream(final) << "replaced";
    log_.SettleAtStop(eCloseOverwrite);
    EXPECT_THAT(ReadAll(final), MatchesRegex("[0-9:]{8} - across\n"));
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_THAT(protocol_.lines, ElementsAre("info: Created logfile: " + final.string()));
    fs::remove_all(tempFolder);
}

TEST_F(AcquisitionLogFileTest, StopSettlesTheBufferedDataByMode) {
    const struct {
        CloseMode mode;
        bool written;
        bool moved;
        bool tempKept;
        std::string line;
    } cases[] = {
        {eCloseKeep, true, true, false, "info: Created logfile: "},
        {eCloseOverwrite, true, true, false, "info: Created logfile: "},
        {eCloseDiscard, true, false, false, "info: Buffered Data Discarded!"},
        {eCloseDiscard, false, false, false, ""},
        {eCloseKeep, false, false, false, ""}, // nothing written: discarded without a line
        {eCloseKeepTemporary, true, false, true, "info: Buffered data kept in "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.written ? " written" : " empty"));
        protocol_.lines.clear();
        ASSERT_EQ(log_.OpenTempLogFile(), 0u);
        log_.StartLogTimer(settings_, std::time(nullptr) + 3600 * (&c - cases));
        if (c.written) {
            log_.WriteLogLine("data");
        }
        const fs::path temp = Temp();
        const fs::path final = Final();
        log_.SettleAtStop(c.mode);
        EXPECT_EQ(fs::exists(final), c.moved);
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

TEST_F(AcquisitionLogFileTest, IntervalBelowOneArmsNoTimerAndNamesTheStartTime) {
    settings_.Interval = 0;
    settings_.Name = "%hh%mm%ss";
    ASSERT_EQ(log_.OpenTempLogFile(), 0u);
    const std::time_t now = std::time(nullptr);
    EXPECT_EQ(log_.StartLogTimer(settings_, now), 0);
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
