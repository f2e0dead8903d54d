#include "app/view/AcquisitionLogFile.h"
#include "tests/app/view/RecordingProtocol.h"
#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::MatchesRegex;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The log folder left empty, as the dialog allows: the final name is in the working folder, and
// there it is a link with a relative target. The data go to the file the link names, read from
// the link's folder as the system reads it, whether that file is there already or not.
TEST(AcquisitionLogFileLinkTest, AMoveToALinkInTheWorkingFolderWritesTheFileItNames) {
    const testing_support::ScopedTempDir folder;
    const testing_support::ScopedCurrentDir inFolder(folder.Path());
    const struct {
        const char* description;
        bool older;
        CloseMode mode;
    } cases[] = {
        {"an older log there, overwritten", true, eCloseOverwrite},
        {"no file there yet, kept", false, eCloseKeep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        for (const fs::directory_entry& entry : fs::directory_iterator(folder.Path())) {
            fs::remove(entry.path());
        }
        CFileSettings settings;
        settings.Enabled = 1;
        settings.Path = "";
        settings.Name = "linked";
        settings.Extension = "txt";
        settings.Interval = 60;
        CRecordingProtocol protocol;
        CAcquisitionLogFile log(protocol);
        ASSERT_EQ(log.OpenTempLogFile(), 0u);
        log.StartLogTimer(settings, std::chrono::system_clock::now());
        ASSERT_STREQ(log.NextLogFileName().c_str(), "linked.txt");
        log.WriteLogLine("data");
        if (c.older) {
            std::ofstream("real.txt") << "older log\n";
        }
        fs::create_symlink("real.txt", "linked.txt");

        log.SettleAtStop(c.mode);
        EXPECT_THAT(protocol.lines, ElementsAre("info: Created logfile: linked.txt"));
        EXPECT_TRUE(fs::is_symlink("linked.txt"));
        EXPECT_THAT(ReadAll("real.txt"), MatchesRegex("[0-9:]{8} - data\n"));
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder.Path())) {
            names.insert(entry.path().filename().string());
        }
        EXPECT_EQ(names, (std::set<std::string>{"linked.txt", "real.txt"}));
    }
}

} // namespace
