/*
 * Tests the script functions that reach the desktop (clipboard, starting programs, bringing
 * windows to the front) by sending expressions through the evaluating handler of
 * CAcquisitionScript and reading the one protocol line it reports. Helpers built on Xlib act as
 * other clients: CClipboardPeer owns or reads the CLIPBOARD selection over a display connection of
 * its own, on a separate thread, and CTitledWindow maps and activates a titled top-level window.
 * WaitForEvent lets both wait on an X connection with a deadline. Started programs are observed
 * through the files they write or the calls the recording opener collects.
 */
#include "app/script/AcquisitionScript.h"
#include "platform/x11/DisplayConnection.h"
#include "platform/x11/WindowActivation.h"
#include "tests/app/script/EvaluatingScripts.h"
#include "tests/app/script/RecordingScriptView.h"
#include "tests/support/GuiTest.h"
#include "tests/support/RecordingOpener.h"
#include "tests/support/TestEnvironment.h"

// GoogleTest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace script_test;
using testing_support::YieldUntil;

// The program's scripts with a handler that evaluates each packet as an expression.
class ScriptDesktopTest : public testing::Test {
protected:
    // Starting in the constructor gives each test the evaluating handler; a failed start is
    // recorded as a failure, but the test body still runs.
    ScriptDesktopTest() { EXPECT_TRUE(script_.Start(EvaluatingScripts())); }

    // Clearing `lines` first limits the check to this one packet; anything but exactly one line
    // yields a marker that no expected value matches, so a missing or doubled report fails the
    // comparison.
    std::string Evaluate(const std::string& expression) {
        view_.lines.clear();
        script_.RunOnData(expression.c_str());
        return view_.lines.size() == 1 ? view_.lines[0].text : "(no single line)";
    }

    CRecordingScriptView view_;
    CAcquisitionScript script_{view_};
};

// Returns true once an event is queued and false when `until` passes. Each poll waits at most 50
// ms so the deadline is rechecked; with 120 ms left it waits 50, 50, then 20 ms.
bool WaitForEvent(Display* display, std::chrono::steady_clock::time_point until) {
    while (XPending(display) == 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(std::min<long>(left.count(), 50)));
    }
    return true;
}

// Another X client on the clipboard, on a thread of its own while the program's loop runs.
class CClipboardPeer {
public:
    // A connection of its own keeps the peer's selection events apart from those of the program
    // under test.
    CClipboardPeer() {
        display_ = XOpenDisplay(nullptr);
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
        utf8_ = XInternAtom(display_, "UTF8_STRING", False);
        targets_ = XInternAtom(display_, "TARGETS", False);
    }
    ~CClipboardPeer() {
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }

    // Reads the clipboard's UTF-8 text as another program would.
    std::string Read() {
        // The owner is asked to convert to UTF8_STRING into a property on the peer's window;
        // refused replies (property None) are skipped until the 5 s deadline, which yields
        // "(nothing)".
        const Atom property = XInternAtom(display_, "PEER_TEXT", False);
        XConvertSelection(display_, clipboard_, utf8_, property, window_, CurrentTime);
        XFlush(display_);
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (WaitForEvent(display_, until)) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type != SelectionNotify || event.xselection.property == None) {
                continue;
            }
            Atom type = None;
            int format = 0;
            unsigned long count = 0;
            unsigned long remaining = 0;
            unsigned char* data = nullptr;
            // Reads up to 65536 32-bit units and deletes the property, so a later Read starts from
            // an empty property.
            XGetWindowProperty(display_, window_, property, 0, 65536, True, AnyPropertyType, &type, &format,
                               &count, &remaining, &data);
            std::string text(reinterpret_cast<const char*>(data), count);
            XFree(data);
            return text;
        }
        return "(nothing)";
    }

    // Owns the clipboard with text (`owned` set once it does) and answers requests until `stop`.
    void Serve(const std::string& text, std::atomic<bool>& owned, const std::atomic<bool>& stop) {
        // XSync before asking for the owner back, because setting the owner can fail without an
        // error; the test waits for `owned` before letting the script read.
        XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
        XSync(display_, False);
        owned = XGetSelectionOwner(display_, clipboard_) == window_;
        // Waiting in 50 ms slices lets `stop` be noticed even when no request arrives.
        while (!stop) {
            if (!WaitForEvent(display_, std::chrono::steady_clock::now() + 50ms)) {
                continue;
            }
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type != SelectionRequest) {
                continue;
            }
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            reply.xselection.property = request.property;
            // TARGETS is answered with the two offered atoms as a list in format 32; any other
            // target is refused by replying with property None.
            if (request.target == targets_) {
                const Atom offered[] = {targets_, utf8_};
                XChangeProperty(display_, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(offered), 2);
            } else if (request.target == utf8_) {
                XChangeProperty(display_, request.requestor, request.property, utf8_, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
            } else {
                reply.xselection.property = None;
            }
            // An empty event mask delivers the reply to the client that owns the requestor window.
            XSendEvent(display_, request.requestor, False, 0, &reply);
            XFlush(display_);
        }
    }

private:
    Display* display_;
    Window window_;
    Atom clipboard_;
    Atom utf8_;
    Atom targets_;
};

// Reading first: the program then never owned the clipboard, so no change of owner races with it.
TEST_F(ScriptDesktopTest, TheClipboardCarriesTextToAndFromOtherPrograms) {
    CClipboardPeer peer;
    std::atomic<bool> owned = false;
    std::atomic<bool> stop = false;
    // The peer answers on its own thread because the script's read waits for the owner's reply.
    std::thread owner([&] { peer.Serve("\xE2\x82\xAC 5", owned, stop); });
    ASSERT_TRUE(YieldUntil([&] { return owned.load(); }));
    // The expected bytes differ from the served ones, so the script converts what it reads rather
    // than passing it through.
    EXPECT_EQ(Evaluate("GetFromClipboard(2, 10)"), "\x80 5");
    // The peer stops serving before the write, so the program can take the clipboard over without
    // the peer answering in between.
    stop = true;
    owner.join();

    EXPECT_EQ(Evaluate("CopyToClipboard('caf\xE9 au lait')"), "true");
    std::string read;
    // Read blocks on the peer's own connection while this thread yields; if nothing arrives, the
    // join still waits out Read's 5 s deadline.
    std::thread reader([&] { read = peer.Read(); });
    YieldUntil([&] { return !read.empty(); });
    reader.join();
    EXPECT_EQ(read, "caf\xC3\xA9 au lait");
}

TEST_F(ScriptDesktopTest, StartApplicationPassesParametersAsArgumentsWithoutAShell) {
    // Naming the folder after the process id keeps concurrent test runs from sharing it.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("start-application-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path program = folder / "print-arguments";
    const std::filesystem::path output = folder / "arguments";
    // The script writes one argument per line into a ".part" file and then renames it, so once
    // `output` exists it is complete.
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                           << output.string() << ".part\"\nmv \"" << output.string() << ".part\" \""
                           << output.string() << "\"\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    // A file "x" in the current folder could only appear if a shell ran the "$(touch x)" part.
    const std::filesystem::path injected = std::filesystem::current_path() / "x";
    std::filesystem::remove(injected);

    EXPECT_EQ(Evaluate("StartApplication('" + program.string() + "', 'one \"two words\" $(touch x)')"),
              "true");
    ASSERT_TRUE(YieldUntil([&] { return std::filesystem::exists(output); }));
    std::ifstream lines(output);
    std::vector<std::string> arguments;
    for (std::string line; std::getline(lines, line);) {
        arguments.push_back(line);
    }
    // Double quotes group "two words", while the dollar sign and parentheses stay literal and are
    // split only at spaces.
    EXPECT_EQ(arguments, (std::vector<std::string>{"one", "two words", "$(touch", "x)"}));
    EXPECT_FALSE(std::filesystem::exists(injected));
    std::filesystem::remove_all(folder);
}

// What StartApplication reports and what it hands to the desktop's opener: nothing for a name
// that leads nowhere (the opener would start and only then fail, after the call answered), and a
// name that begins with a dash only as a path.
TEST_F(ScriptDesktopTest, StartApplicationIsFalseForWhatCannotBeFoundAndNeverPassesAnOption) {
    testing_support::ScopedTempDir folder;
    testing_support::RecordingOpener opener;
    // Relative names in the cases resolve against the temporary folder.
    const testing_support::ScopedCurrentDir current(folder.Path());
    std::ofstream("notes.txt") << "a document\n";
    std::ofstream("-x") << "a document whose name begins with a dash\n";
    const std::filesystem::path broken = folder.Path() / "broken-program";
    // The interpreter named in the first line does not exist, so the file cannot be started even
    // though it is executable.
    std::ofstream(broken) << "#!/no/such/interpreter\n";
    std::filesystem::permissions(broken, std::filesystem::perms::owner_all);

    // One opener at a time, each waited for: the recording opener numbers its calls by what it finds.
    const struct {
        std::string file;
        std::string result;
        std::string opened;
    } cases[] = {
        {"no-such-program-anywhere", "false", ""},
        {"missing.txt", "false", ""},
        {"/no/such/folder/file.txt", "false", ""},
        {"file:///no/such/folder/file.txt", "false", ""},
        {"--help", "false", ""},
        {broken.string(), "false", ""},
        {"notes.txt", "true", "notes.txt"},
        {"-x", "true", "./-x"},
        {"https://example.invalid/page", "true", "https://example.invalid/page"},
    };
    // One expected opener call is added per accepted case, and each is waited for before the next
    // case runs, so calls are recorded in order.
    std::vector<std::vector<std::string>> expected;
    for (const auto& c : cases) {
        EXPECT_EQ(Evaluate("StartApplication('" + c.file + "')"), c.result) << c.file;
        if (!c.opened.empty()) {
            expected.push_back({c.opened});
            EXPECT_TRUE(YieldUntil([&] { return opener.Calls().size() >= expected.size(); })) << c.file;
        }
    }
    // An opener started for a refused name would have been recorded before or among these.
    EXPECT_EQ(opener.Calls(), expected);
}

// A plain top-level window of another client, shown with its title.
class CTitledWindow {
public:
    // XSync makes sure the server has mapped the window before it is activated.
    explicit CTitledWindow(const char* title) {
        Display* display = display_.Get();
        window_ = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 200, 100, 0, 0, 0);
        XStoreName(display, window_, title);
        XMapRaised(display, window_);
        XSync(display, False);
        platform::x11::ActivateWindow(display, window_);
    }
    // Syncing after destroying removes the window before the next test looks for titles.
    ~CTitledWindow() {
        XDestroyWindow(display_.Get(), window_);
        XSync(display_.Get(), False);
    }
    bool IsInFront() const { return platform::x11::IsForegroundWindow(display_.Get(), window_); }

private:
    platform::x11::DisplayConnection display_;
    Window window_ = 0;
};

// `other` is created last, so it is in front before any script call.
TEST_F(ScriptDesktopTest, ActivateWindowBringsTheFirstMatchToTheFront) {
    CTitledWindow target("Alpha Target");
    CTitledWindow other("Beta Other");
    ASSERT_TRUE(YieldUntil([&] { return other.IsInFront(); }));
    EXPECT_EQ(Evaluate("ActivateWindow('Gamma')"), "false");
    // A lowercase "alpha" does not match "Alpha Target", so matching is case-sensitive.
    EXPECT_EQ(Evaluate("ActivateWindow('alpha')"), "false");
    EXPECT_TRUE(other.IsInFront());
    // "pha Tar" lies inside "Alpha Target", so a part of the title is enough to match.
    EXPECT_EQ(Evaluate("ActivateWindow('pha Tar')"), "true");
    EXPECT_TRUE(target.IsInFront());
}

} // namespace
