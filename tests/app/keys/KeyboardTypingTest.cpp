#include "app/document/JavaScriptSettings.h"
#include "app/keys/Keyboard.h"
#include "app/keys/ProgramKeyStrokes.h"
#include "app/script/AcquisitionScript.h"
#include "platform/x11/DisplayConnection.h"
#include "platform/x11/KeyPlayer.h"
#include "platform/x11/VirtualKeys.h"
#include "platform/x11/WindowActivation.h"
#include "platform/x11/WindowSearch.h"
#include "tests/app/script/RecordingScriptView.h"
#include "tests/platform/x11/GtkReceiverProcess.h"
#include "tests/platform/x11/LayoutCharacters.h"
#include "tests/support/TestEnvironment.h"

// GoogleTest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using namespace platform::x11;

using x11_test::WaitUntil;
using CReceiverProcess = x11_test::GtkReceiverProcess;

// The display's keyboard layout as setxkbmap sets it ("us", "de"...).
std::string KeyboardLayout() {
    std::string layout;
    if (FILE* query = popen("setxkbmap -query", "r")) {
        char line[256];
        char name[256];
        while (std::fgets(line, sizeof line, query) != nullptr) {
            if (std::sscanf(line, "layout: %255s", name) == 1) {
                layout = name;
            }
        }
        pclose(query);
    }
    return layout;
}

// Each test writes the script log into a temporary folder of its own, and leaves the display's
// keyboard layout as it found it: the layout is the display's, so it outlives the test.
class KeyboardTypingTest : public testing::Test {
protected:
    ~KeyboardTypingTest() override {
        if (KeyboardLayout() != layout_) {
            EXPECT_EQ(std::system(("setxkbmap -layout " + layout_).c_str()), 0);
        }
    }

    const std::string layout_ = KeyboardLayout();
    const testing_support::ScopedTempDir folder_;
    const testing_support::ScopedEnv tmpdir_{"TMPDIR", folder_.PathWithSlash()};
};

TEST_F(KeyboardTypingTest, TypesIntoTheWindowChosenByTitleAfterBringingItToTheFront) {
    CReceiverProcess target("Target Receiver");
    CReceiverProcess other("Other Window");
    CKeyboard keyboard;
    keyboard.SendKeyStrokes(0, 0, 0, "aB1\\n", true, "Target Rec", 0);
    EXPECT_EQ(target.WaitForText("aB1<ENTER>"), "aB1<ENTER>");
    EXPECT_EQ(other.Text(), "");
    // No window of that title: nothing is typed anywhere.
    keyboard.SendKeyStrokes(0, 0, 0, "x", true, "No Such Window", 0);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(target.Text(), "aB1<ENTER>");
    EXPECT_EQ(other.Text(), "");
}

// A script types with the program's method and its own modifier code.
TEST_F(KeyboardTypingTest, ScriptsTypeByTheirMethodWithTheirModifiers) {
    CReceiverProcess target("Script Target");
    CReceiverProcess other("Other Program");
    script_test::CRecordingScriptView view;
    CAcquisitionScript script(view);
    CJavaScriptSettings settings;
    settings.Enabled = 1;
    settings.OnData = "SendKeyStrokesMethod = 'Script Tar';\n"
                      "SendKeyStrokes(SHIFT, DATA, 0);\n"
                      "SendKeyStrokes('{ENTER}', 0);\n"
                      "SendKeyStrokesMethod = '1';";
    ASSERT_TRUE(script.Start(settings));
    EXPECT_TRUE(script.RunOnData("ab"));
    EXPECT_EQ(target.WaitForText("AB<ENTER>"), "AB<ENTER>");
    EXPECT_EQ(other.Text(), "");
    EXPECT_TRUE(view.lines.empty());
}

// The US layout has no euro sign: the script's other characters are typed, and its log names it.
TEST_F(KeyboardTypingTest, TheScriptLogNamesTheCharactersTheLayoutLacks) {
    // The log is opened once for the process, in the temporary folder of that time: a process of its own.
    testing_support::RunInProcessOfItsOwn([&] {
        ASSERT_EQ(std::system("setxkbmap -layout us"), 0);
        CReceiverProcess receiver("Log Receiver");
        script_test::CRecordingScriptView view;
        CAcquisitionScript script(view);
        CJavaScriptSettings settings;
        settings.Enabled = 1;
        settings.TraceLevel = 1;
        settings.OnData = "SendKeyStrokesMethod = '2';\n"
                          "SendKeyStrokes(DATA, 0);\n"
                          "SendKeyStrokesMethod = '1';";
        ASSERT_TRUE(script.Start(settings));
        EXPECT_TRUE(script.RunOnData("a\x80"
                                     "b"));
        EXPECT_EQ(receiver.WaitForText("ab"), "ab");
        std::ifstream log(folder_.Path() / "ZJavaScript.log");
        std::string lines;
        for (std::string line; std::getline(log, line);) {
            lines += line + "\n";
        }
        EXPECT_NE(lines.find("SendKeyStrokes: no key in the keyboard layout for: \x80 (0x80)\n"),
                  std::string::npos)
            << lines;
    });
}

TEST_F(KeyboardTypingTest, NumberedMethodsTypeWithSystemInputAndZeroOnlyWaits) {
    CReceiverProcess receiver("Numbered Receiver");
    CKeyboard keyboard;
    for (const char* method : {"2", "1", "7", "*"}) {
        keyboard.SendKeyStrokes(0, 0, 0, std::string(method) + ";", true, method, 0);
    }
    EXPECT_EQ(receiver.WaitForText("2;1;7;*;"), "2;1;7;*;");
    for (const char* method : {"0", "-1"}) {
        const auto start = std::chrono::steady_clock::now();
        keyboard.SendKeyStrokes(0, 0, 0, "zz", true, method, 30);
        // Four key events, each followed by its pause.
        EXPECT_GE(std::chrono::steady_clock::now() - start, 120ms) << method;
    }
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(receiver.Text(), "2;1;7;*;");
}

TEST_F(KeyboardTypingTest, CapsLockIsOffWhileTypingAndOnAgainAfter) {
    CReceiverProcess receiver("Caps Receiver");
    KeyPlayer player;
    ASSERT_TRUE(player.IsReady());
    player.SendKey(VK_CAPITAL, false);
    player.SendKey(VK_CAPITAL, true);
    player.Flush();
    ASSERT_TRUE(WaitUntil([&] { return player.IsCapsLockOn(); }));
    CKeyboard keyboard;
    keyboard.SendKeyStrokes(0, 0, 0, "aB", true, "2", 0);
    EXPECT_EQ(receiver.WaitForText("aB"), "aB");
    EXPECT_TRUE(player.IsCapsLockOn());
}

TEST_F(KeyboardTypingTest, AltGrCharactersOfAGermanLayout) {
    ASSERT_EQ(std::system("setxkbmap -layout de"), 0);
    CReceiverProcess receiver("German Receiver");
    CKeyboard keyboard;
    keyboard.SendKeyStrokes(0, 0, 0, "a@yz", true, "2", 0);
    EXPECT_EQ(receiver.WaitForText("a@yz"), "a@yz");
}

// The euro sign sits on AltGr+E as the legacy keysym EuroSign, e-acute only behind the dead acute.
TEST_F(KeyboardTypingTest, GermanTextWithTheEuroSignArrivesInFull) {
    ASSERT_EQ(std::system("setxkbmap -layout de"), 0);
    CReceiverProcess receiver("Euro Receiver");
    CKeyboard keyboard;
    const std::string leftOut = keyboard.SendKeyStrokes(0, 0, 0,
                                                        "Gr\xFC\xDF"
                                                        "e \x80 caf\xE9 yZ @{}[]\\|~",
                                                        true, "2", 0);
    EXPECT_EQ(receiver.WaitForText("Grüße € café yZ @{}[]|~"), "Grüße € café yZ @{}[]|~");
    EXPECT_EQ(leftOut, "");
}

// Every printable character of the code page that the layout has, at any level or behind a dead
// key, arrives; the others are left out, and the keyboard says which.
TEST_F(KeyboardTypingTest, TypesWhatEachLayoutHasOfTheCodePage) {
    x11_test::ExpectEachLayoutTypesItsCharacters([](const std::string& text) {
        CKeyboard keyboard;
        return keyboard.SendKeyStrokes(0, 0, 0, text, false, "2", 0);
    });
}

TEST_F(KeyboardTypingTest, MouseButtonsPressWhereThePointerIs) {
    CReceiverProcess receiver("Mouse Receiver");
    receiver.PointAtCentre();
    CKeyboard keyboard;
    keyboard.SendKeyStrokes(0, 0, 0, "{MOUSELEFT}{MOUSERIGHT}", true, "2", 0);
    EXPECT_TRUE(WaitUntil([&] { return receiver.Buttons() == "13"; }, 5s)) << receiver.Buttons();
}

// A window of this process, as the program's own frame would be.
class COwnWindow {
public:
    COwnWindow() {
        Display* display = display_.Get();
        window_ = XCreateSimpleWindow(display, DefaultRootWindow(display), 50, 50, 200, 100, 0, 0, 0);
        const unsigned long pid = static_cast<unsigned long>(getpid());
        XChangeProperty(display, window_, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
        XStoreName(display, window_, "Own Frame");
        XMapRaised(display, window_);
        XSync(display, False);
        ActivateWindow(display, window_);
    }
    ~COwnWindow() {
        XDestroyWindow(display_.Get(), window_);
        XSync(display_.Get(), False);
    }
    WindowId Id() const { return window_; }
    _XDisplay* Connection() const { return display_.Get(); }

private:
    DisplayConnection display_;
    WindowId window_ = 0;
};

TEST_F(KeyboardTypingTest, NothingIsTypedWhileTheProgramItselfIsInFront) {
    CReceiverProcess receiver("Script Receiver");
    CKeyboard keyboard;
    {
        COwnWindow own;
        ASSERT_TRUE(WaitForForegroundWindow(own.Connection(), own.Id(), 5s));
        EXPECT_TRUE(IsOwnWindowInFront(own.Connection()));
        SendKeyStrokesToOtherPrograms(keyboard, "own", 0, "Script Receiver", 0);
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(receiver.Text(), "");
    }
    // Another program in front: the modifier code holds for the whole text.
    SendKeyStrokesToOtherPrograms(keyboard, "ab", 10, "Script Receiver", 0);
    EXPECT_EQ(receiver.WaitForText("AB"), "AB");
}

} // namespace
