#include "platform/files/PrivateLogFile.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

mode_t ModeOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0);
    return status.st_mode & ALLPERMS;
}

class PrivateLogFileTest : public testing::Test {
protected:
    // Appends text through the opener; false when the log was refused.
    static bool Append(const fs::path& path, const char* text) {
        const UniqueFile file = OpenPrivateLog(path.string());
        return file && std::fputs(text, file.get()) >= 0;
    }

    testing_support::ScopedTempDir folder_;
    const fs::path log_ = folder_.Path() / "Some.log";
    const fs::path other_ = folder_.Path() / "someone-elses-file";
};

TEST_F(PrivateLogFileTest, IsCreatedForTheOwnerOnlyAndAppends) {
    const mode_t previousMask = umask(0);
    EXPECT_TRUE(Append(log_, "one\n"));
    umask(previousMask);
    EXPECT_TRUE(Append(log_, "two\n"));
    EXPECT_EQ(ReadFile(log_), "one\ntwo\n");
    EXPECT_EQ(ModeOf(log_), S_IRUSR | S_IWUSR);
}

TEST_F(PrivateLogFileTest, AnOlderLogReadableByOthersBecomesPrivate) {
    std::ofstream(log_) << "older\n";
    fs::permissions(log_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
    EXPECT_TRUE(Append(log_, "newer\n"));
    EXPECT_EQ(ReadFile(log_), "older\nnewer\n");
    EXPECT_EQ(ModeOf(log_), S_IRUSR | S_IWUSR);
}

size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Names that someone placed at the log's path before the program wrote it: nothing is written
// through them, and the refusal is told on stderr once however often the log is tried.
TEST_F(PrivateLogFileTest, RefusesANamePlacedByAnotherAndSaysSoOnce) {
    const struct {
        const char* what;
        std::function<void(const fs::path&)> plant;
        const char* reason;
    } cases[] = {
        {"symbolic link", [&](const fs::path& log) { fs::create_symlink(other_, log); },
         "it is a symbolic link"},
        {"dangling symbolic link",
         [&](const fs::path& log) { fs::create_symlink(other_.string() + ".new", log); },
         "it is a symbolic link"},
        {"hard link", [&](const fs::path& log) { fs::create_hard_link(other_, log); }, "it is a hard link"},
        {"FIFO without a reader", [](const fs::path& log) { ASSERT_EQ(mkfifo(log.c_str(), 0600), 0); },
         "it is not a regular file"},
    };
    for (const auto& c : cases) {
        const fs::path log = folder_.Path() / c.what;
        std::ofstream(other_) << "unchanged\n";
        c.plant(log);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Append(log, "trace\n")) << c.what;
        EXPECT_FALSE(Append(log, "trace\n")) << c.what;
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ReadFile(other_), "unchanged\n") << c.what;
        EXPECT_FALSE(fs::exists(other_.string() + ".new")) << c.what;
        EXPECT_EQ(CountOf(told, log.string()), 1u) << c.what << ": " << told;
        EXPECT_EQ(CountOf(told, c.reason), 1u) << c.what << ": " << told;
    }
}

// A log removed by someone else while a line is being written (a reader that clears it, a test's
// clean-up) is no second name of a file: nothing is refused, which would also keep a later real
// refusal of the name from being told.
TEST_F(PrivateLogFileTest, ALogRemovedWhileALineIsWrittenIsNotRefused) {
    std::atomic<bool> writing = true;
    std::thread remover([&] {
        while (writing) {
            fs::remove(log_);
        }
    });
    testing::internal::CaptureStderr();
    int refused = 0;
    for (int line = 0; line < 20000; ++line) {
        refused += Append(log_, "line\n") ? 0 : 1;
    }
    writing = false;
    remover.join();
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(told, "");
}

TEST_F(PrivateLogFileTest, RefusesALogOfAnotherUser) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user";
    }
    std::ofstream(log_) << "theirs\n";
    ASSERT_EQ(chown(log_.c_str(), 65534, 65534), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Append(log_, "trace\n"));
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadFile(log_), "theirs\n");
    EXPECT_NE(told.find("it belongs to another user"), std::string::npos) << told;
}

} // namespace
} // namespace platform
