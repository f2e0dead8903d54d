#include "foundation/util/ReplacementFile.h"

#include "tests/foundation/util/FileTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

using foundation_test::ReadWholeFile;
using testing_support::ScopedTempDir;

std::size_t EntriesIn(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

TEST(ReplacementFileTest, CommitReplacesTheTargetAndKeepsItsPermissions) {
    ScopedTempDir folder;
    const auto target = folder.Path() / "doc.dki";
    std::ofstream(target) << "old";
    std::filesystem::permissions(target, std::filesystem::perms(0640));
    {
        plx::CReplacementFile file(target.c_str());
        ASSERT_TRUE(file.IsOpen());
        EXPECT_EQ(std::filesystem::path(file.GetTempPath().c_str()).parent_path(), folder.Path());
        std::ofstream(file.GetTempPath().c_str()) << "new";
        EXPECT_EQ(ReadWholeFile(target), "old");
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(ReadWholeFile(target), "new");
    EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0640));
    EXPECT_EQ(EntriesIn(folder.Path()), 1U);
}

TEST(ReplacementFileTest, WithoutCommitTheTargetStaysAndTheTemporaryFileGoes) {
    ScopedTempDir folder;
    const auto target = folder.Path() / "doc.dki";
    std::ofstream(target) << "old";
    {
        plx::CReplacementFile file(target.c_str());
        ASSERT_TRUE(file.IsOpen());
        std::ofstream(file.GetTempPath().c_str()) << "half";
    }
    EXPECT_EQ(ReadWholeFile(target), "old");
    EXPECT_EQ(EntriesIn(folder.Path()), 1U);
}

TEST(ReplacementFileTest, CreatesANewTargetAndReportsAMissingFolder) {
    ScopedTempDir folder;
    const auto target = folder.Path() / "new.dki";
    {
        plx::CReplacementFile file(target.c_str());
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_TRUE(std::filesystem::exists(target));

    plx::CReplacementFile missing((folder.Path() / "no" / "x.dki").c_str());
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.GetError(), ENOENT);
    EXPECT_FALSE(missing.Commit());
}

} // namespace
