/*
 * Tests the file helpers that rename, follow links and replace content atomically. RenameFile must
 * respect a destination name taken after the caller's check, or replace it when asked. FollowLinks
 * resolves chains of links, relative and dangling ones included, and fails on a loop.
 * ReplaceFileAtomically writes the file a link ends at, leaves the link alone, keeps mode, owner
 * and group, survives concurrent writers and leaves no other file behind.
 */
#include "platform/files/FileReplacement.h"
#include "platform/errors/LastError.h"
#include "platform/files/WholeFile.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string Content(const fs::path& path) {
    return ReadWholeFile(path).value_or("<none>");
}

TEST(FileReplacementTest, RenameKeepsANameThatWasTakenAfterTheCheck) {
    const testing_support::ScopedTempDir folder;
    const fs::path from = folder.Path() / "data";
    const fs::path to = folder.Path() / "final.log";
    // Each case gives the naming policy, whether the destination is already taken, the expected
    // errno from RenameFile, and the content the destination should hold afterwards.
    const struct {
        const char* name;
        ExistingName existing;
        bool taken;
        int result;
        std::string finalContent;
    } cases[] = {
        {"free, kept", ExistingName::Keep, false, 0, "new"},
        {"taken, kept", ExistingName::Keep, true, EEXIST, "older"},
        {"taken, replaced", ExistingName::Replace, true, 0, "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with the destination gone.
        fs::remove(to);
        std::ofstream(from) << "new";
        // The caller saw the name free; another writer takes it before the rename.
        ASSERT_FALSE(fs::exists(to));
        if (c.taken) {
            std::ofstream(to) << "older";
        }
        // Keep on a taken name gives EEXIST and leaves "older" in place, while Replace overwrites
        // it.
        EXPECT_EQ(RenameFile(from, to, c.existing), c.result);
        EXPECT_EQ(Content(to), c.finalContent);
        // The source remains only when the rename failed.
        EXPECT_EQ(fs::exists(from), c.result != 0) << "the data stay where they were when not moved";
    }

    // A link of that name, even one to nothing, takes it as well.
    fs::remove(to);
    // The link is dangling, so an existence check would see no file, yet Keep still refuses the
    // name.
    fs::create_symlink("nowhere", to);
    std::ofstream(from) << "new";
    EXPECT_EQ(RenameFile(from, to, ExistingName::Keep), EEXIST);
    EXPECT_TRUE(fs::is_symlink(to));
    EXPECT_EQ(Content(from), "new");
}

TEST(FileReplacementTest, FollowsChainsOfLinksToTheFileTheyStandFor) {
    const testing_support::ScopedTempDir folder;
    const fs::path data = folder.Path() / "data";
    const fs::path links = folder.Path() / "links";
    fs::create_directories(data);
    fs::create_directories(links);
    std::ofstream(data / "file") << "x";
    // The links cover an absolute target, a target relative to the link's folder, a chain through
    // another link, a dangling target and a link to itself.
    fs::create_symlink(data / "file", links / "absolute");
    fs::create_symlink("../data/file", links / "relative");
    fs::create_symlink("relative", links / "chain");
    fs::create_symlink("../data/later", links / "dangling");
    fs::create_symlink("loop", links / "loop");

    const struct {
        fs::path name;
        fs::path file;
    } cases[] = {
        {data / "file", data / "file"},       {links / "absolute", data / "file"},
        {links / "relative", data / "file"},  {links / "chain", data / "file"},
        {links / "dangling", data / "later"}, {links / "missing", links / "missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto followed = FollowLinks(c.name);
        ASSERT_TRUE(followed.has_value());
        // Normalising turns results such as links/../data/file into data/file before the
        // comparison.
        EXPECT_EQ(fs::path(*followed).lexically_normal(), c.file);
    }
    errno = 0;
    // The self-link never resolves, so the call gives nullopt with errno ELOOP.
    EXPECT_EQ(FollowLinks(links / "loop"), std::nullopt);
    EXPECT_EQ(errno, ELOOP);
}

TEST(FileReplacementTest, ReplacingThroughALinkChangesTheFileItPointsToAndKeepsTheLink) {
    const testing_support::ScopedTempDir folder;
    const fs::path shared = folder.Path() / "shared";
    const fs::path link = folder.Path() / "link";
    std::ofstream(shared) << "old";
    fs::create_symlink("shared", link);
    // The target gets mode 0640, which is checked after the replacement to show the new content
    // keeps it.
    chmod(shared.c_str(), 0640);

    ASSERT_TRUE(ReplaceFileAtomically(link, "new"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "shared");
    EXPECT_EQ(Content(shared), "new");
    EXPECT_EQ(fs::status(shared).permissions(), fs::perms(0640));
    // Only shared and link remain, so no temporary file is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 2);
}

// A link wherever it stands, read as the kernel reads it: a relative target from the link's own
// folder, also the working folder when the name has no folder part. The file it ends at takes the
// content, every link stays as it was, and nothing else is left.
TEST(FileReplacementTest, ReplacingThroughALinkWritesTheFileTheLinkEndsAtWhereverItStands) {
    const testing_support::ScopedTempDir folder;
    const fs::path& root = folder.Path();
    struct Link {
        fs::path name;
        fs::path target;
    };
    const struct {
        const char* description;
        fs::path name;
        std::vector<Link> links;
        fs::path file;
    } cases[] = {
        {"relative link in the working folder", "linked.txt", {{"linked.txt", "real.txt"}}, "real.txt"},
        {"chain in the working folder", "first", {{"first", "second"}, {"second", "real"}}, "real"},
        {"relative link in a subfolder", root / "sub/link", {{"sub/link", "../x"}}, "x"},
        {"chain across folders",
         root / "first",
         {{"first", "sub/second"}, {"sub/second", "../data/real"}},
         "data/real"},
        {"absolute target", "linked", {{"linked", root / "data/real"}}, "data/real"},
    };
    // Running from root makes names without a folder part, such as "linked.txt", resolve there.
    const testing_support::ScopedCurrentDir inFolder(root);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        // The folder is emptied before each case.
        for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
            fs::remove_all(entry.path());
        }
        std::set<fs::path> expected = {c.file};
        fs::create_directories(root / c.file.parent_path());
        std::ofstream(root / c.file) << "old";
        for (const Link& link : c.links) {
            fs::create_directories(root / link.name.parent_path());
            fs::create_symlink(link.target, root / link.name);
            expected.insert(link.name);
        }

        ASSERT_TRUE(ReplaceFileAtomically(c.name, "new")) << GetLastError();
        EXPECT_EQ(Content(root / c.file), "new");
        for (const Link& link : c.links) {
            EXPECT_TRUE(fs::is_symlink(root / link.name)) << link.name;
            EXPECT_EQ(fs::read_symlink(root / link.name), link.target);
        }
        std::set<fs::path> files;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
            // Links are counted even when they point at folders, while real folders are left out.
            if (entry.is_symlink() || !entry.is_directory()) {
                files.insert(entry.path().lexically_relative(root));
            }
        }
        // For example, "relative link in a subfolder" expects exactly x and sub/link.
        EXPECT_EQ(files, expected) << "no file but the links and the one they end at";
    }
}

// The owner and group another user gave the file, as in a folder shared by a group: a save
// keeps them where the process may give them.
TEST(FileReplacementTest, ReplacingKeepsTheOwnerAndGroupTheProcessMayGive) {
    const testing_support::ScopedTempDir folder;
    const fs::path shared = folder.Path() / "shared";
    std::ofstream(shared) << "old";
    // A privileged process may give the file to anyone; another one only to a second group of
    // its user.
    uid_t owner = static_cast<uid_t>(-1);
    gid_t group = static_cast<gid_t>(-1);
    if (geteuid() == 0) {
        owner = 65534;
        group = 65534;
    } else {
        // getgroups(0, nullptr) returns the count and the second call fills the list. Clamping at
        // 0 keeps a -1 failure from becoming a huge size. The last group that differs from the
        // effective group is chosen.
        std::vector<gid_t> groups(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)));
        groups.resize(
            static_cast<std::size_t>(std::max(getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
        for (const gid_t candidate : groups) {
            if (candidate != getegid()) {
                group = candidate;
            }
        }
    }
    if (group == static_cast<gid_t>(-1)) {
        // The test is skipped when the process has no group other than its effective one.
        GTEST_SKIP() << "the user has no second group to give the file to";
    }
    ASSERT_EQ(chown(shared.c_str(), owner, group), 0);
    struct stat before {};
    ASSERT_EQ(stat(shared.c_str(), &before), 0);

    ASSERT_TRUE(ReplaceFileAtomically(shared, "new"));
    struct stat after {};
    ASSERT_EQ(stat(shared.c_str(), &after), 0);
    EXPECT_EQ(Content(shared), "new");
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
}

TEST(FileReplacementTest, ConcurrentReplacementsOfOneFileAllSucceedAndOneWholeContentStays) {
    const testing_support::ScopedTempDir folder;
    const fs::path file = folder.Path() / "entry";
    constexpr int kWriters = 50;
    std::vector<std::string> contents;
    for (int writer = 0; writer < kWriters; ++writer) {
        // Each content is 64 KiB of one letter plus the writer's number. Writers 0 and 26 both use
        // 'A', so the suffix is what keeps every content distinct.
        contents.push_back(std::string(64 * 1024, static_cast<char>('A' + writer % 26)) +
                           std::to_string(writer));
    }
    std::vector<int> succeeded(kWriters, 0);
    {
        // jthread joins in its destructor at the end of this block, so every writer has finished
        // before the checks.
        std::vector<std::jthread> writers;
        for (int writer = 0; writer < kWriters; ++writer) {
            writers.emplace_back(
                [&, writer] { succeeded[writer] = ReplaceFileAtomically(file, contents[writer]); });
        }
    }
    // The set {1} means every writer returned true.
    EXPECT_EQ(std::set<int>(succeeded.begin(), succeeded.end()), std::set<int>{1});
    const std::set<std::string> possible(contents.begin(), contents.end());
    // The file must equal exactly one writer's complete content, never a mix of two.
    EXPECT_EQ(possible.count(Content(file)), 1u);
    // Only the file remains; no writer left a temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

} // namespace
} // namespace platform
