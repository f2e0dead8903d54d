/*
 * Checks CReplacementFile, which opens a temporary file beside the target and lets the caller
 * write it through GetTempPath. Commit puts that file in the target's place; without Commit the
 * target stays and the temporary file is removed when the object goes. The tests cover kept
 * permissions and owner, saving through a symbolic link, and refusing a name that another file
 * took. They also check that stale temporary files are removed, sparing a save in progress and any
 * file outside the target's exact pattern.
 */
#include "foundation/util/ReplacementFile.h"

#include "tests/foundation/util/FileTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using foundation_test::ReadWholeFile;
using testing_support::ScopedTempDir;

// Counts every entry in the folder; a count of one after a save means no temporary file was left
// beside the target.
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
        // The temporary file sits in the same folder as the target.
        EXPECT_EQ(std::filesystem::path(file.GetTempPath().c_str()).parent_path(), folder.Path());
        std::ofstream(file.GetTempPath().c_str()) << "new";
        // Until Commit, the target keeps its old content.
        EXPECT_EQ(ReadWholeFile(target), "old");
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(ReadWholeFile(target), "new");
    // Mode 0640, set before the save, survives even though the new content came from a fresh file.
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
        // Commit with nothing written still creates the target.
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_TRUE(std::filesystem::exists(target));

    plx::CReplacementFile missing((folder.Path() / "no" / "x.dki").c_str());
    EXPECT_FALSE(missing.IsOpen());
    // A missing folder fails the open with ENOENT, which GetError keeps, and Commit then fails
    // too.
    EXPECT_EQ(missing.GetError(), ENOENT);
    EXPECT_FALSE(missing.Commit());
}

// A document opened through a link, in a folder of its own, owned by another user: the save
// writes the file the link points to, with its permissions and owner, and the link stays.
TEST(ReplacementFileTest, CommitThroughALinkReplacesTheFileItPointsToAndKeepsTheLink) {
    ScopedTempDir folder;
    const auto shared = folder.Path() / "shared";
    std::filesystem::create_directory(shared);
    const auto real = shared / "doc.dki";
    const auto link = folder.Path() / "doc.dki";
    std::ofstream(real) << "old";
    std::filesystem::permissions(real, std::filesystem::perms(0664));
    std::filesystem::create_symlink("shared/doc.dki", link);
    // Only a privileged process may give the file to another user.
    const bool privileged = geteuid() == 0;
    if (privileged) {
        ASSERT_EQ(chown(real.c_str(), 65534, 65534), 0);
    }
    // Owner and group are recorded before the save; without root they are the test user's own, so
    // the check then only shows that the save keeps them.
    struct stat before {};
    ASSERT_EQ(stat(real.c_str(), &before), 0);
    {
        plx::CReplacementFile file(link.c_str());
        ASSERT_TRUE(file.IsOpen());
        // The temporary file is made in the folder of the file the link points to, not beside the
        // link.
        EXPECT_EQ(std::filesystem::path(file.GetTempPath().c_str()).parent_path(), shared);
        std::ofstream(file.GetTempPath().c_str()) << "new";
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), "shared/doc.dki");
    EXPECT_EQ(ReadWholeFile(real), "new");
    EXPECT_EQ(std::filesystem::status(real).permissions(), std::filesystem::perms(0664));
    struct stat after {};
    ASSERT_EQ(stat(real.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(EntriesIn(shared), 1U);
    // The outer folder holds only the subfolder and the link.
    EXPECT_EQ(EntriesIn(folder.Path()), 2U);
}

// A commit that must not replace: a file that took the name while the new one was written stays.
TEST(ReplacementFileTest, CommitThatKeepsAnExistingNameLeavesTheFileThatTookIt) {
    ScopedTempDir folder;
    const auto target = folder.Path() / "log.txt";
    plx::CReplacementFile file(target.c_str());
    ASSERT_TRUE(file.IsOpen());
    std::ofstream(file.GetTempPath().c_str()) << "new";
    // Another file takes the name after the temporary file was written.
    std::ofstream(target) << "older";
    // With Keep, Commit fails with EEXIST, leaves the other file in place and removes its own
    // temporary file, as the count of one shows.
    EXPECT_FALSE(file.Commit(platform::ExistingName::Keep));
    EXPECT_EQ(file.GetError(), EEXIST);
    EXPECT_EQ(ReadWholeFile(target), "older");
    EXPECT_EQ(EntriesIn(folder.Path()), 1U);
}

// Temporary files of this target, by name.
std::vector<std::string> TemporaryFilesOf(const std::filesystem::path& target) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path())) {
        const std::string name = entry.path().filename().string();
        // A match begins with the target's name and a dot and ends in ".tmp"; the size check keeps
        // substr within the name.
        if (name.rfind(target.filename().string() + ".", 0) == 0 && name.size() > 4 &&
            name.substr(name.size() - 4) == ".tmp") {
            names.push_back(name);
        }
    }
    return names;
}

// A replacement in another process: it starts, tells the parent through ready, and then
// either is killed by the parent or commits "child" once the parent writes to go.
pid_t StartReplacementInChild(const std::filesystem::path& target, int ready, int go) {
    const pid_t child = fork();
    // The child makes its temporary file, signals ready, and then blocks on go before it commits.
    if (child == 0) {
        plx::CReplacementFile file(target.c_str());
        std::ofstream(file.GetTempPath().c_str()) << "child";
        char signal = 'r';
        char answer = 0;
        // The child commits only if both the write and the read moved one byte.
        const bool told = write(ready, &signal, 1) == 1 && read(go, &answer, 1) == 1;
        // _Exit ends the child without returning into the test framework or running exit handlers
        // copied from the parent. The exit code is 0 only after a successful commit.
        std::_Exit(told && file.Commit() ? 0 : 1);
    }
    return child;
}

TEST(ReplacementFileTest, ANewReplacementRemovesWhatAKilledOneLeftButNotOneInProgress) {
    ScopedTempDir folder;
    const auto target = folder.Path() / "doc.dki";
    std::ofstream(target) << "old";
    int ready[2];
    int go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    char signal = 0;

    const pid_t inProgress = StartReplacementInChild(target, ready[1], go[0]);
    // Waiting for the byte ensures the child's temporary file exists before the folder is listed.
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    const std::vector<std::string> ongoing = TemporaryFilesOf(target);
    ASSERT_EQ(ongoing.size(), 1U);
    const pid_t killed = StartReplacementInChild(target, ready[1], go[0]);
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    // This child is killed after making its temporary file, so that file stays behind with no
    // process to finish it.
    kill(killed, SIGKILL);
    int status = 0;
    waitpid(killed, &status, 0);
    // Both children's temporary files are present before the parent saves.
    ASSERT_EQ(TemporaryFilesOf(target).size(), 2U);
    {
        plx::CReplacementFile file(target.c_str());
        ASSERT_TRUE(file.IsOpen());
        std::ofstream(file.GetTempPath().c_str()) << "parent";
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(ReadWholeFile(target), "parent");
    // The parent's save removed the killed child's file and left the file of the child that is
    // still running.
    EXPECT_EQ(TemporaryFilesOf(target), ongoing);

    // The replacement in progress was not disturbed: it still completes.
    ASSERT_EQ(write(go[1], "g", 1), 1);
    waitpid(inProgress, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadWholeFile(target), "child");
    EXPECT_TRUE(TemporaryFilesOf(target).empty());
    for (const int fd : {ready[0], ready[1], go[0], go[1]}) {
        close(fd);
    }
}

// A file is removed only if its name is the target's name, a dot, six letters or digits, and
// ".tmp", and it is a regular file. Each name in kept breaks one of these rules, the directory and
// the link keep their type, and the file the link points to keeps its content.
TEST(ReplacementFileTest, OnlyUnlockedRegularFilesOfTheTargetsOwnPatternAreRemoved) {
    ScopedTempDir folder;
    const auto target = folder.Path() / "doc.dki";
    const auto victim = folder.Path() / "victim";
    std::ofstream(victim) << "keep";
    const std::vector<std::string> kept = {
        "doc.dki.abcde.tmp",    "doc.dki.abcdefg.tmp", "doc.dki.abc-ef.tmp", "doc.dki.abcdef.tmp.bak",
        "other.dki.abcdef.tmp", "doc.dkiXabcdef.tmp",  "doc.dki.abcdef.TMP"};
    for (const std::string& name : kept) {
        std::ofstream(folder.Path() / name) << "x";
    }
    std::filesystem::create_directory(folder.Path() / "doc.dki.folder.tmp");
    std::filesystem::create_symlink(victim, folder.Path() / "doc.dki.linked.tmp");
    // This file matches the pattern and no replacement in progress holds it, so it is the one file
    // removed.
    std::ofstream(folder.Path() / "doc.dki.Stale9.tmp") << "stale";
    {
        plx::CReplacementFile file(target.c_str());
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "doc.dki.Stale9.tmp"));
    for (const std::string& name : kept) {
        EXPECT_TRUE(std::filesystem::exists(folder.Path() / name)) << name;
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "doc.dki.folder.tmp"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Path() / "doc.dki.linked.tmp"));
    EXPECT_EQ(ReadWholeFile(victim), "keep");
}

} // namespace
