#pragma once

#include "app/shell/CommandLineInfo.h"

#include <wx/app.h>
#include <wx/timer.h>

#include <chrono>
#include <memory>
#include <optional>

class CEndingProgramDialogs;
class CMainFrame;
class CTerminationSignals;
class MainContextSource;

// The application object: starts the object model and the main loop's service of it, the
// document manager with the one document template, the frame with the command line's document,
// and ends them in order. Its exit status is the program's.
class CDravikApp : public wxApp {
public:
    explicit CDravikApp(CommandLineInfo commandLine);
    ~CDravikApp() override;

    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

    CMainFrame* Frame() const;

private:
    void WatchTerminationSignals();

    CommandLineInfo commandLine_;
    bool comInitialized_ = false;
    std::unique_ptr<MainContextSource> mainContextSource_;
    std::unique_ptr<CTerminationSignals> terminationSignals_;
    std::unique_ptr<CEndingProgramDialogs> endingProgramDialogs_;
    wxTimer closeOnSignal_;
    // How long the close after a signal lets the connector's calls come in first, and how long the
    // loop must have been free of them.
    static constexpr std::chrono::seconds kTakeInCallsAfterSignal{2};
    static constexpr std::chrono::milliseconds kFreeLoopBeforeClose{250};
    std::chrono::steady_clock::time_point takeInCallsUntil_;
    std::optional<std::chrono::steady_clock::time_point> loopFreeSince_;
};

wxDECLARE_APP(CDravikApp);

// The program: parses the command line, does what needs no window (file-type registration,
// refusals), else runs the application; returns the exit status.
int RunDravik(int argc, char** argv);
