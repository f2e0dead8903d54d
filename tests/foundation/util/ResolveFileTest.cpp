/*
 * Checks how plx::ResolveFile looks up a file name: on success it rewrites the CAStr in place and
 * returns true. The fixture makes a fresh temporary folder the current directory for each test, so
 * bare names can resolve there. One test instead places its file beside the test program. The rest
 * cover paths with a directory and names found nowhere, which must come back untouched.
 */
#include "foundation/util/ResolveFile.h"

#include "tests/foundation/util/FileTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using foundation_test::ScopedCurrentDir;
using foundation_test::ScopedFile;
using testing_support::ScopedTempDir;

// folder_ is declared before current_, so the folder exists before the current directory moves
// into it. It is also destroyed only after current_ has moved back.
class ResolveFileTest : public testing::Test {
protected:
    ScopedTempDir folder_;
    ScopedCurrentDir current_{folder_.Path()};
};

TEST_F(ResolveFileTest, FindsABareNameInTheCurrentDirectory) {
    const ScopedFile file(folder_.Path() / "settings.xml", "<a/>");
    plx::CAStr path("settings.xml");
    EXPECT_TRUE(plx::ResolveFile(path, true));
    // A bare name found in the current directory is replaced by its full path under the temporary
    // folder.
    EXPECT_EQ(std::string(path.c_str()), file.Path().string());
}

TEST_F(ResolveFileTest, FindsABareNameNextToTheProgram) {
    // The process id keeps the name apart from other runs that share the program folder.
    const std::string name = "resolve-probe-" + std::to_string(getpid()) + ".xml";
    const ScopedFile file(foundation_test::ProgramFolder() / name, "<a/>");
    plx::CAStr path(name.c_str());
    EXPECT_TRUE(plx::ResolveFile(path, false));
    EXPECT_EQ(std::string(path.c_str()), file.Path().string());
}

TEST_F(ResolveFileTest, FindsARelativePathWithADirectoryWhereItIsGiven) {
    std::filesystem::create_directory(folder_.Path() / "sub");
    const ScopedFile file(folder_.Path() / "sub" / "x.xml", "<a/>");
    plx::CAStr path("sub/x.xml");
    EXPECT_TRUE(plx::ResolveFile(path, true));
    // A relative path with a directory that exists from the current directory stays exactly as
    // given, not expanded.
    EXPECT_STREQ(path.c_str(), "sub/x.xml");
}

TEST_F(ResolveFileTest, LeavesThePathUnchangedWhenNothingIsFound) {
    const struct {
        const char* path;
        bool bSearch;
    } cases[] = {
        {"/missing/x.xml", false},
        {"/missing/x.xml", true},
        {"missing-everywhere.xml", true},
        {"missing/x.xml", true},
    };
    for (const auto& c : cases) {
        plx::CAStr path(c.path);
        EXPECT_FALSE(plx::ResolveFile(path, c.bSearch)) << c.path;
        // A failed lookup leaves the path as passed, whether it was absolute, bare or relative
        // with a directory.
        EXPECT_STREQ(path.c_str(), c.path);
    }
}

TEST_F(ResolveFileTest, KeepsAnExistingPathWithADirectoryAsItIs) {
    const ScopedFile file(folder_.Path() / "here.xml", "<a/>");
    plx::CAStr path(file.Path().c_str());
    EXPECT_TRUE(plx::ResolveFile(path, false));
    EXPECT_EQ(std::string(path.c_str()), file.Path().string());
}

} // namespace
