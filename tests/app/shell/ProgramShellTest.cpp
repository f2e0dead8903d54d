/*
 * Sets up the program's shell for each test: the suite registers the connector once, each test
 * initialises COM and serves its apartment from the main loop, and a test may start a frame on a
 * document written from the demo settings. Teardown runs in reverse: close the frame, wait for it
 * to go, end the shell, drop the apartment source, then uninitialise COM.
 */
#include "tests/app/shell/ProgramShellTest.h"

#include "app/document/ConfigurationFile.h"
#include "app/shell/ShellStart.h"
#include "platform/com/ComInitialize.h"
#include "tests/support/GuiTest.h"

#include <cstdlib>

void ProgramShellTest::SetUpTestSuite() {
    // The command's output is discarded; only its exit status is checked.
    const std::string command = std::string(REGSVR_COMMAND) + " " + VARNEX_LIBRARY + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

void ProgramShellTest::SetUp() {
    // As the program does at its start: the connector's calls come through this thread's
    // apartment, served from the main loop.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    apartmentSource_ = std::make_unique<MainContextSource>();
}

void ProgramShellTest::Start(const std::string& document) {
    frame_ = shell_start::Start(document);
    ASSERT_NE(frame_.get(), nullptr);
    ASSERT_TRUE(testing_support::WaitUntilShown(*frame_));
}

void ProgramShellTest::TearDown() {
    if (frame_) {
        frame_->CloseWithoutQuestions();
    }
    // frame_ is a weak reference, so it turns null only once the frame is destroyed.
    EXPECT_TRUE(testing_support::YieldUntil([&] { return !frame_; }));
    shell_start::End();
    apartmentSource_.reset();
    CoUninitialize();
}

std::filesystem::path ProgramShellTest::WriteDocument(const char* name,
                                                      const std::function<void(CDocumentSettings&)>& change) {
    CDocumentSettings settings;
    plx::CErrorInfo error;
    EXPECT_EQ(configuration_file::Read(DEMO_DOCUMENT, settings, error),
              configuration_file::ReadResult::Loaded);
    // Cleared before `change` runs, so a test can still turn it back on.
    settings.Common.AutoStart = 0;
    if (change) {
        change(settings);
    }
    const std::filesystem::path path = folder_.Path() / name;
    EXPECT_EQ(configuration_file::Write(path.c_str(), settings, error), 0);
    return path;
}

void ProgramShellTest::Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame_.get());
    frame_->ProcessWindowEvent(event);
}
