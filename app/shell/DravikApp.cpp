#include "app/shell/DravikApp.h"

#include "app/ProgramTitle.h"
#include "app/shell/EndingProgramDialogs.h"
#include "app/shell/FileTypeRegistration.h"
#include "app/shell/MainFrame.h"
#include "app/shell/ProgramDialogs.h"
#include "app/shell/ShellStart.h"
#include "app/shell/TerminationSignals.h"
#include "platform/com/Apartment.h"
#include "platform/com/ComInitialize.h"
#include "platform/com/MainContextSource.h"
#include "scripthost/ScriptTermination.h"

#include <glib.h>
#include <wx/init.h>
#include <wx/timer.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

CDravikApp& wxGetApp() {
    return *static_cast<CDravikApp*>(wxApp::GetInstance());
}

namespace {

// This program's executable, as the desktop entry must start it.
std::string ExecutablePath() {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

// wx's own assertions go to stderr: a modal box about an internal check would block the program.
void LogAssertion(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message) {
    std::fprintf(stderr, "dravik: wx assertion %s:%d in %s: %s %s\n", file.utf8_str().data(), line,
                 function.utf8_str().data(), condition.utf8_str().data(), message.utf8_str().data());
}

} // namespace

CDravikApp::CDravikApp(CommandLineInfo commandLine) : commandLine_(std::move(commandLine)) {}

CDravikApp::~CDravikApp() = default;

CMainFrame* CDravikApp::Frame() const {
    return dynamic_cast<CMainFrame*>(GetTopWindow());
}

bool CDravikApp::OnInit() {
    SetAppName("Dravik");
    SetAppDisplayName(kProgramTitle);
    // Before anything can start, so that a signal that comes before or during a start at load (which
    // runs from the main loop's first turn) reaches its waits: the connection's, OnStart's.
    WatchTerminationSignals();
    comInitialized_ = SUCCEEDED(CoInitialize(nullptr));
    // Calls from the connector's threads into this thread's objects run from the main loop.
    mainContextSource_ = std::make_unique<MainContextSource>();

    const std::string executable = ExecutablePath();
    if (!executable.empty() && !file_type_registration::IsRegisteredFor(executable)) {
        file_type_registration::RegisterInBackground(executable);
    }
    CMainFrame* frame = shell_start::Start(commandLine_.document);
    if (frame == nullptr) {
        return false;
    }
    frame->Dialogs() = ProgramDialogs();
    return true;
}

void CDravikApp::WatchTerminationSignals() {
    // Ending the session, Ctrl+C or a kill: the program closes as its Exit command would, without
    // questions. Only from the main loop itself: a nested one belongs to a dialog or message box (a
    // toolkit message box runs no loop of wx's own) and to the handler that opened it, a script's
    // among them, or to a start that waits for its connection with the window alive, which the close
    // must not pull from under them; it waits until they have ended (the signal itself ends the
    // start's waits). A script that holds the main loop is stopped by the signal itself. What the
    // connector hands over meanwhile (the packets that waited for a box that has just closed) comes
    // in first, so that the log and OnData have it as they would before Exit: the close waits until
    // the loop has been free of them for a while, time for the connector's thread to hand over what
    // it holds on a busy machine. A peer that keeps sending would keep calls waiting, hence the bound.
    closeOnSignal_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        const auto now = std::chrono::steady_clock::now();
        const auto apartment = CurrentThreadApartment();
        const bool callsWait = apartment && apartment->HasPending() && now < takeInCallsUntil_;
        if (!IsMainLoopRunning() || g_main_depth() > 1 || callsWait) {
            loopFreeSince_.reset();
            return;
        }
        if (!loopFreeSince_) {
            loopFreeSince_ = now;
        }
        if (now - *loopFreeSince_ < kFreeLoopBeforeClose && now < takeInCallsUntil_) {
            return;
        }
        closeOnSignal_.Stop();
        if (CMainFrame* frame = Frame()) {
            frame->CloseWithoutQuestions();
        } else {
            ExitMainLoop();
        }
    });
    terminationSignals_ = std::make_unique<CTerminationSignals>([this] {
        if (!closeOnSignal_.IsRunning()) {
            takeInCallsUntil_ = std::chrono::steady_clock::now() + kTakeInCallsAfterSignal;
        }
        closeOnSignal_.Start(50);
    });
    endingProgramDialogs_ = std::make_unique<CEndingProgramDialogs>();
}

int CDravikApp::OnRun() {
    return wxApp::OnRun();
}

int CDravikApp::OnExit() {
    shell_start::End();
    closeOnSignal_.Stop();
    endingProgramDialogs_.reset();
    terminationSignals_.reset();
    mainContextSource_.reset();
    if (comInitialized_) {
        CoUninitialize();
        comInitialized_ = false;
    }
    return wxApp::OnExit();
}

int RunDravik(int argc, char** argv) {
    // Before anything can start the script engine.
    PrepareScriptTermination();
    // A write past the file-size limit fails with EFBIG, which the log file reports as lost lines;
    // the signal's default action would end the program instead.
    std::signal(SIGXFSZ, SIG_IGN);
    // The program speaks X11 (key grabs, XTest, EWMH); GTK must not pick Wayland.
    setenv("GDK_BACKEND", "x11", 1);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::error_code error;
    const CommandLineInfo info =
        CommandLineInfo::Parse(arguments, std::filesystem::current_path(error).string());
    switch (info.action) {
    case CommandLineInfo::Action::ExitAtOnce:
        // Embedding and automation have nothing to serve in this program.
        return 0;
    case CommandLineInfo::Action::RegisterFileType:
        if (!file_type_registration::Register(ExecutablePath())) {
            std::fprintf(stderr, "dravik: the file type could not be registered completely\n");
            return 1;
        }
        return 0;
    case CommandLineInfo::Action::UnregisterFileType:
        if (!file_type_registration::Unregister()) {
            std::fprintf(stderr, "dravik: the file type could not be unregistered completely\n");
            return 1;
        }
        return 0;
    case CommandLineInfo::Action::Unsupported:
        std::fprintf(stderr, "dravik: %s is not supported: printing and DDE are not offered\n",
                     info.unsupported.c_str());
        return 2;
    case CommandLineInfo::Action::Run:
        break;
    }

    wxApp::SetInstance(new CDravikApp(info));
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "dravik: the display could not be opened\n");
        return 1;
    }
    wxSetAssertHandler(LogAssertion);
    int status = 0;
    if (wxTheApp->CallOnInit()) {
        status = wxTheApp->OnRun();
        wxTheApp->OnExit();
    } else {
        // A start that failed has told why (the document that could not be opened).
        status = 1;
        wxTheApp->OnExit();
    }
    wxEntryCleanup();
    return status;
}
