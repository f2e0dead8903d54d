// A script's MessageBox and InputBox in the built program, as a separate process under its own
// Xvfb with openbox: a box asked for once a termination signal came, and a box asked for while the
// window waits behind the tray icon, which trayer holds.
#include <gtest/gtest.h>

#include "tests/app/e2e/ProgramUnderTest.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace e2e;

class ScriptBoxesTest : public ProgramTest {
protected:
    // The demo document (its test device sends a sentence every second) with these scripts, OnData
    // noting its first packet, and `change` made to it, as a file of the test's folder.
    fs::path Demo(const std::string& onStop, const std::string& onHotkey,
                  const std::function<void(CDocumentSettings&)>& change = {}) {
        return ProgramTest::Demo([&](CDocumentSettings& settings) {
            UseScripts(settings, "var seen = false;\n" + NoteFunction(notes_),
                       "if (!seen) {\n  seen = true;\n  Note('data');\n}", onStop);
            settings.JavaScript.OnHotkey = onHotkey.c_str();
            if (change) {
                change(settings);
            }
        });
    }

    fs::path notes_ = folder_.Path() / "notes.txt";
};

} // namespace

// The session is ending and nobody may be there to answer: a box that OnStop asks for after the
// signal is not shown and answers at once as if cancelled, so the program ends within seconds.
TEST_F(ScriptBoxesTest, BoxesAskedForAfterATerminationSignalAnswerAtOnceAsCancelled) {
    const struct {
        const char* call;
        const char* answer;
    } boxes[] = {
        {"MessageBox('OK')", "1"},
        {"MessageBox('OK, Cancel', MB_OKCANCEL)", "2"},
        {"MessageBox('Abort, Retry, Ignore', MB_ABORTRETRYIGNORE)", "3"},
        {"MessageBox('Yes, No, Cancel', MB_YESNOCANCEL | MB_DEFBUTTON1)", "2"},
        {"MessageBox('Yes, No', MB_YESNO | MB_ICONQUESTION)", "7"},
        {"MessageBox('Retry, Cancel', MB_RETRYCANCEL)", "2"},
        {"InputBox('Text', 'Any text')", "null"},
        {"InputBox('Number', 'From 0 to 10', LONG, 0, 10)", "null"},
    };
    // One note for all: the engine cuts a handler short a moment after the signal.
    std::string calls;
    std::string answers;
    for (const auto& box : boxes) {
        calls += std::string(calls.empty() ? "" : ", ") + box.call;
        answers += std::string(answers.empty() ? "" : " ") + box.answer;
    }
    Program program({Demo("Note([" + calls + "].map(String).join(' '));", "").string()});
    ASSERT_TRUE(WaitFor([&] { return ReadFile(notes_) == "data\n"; })) << ReadFile(notes_);
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(5s), 0);
    EXPECT_EQ(ReadFile(notes_), "data\n" + answers + "\n");
}

// A box the hot key's script asks for while the window waits behind the tray icon shows on its
// own: the window stays behind the icon, as it went, until the icon is clicked.
TEST_F(ScriptBoxesTest, ABoxAskedForWhileTheWindowIsBehindTheTrayIconLeavesTheWindowThere) {
    Trayer trayer(screen_);
    Program program(
        {Demo("", "Note('hot key ' + MessageBox('Hot key', MB_YESNO));", [](CDocumentSettings& settings) {
             settings.Common.SystemTray = 1;
             settings.HotKey.Enabled = 1;
             settings.HotKey.VKey = 120; // F9
             settings.HotKey.KeyModifierFlags = 0;
         }).string()});
    Window frame = 0;
    ASSERT_TRUE(WaitFor([&] { return (frame = screen_.Shown(kMainWindowTitle)) != 0; }));
    ASSERT_TRUE(WaitFor([&] { return ReadFile(notes_) == "data\n"; })) << ReadFile(notes_);
    screen_.RequestIconify(frame);
    const auto behindTheIcon = [&] {
        return screen_.WmState(frame) == 0 && !screen_.IsMapped(frame) && screen_.TrayIcon() != 0;
    };
    ASSERT_TRUE(WaitFor(behindTheIcon));

    screen_.Press(XK_F9);
    ASSERT_TRUE(WaitFor([&] { return screen_.Shown(kBoxTitle) != 0; }));
    EXPECT_TRUE(behindTheIcon());
    // Yes, the box's default button; the box goes once its answer is noted.
    ASSERT_TRUE(WaitFor([&] {
        if (screen_.Shown(kBoxTitle) != 0) {
            screen_.Press(XK_Return);
        }
        return WaitFor([&] { return ReadFile(notes_) == "data\nhot key 6\n"; }, 500ms);
    })) << ReadFile(notes_);
    EXPECT_TRUE(behindTheIcon());

    screen_.Click(screen_.TrayIcon());
    EXPECT_TRUE(WaitFor([&] { return screen_.IsMapped(frame) && screen_.TrayIcon() == 0; }));
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(10s), 0);
}
