/*
 * Checks the file-system helpers against a temporary folder. The current and temporary directories
 * come back with a trailing slash. Names are passed in ANSI and converted to and from the UTF-8
 * names the files have on disk. Temporary file names are created as empty files. The scoped
 * helpers restore the current directory and the environment, and remove the folder after each
 * test.
 */
#include "foundation/util/FileSystem.h"

#include "tests/foundation/util/FileTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using foundation_test::ScopedCurrentDir;
using testing_support::ScopedEnv;
using testing_support::ScopedTempDir;

// The ANSI text of "ä" (Windows-1252) and the UTF-8 bytes Linux gets for it.
constexpr char kAnsiUmlaut[] = "\xE4";
constexpr char kUtf8Umlaut[] = "\xC3\xA4";

TEST(GetCurrentDirTest, GivesTheCurrentDirectoryWithATrailingSlash) {
    ScopedTempDir folder;
    const ScopedCurrentDir current(folder.Path());
    plx::CAStr directory;
    ASSERT_TRUE(plx::GetCurrentDir(directory));
    EXPECT_EQ(std::string(directory.c_str()), folder.PathWithSlash());
    // The overload without an argument gives the same text.
    EXPECT_STREQ(plx::GetCurrentDir().c_str(), directory.c_str());
}

TEST(GetCurrentDirTest, ConvertsANonAsciiDirectoryNameToAnsi) {
    ScopedTempDir folder;
    // This directory has a non-ASCII UTF-8 name, and GetCurrentDir must return it in its ANSI
    // form.
    const auto named = folder.Path() / (std::string("d") + kUtf8Umlaut);
    std::filesystem::create_directory(named);
    const ScopedCurrentDir current(named);
    EXPECT_EQ(std::string(plx::GetCurrentDir().c_str()), folder.PathWithSlash() + "d" + kAnsiUmlaut + "/");
}

TEST(GetModulePathTest, NamesTheRunningProgram) {
    plx::CAStr path;
    const int length = plx::GetModulePath(path);
    EXPECT_EQ(length, path.GetLength());
    // The result is compared with the target of the /proc link for the running program, so the
    // helper must give the absolute path of the executable.
    EXPECT_EQ(std::string(path.c_str()), std::filesystem::read_symlink("/proc/self/exe").string());
}

TEST(FileExistsTest, TellsFilesAndDirectoriesFromMissingPaths) {
    ScopedTempDir folder;
    const foundation_test::ScopedFile file(folder.Path() / (std::string("f") + kUtf8Umlaut), "x");
    // The file is made under its UTF-8 name but must be found by its ANSI name. A directory also
    // counts as existing, and null gives false.
    EXPECT_TRUE(plx::FileExists((folder.PathWithSlash() + "f" + kAnsiUmlaut).c_str()));
    EXPECT_TRUE(plx::FileExists(folder.PathWithSlash().c_str()));
    EXPECT_FALSE(plx::FileExists((folder.PathWithSlash() + "missing").c_str()));
    EXPECT_FALSE(plx::FileExists(nullptr));
}

TEST(GetTempDirTest, GivesTheUsersTemporaryFolderWithATrailingSlash) {
    ScopedTempDir folder;
    // TMPDIR is set for this test only, so the result must come from it.
    const ScopedEnv tmpdir("TMPDIR", folder.Path().string());
    plx::CAStr directory;
    ASSERT_TRUE(plx::GetTempDir(directory));
    EXPECT_EQ(std::string(directory.c_str()), folder.PathWithSlash());
}

TEST(MakeTempFileNameTest, CreatesAnEmptyFileWithThePrefixInTheDirectory) {
    ScopedTempDir folder;
    // Without the trailing slash too, as the system's function takes it.
    const std::string directory = folder.Path().string();
    plx::CAStr first;
    plx::CAStr second;
    // Each call creates a new file, so the two names must differ.
    ASSERT_TRUE(plx::MakeTempFileName(directory.c_str(), "MXL", first));
    ASSERT_TRUE(plx::MakeTempFileName(directory.c_str(), "MXL", second));
    EXPECT_STRNE(first.c_str(), second.c_str());
    for (const plx::CAStr* name : {&first, &second}) {
        const std::filesystem::path created(name->c_str());
        EXPECT_EQ(created.parent_path(), folder.Path());
        EXPECT_EQ(created.filename().string().rfind("MXL", 0), 0U) << created;
        EXPECT_TRUE(std::filesystem::is_regular_file(created));
        EXPECT_EQ(std::filesystem::file_size(created), 0U);
    }
}

TEST(MakeTempFileNameTest, FailsWithAnEmptyTextInAMissingDirectory) {
    ScopedTempDir folder;
    plx::CAStr name("old");
    // On failure the old text is dropped as well.
    EXPECT_FALSE(plx::MakeTempFileName((folder.PathWithSlash() + "missing").c_str(), "MXL", name));
    EXPECT_TRUE(name.IsEmpty());
}

} // namespace
