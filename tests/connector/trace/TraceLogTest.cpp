/*
 * Checks the trace log file written by WriteTrace and the banner helpers: where it lives, which
 * levels reach it, how a line is laid out, how the file is opened, and that concurrent writers
 * keep lines whole. Each test starts from the fixture's level 0 with no file. WriteTrace takes the
 * text, its length (-1 for up to the NUL), a hex-dump flag, a code, a line type and the level the
 * line needs.
 */
#include "connector/trace/TraceLog.h"
#include "connector/trace/TraceBanners.h"
#include "tests/connector/trace/TraceLogFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

constexpr const char* kDashes = "-------------------------------------------------------";

using TraceLog = TraceLogFixture;

TEST_F(TraceLog, LivesAsVarnexLogInTheTemporaryFolder) {
    EXPECT_EQ(TraceLogPath(), std::string(std::getenv("TMPDIR")) + "/Varnex.log");
}

TEST_F(TraceLog, LevelZeroCreatesNoFile) {
    // At level 0 even an error line that needs level 1 is dropped, and a change from 0 to 0 writes
    // no banner, so no file appears.
    WriteTrace("error", -1, false, 5, eTraceError, 1);
    WriteTrace("dump", 4, true, 0, eTraceDevInfo, 4);
    ChangeTraceLevel(0);
    EXPECT_FALSE(std::filesystem::exists(TraceLogPath()));
}

// A line is written when its level is at most the trace level: here 1 and 2 pass, while 3 and 5 do
// not.
TEST_F(TraceLog, WritesOnlyLinesAtOrBelowTheLevel) {
    SetTraceLevel(2);
    WriteTrace("level 1", -1, false, 0, eTraceError, 1);
    WriteTrace("level 2", -1, false, 0, eTraceDevError, 2);
    WriteTrace("level 3", -1, false, 0, eTraceInfo, 3);
    WriteTrace("level 5", -1, false, 0, eTraceDevInfo, 5);
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(TextOf(lines[0]), "level 1");
    EXPECT_EQ(TextOf(lines[1]), "level 2");
}

TEST_F(TraceLog, LineHasStampTagCodeAndText) {
    SetTraceLevel(1);
    WriteTrace("CConnector::Open -- Device Type: 3", -1, false, 0x80070015, eTraceError, 1);
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(IsTimeStamp(lines[0].substr(0, 14))) << lines[0];
    EXPECT_EQ(lines[0].substr(14), " Error   (80070015): CConnector::Open -- Device Type: 3");
}

TEST_F(TraceLog, ReopensTheFileForEveryLine) {
    SetTraceLevel(1);
    WriteTrace("first", -1, false, 0, eTraceInfo, 1);
    // Nothing keeps the file open, so it can be removed while tracing goes on.
    std::filesystem::remove(TraceLogPath());
    WriteTrace("second", -1, false, 0, eTraceInfo, 1);
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(TextOf(lines[0]), "second");
}

// Someone may place the log's name first in a shared temporary folder, pointing at a file of
// their choice: device data must not go there, and the log itself is readable by its owner only.
TEST_F(TraceLog, IsPrivateAndFollowsNoPlantedLink) {
    // A regular file stands as the target the planted link points to; it must still read
    // "unchanged" after both writes.
    const std::filesystem::path elsewhere = TraceLogPath() + ".elsewhere";
    std::ofstream(elsewhere) << "unchanged\n";
    std::filesystem::create_symlink(elsewhere, TraceLogPath());
    SetTraceLevel(3);
    testing::internal::CaptureStderr();
    WriteTrace("CConnector::Read -- Read from device:", -1, false, 0, eTraceInfo, 3);
    WriteTrace("secret", 6, true, 0, eTraceInfo, 3);
    // Both the text line and the hex dump of "secret" are refused, and the refusal is reported on
    // stderr with the log path named.
    const std::string told = testing::internal::GetCapturedStderr();
    std::ifstream other(elsewhere);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(other), {}), "unchanged\n");
    EXPECT_NE(told.find(TraceLogPath() + "\" is not written: it is a symbolic link"), std::string::npos)
        << told;

    std::filesystem::remove(TraceLogPath());
    WriteTrace("after", -1, false, 0, eTraceInfo, 3);
    ASSERT_EQ(LogLines().size(), 1u);
    EXPECT_EQ(TextOf(LogLines()[0]), "after");
    // Once the link is gone, the log is created afresh, holding only the new line and readable and
    // writable by its owner alone.
    EXPECT_EQ(std::filesystem::status(TraceLogPath()).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::remove(elsewhere);
}

TEST_F(TraceLog, StartBannerCarriesTheLevel) {
    // Changing from 0 to 2 writes a three-line banner of Info lines with a blank code field, and
    // the new level is then reported.
    ChangeTraceLevel(2);
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(TextOf(lines[0]), kDashes);
    EXPECT_EQ(TextOf(lines[1]), "---           Start debugging in level 2            ---");
    EXPECT_EQ(TextOf(lines[2]), kDashes);
    for (const auto& line : lines) {
        EXPECT_EQ(TagOf(line), "Info    ");
        EXPECT_EQ(CodeOf(line), "          : ");
    }
    EXPECT_EQ(GetTraceLevel(), 2);
}

TEST_F(TraceLog, StopBannerIsWrittenOnlyWhileTracingWasOn) {
    struct Case {
        int32_t before;
        int32_t after;
        size_t lines;
    };
    // From 3 to 0 or -1 the banner appears; from 0 to 0 nothing does.
    for (const Case c : {Case{3, 0, 3}, Case{3, -1, 3}, Case{0, 0, 0}}) {
        SetTraceLevel(c.before);
        // The file is removed after the starting level is set, so each case counts only the banner
        // its own change writes.
        std::filesystem::remove(TraceLogPath());
        ChangeTraceLevel(c.after);
        const auto lines = LogLines();
        ASSERT_EQ(lines.size(), c.lines) << c.before << " -> " << c.after;
        if (c.lines == 3) {
            EXPECT_EQ(TextOf(lines[1]), "---                  Stop Debugging                 ---");
        }
        EXPECT_EQ(GetTraceLevel(), c.after);
    }
    // Afterwards nothing is written, not even errors.
    WriteTrace("lost", -1, false, 0, eTraceError, 1);
    EXPECT_FALSE(std::filesystem::exists(TraceLogPath()));
}

TEST_F(TraceLog, InstanceBannersFrameAControlsLife) {
    SetTraceLevel(1);
    TraceInstanceCreated();
    TraceInstanceClosing();
    TraceInstanceReleased();
    const auto lines = LogLines();
    // Seven lines: a three-line dashed banner for creation, another for closing, and one divider
    // line for the release.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(TextOf(lines[1]), "---      Creating a new instance of Varnex      ---");
    EXPECT_EQ(TextOf(lines[4]), "---               Closing  Varnex               ---");
    EXPECT_EQ(TextOf(lines[6]), "------------------+------------------+-----------------");
    for (size_t dash : {0u, 2u, 3u, 5u}) {
        EXPECT_EQ(TextOf(lines[dash]), kDashes);
    }
}

TEST_F(TraceLog, ConcurrentWritersNeverInterleaveWithinALine) {
    SetTraceLevel(5);
    // Texts of length -1 are written whole; at 20 KB a line takes several writes to the file,
    // which only the trace lock keeps together.
    const std::string first(20000, 'a');
    const std::string second(20000, 'b');
    constexpr int kLinesPerThread = 200;
    auto writer = [](const std::string& text) {
        for (int i = 0; i < kLinesPerThread; ++i) {
            WriteTrace(text.c_str(), -1, false, 0, eTraceInfo, 3);
        }
    };
    std::thread a(writer, first);
    std::thread b(writer, second);
    a.join();
    b.join();

    const auto lines = LogLines();
    // Two threads of 200 lines give 400 lines. Each must be one thread's whole 20000-character
    // text, and exactly 200 of them must be the first text.
    ASSERT_EQ(lines.size(), 2u * kLinesPerThread);
    size_t firsts = 0;
    for (const auto& line : lines) {
        const std::string text = TextOf(line);
        ASSERT_TRUE(text == first || text == second) << line.substr(0, 80);
        firsts += text == first ? 1 : 0;
    }
    EXPECT_EQ(firsts, static_cast<size_t>(kLinesPerThread));
}

} // namespace
