#include "app/script/ApplicationStart.h"
#include "tests/support/GuiTest.h"
#include "tests/support/SignalReport.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using testing_support::ScopedHostSignalState;
using testing_support::SignalReportingProgram;

// What a script starts, a program by its path or a document through the desktop's opener, begins
// with every signal at its default action and none blocked, whatever the program ignores for
// itself (a started program would get EFBIG past a file-size limit instead of SIGXFSZ) or the
// starting thread blocks.
TEST(ApplicationStart, StartedProgramsBeginWithTheDefaultSignalState) {
    const SignalReportingProgram program("report-signals");
    const SignalReportingProgram opener("xdg-open");
    testing_support::ScopedEnv path("PATH", opener.Folder().string() + ":" + std::getenv("PATH"));
    const testing_support::ScopedTempDir documents;
    const std::string document = (documents.Path() / "notes.txt").string();
    std::ofstream(document) << "a document\n";
    const struct {
        std::string file;
        const SignalReportingProgram& started;
    } cases[] = {{program.Path().string(), program}, {document, opener}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        {
            const ScopedHostSignalState host;
            ASSERT_TRUE(StartApplication(c.file, ""));
        }
        ASSERT_TRUE(testing_support::YieldUntil([&] { return c.started.Report().has_value(); }));
        EXPECT_EQ(c.started.Report()->ignored, 0u) << std::hex << c.started.Report()->ignored;
        EXPECT_EQ(c.started.Report()->blocked, 0u) << std::hex << c.started.Report()->blocked;
    }
}

} // namespace
