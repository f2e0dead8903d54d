#pragma once

#include "app/document/DocumentSettings.h"
#include "app/shell/MainFrame.h"
#include "platform/com/MainContextSource.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/weakref.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

// The program's shell in this process, started by the program's own start-up function: the
// connector registered, this thread's apartment served from the main loop (as the program has
// it), and the frame on a document once a test starts it; closed without questions at the end.
class ProgramShellTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The frame on `document` (empty: a new one), shown.
    void Start(const std::string& document);
    // The demo document, made not to start by itself and changed by `change`, as a file of the
    // test's folder.
    std::filesystem::path WriteDocument(const char* name,
                                        const std::function<void(CDocumentSettings&)>& change = {});
    // A menu command as the frame receives it.
    void Command(int id);

    testing_support::ScopedTempDir folder_;
    wxWeakRef<CMainFrame> frame_;

private:
    std::unique_ptr<MainContextSource> apartmentSource_;
};
