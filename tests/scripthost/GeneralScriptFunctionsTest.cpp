/*
 * Checks the general functions every script context offers (Beep, Left, Right, the Notify
 * functions, GetEnvironmentVariable, GetHostName and Sleep). Each test evaluates snippets in the
 * fixture's context, then compares the global result, the recording sink's lines or an outside
 * effect. Beep is watched through CBellListener, a second X connection that subscribes to XKB bell
 * events in its constructor and drains them in Heard. The listener must therefore be built before
 * the script rings. Environment changes go through ScopedEnv, which holds each change only for its
 * own scope.
 */
#include "tests/scripthost/ScriptTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace scripthost_test {
namespace {

using GeneralScriptFunctionsTest = ScriptHostTest;

// One bell as XKB reports it; the defaulted equality lets a whole vector of heard bells be
// compared in one EXPECT_EQ.
struct Bell {
    int pitch;
    int duration;
    bool operator==(const Bell&) const = default;
};

// A second client of the test's X server that hears every bell rung on it.
class CBellListener {
public:
    // XOpenDisplay(nullptr) follows DISPLAY, so the listener joins the same server that the
    // script's Beep talks to.
    CBellListener() : display_(XOpenDisplay(nullptr)) {
        int major = XkbMajorVersion;
        int minor = XkbMinorVersion;
        int error = 0;
        int opcode = 0;
        // The query also stores the XKB event base in xkbEvent_. If the display did not open or
        // XKB is absent, nothing is selected and IsListening reports false; the constructor does
        // not fail.
        if (display_ != nullptr && XkbQueryExtension(display_, &opcode, &xkbEvent_, &error, &major, &minor)) {
            // Only bell notifications on the core keyboard are selected, so Heard's queue holds
            // nothing else from XKB.
            XkbSelectEvents(display_, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
            // The round trip makes the selection take effect before the constructor returns, so a
            // bell rung right afterwards is not missed.
            XSync(display_, False);
        }
    }
    ~CBellListener() {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }
    CBellListener(const CBellListener&) = delete;
    CBellListener& operator=(const CBellListener&) = delete;

    // Both parts are needed, because a connection without XKB never receives bell events.
    bool IsListening() const { return display_ != nullptr && xkbEvent_ != 0; }

    std::vector<Bell> Heard() {
        // The round trip first makes the server deliver the events caused by the script's bell;
        // without it XPending could see an empty queue.
        XSync(display_, False);
        std::vector<Bell> bells;
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            // XKB events arrive as core XEvents whose type is the extension's event base, so the
            // same storage is read as an XkbEvent.
            const auto* xkb = reinterpret_cast<const XkbEvent*>(&event);
            // The XKB subtype is only meaningful once the event type has matched the base stored
            // at construction.
            if (event.type == xkbEvent_ && xkb->any.xkb_type == XkbBellNotify) {
                bells.push_back({xkb->bell.pitch, xkb->bell.duration});
            }
        }
        return bells;
    }

    // The server's keyboard controls, including bell pitch and duration, are read before and after
    // the script to compare them.
    XKeyboardState Keyboard() const {
        XKeyboardState state{};
        XGetKeyboardControl(display_, &state);
        return state;
    }

private:
    Display* display_;
    // Stays 0 when XKB could not be queried, and IsListening reads that as not listening.
    int xkbEvent_ = 0;
};

// Beep(880, 30) must return undefined, produce exactly one bell with that pitch and duration, and
// leave the server's bell pitch and duration as they were before.
TEST_F(GeneralScriptFunctionsTest, BeepRingsTheBellAndRestoresTheKeyboardsSettings) {
    CBellListener listener;
    ASSERT_TRUE(listener.IsListening()) << "the test runs under its own X server";
    const XKeyboardState before = listener.Keyboard();
    EXPECT_EQ(ResultOf("var result = typeof Beep(880, 30);"), "undefined");
    EXPECT_EQ(listener.Heard(), std::vector<Bell>{(Bell{880, 30})});
    const XKeyboardState after = listener.Keyboard();
    EXPECT_EQ(after.bell_pitch, before.bell_pitch);
    EXPECT_EQ(after.bell_duration, before.bell_duration);
    EXPECT_TRUE(LoggedErrors().empty());
}

// The out-of-range pitches 20 and 40000 and a missing DISPLAY do not throw into the script. Every
// evaluation succeeds, and three error lines reach the log in call order.
TEST_F(GeneralScriptFunctionsTest, BeepReportsItsFailuresOnlyToTheScriptLog) {
    ASSERT_TRUE(Run("Beep(20, 10); Beep(40000, 10);").succeeded);
    {
        // nullopt unsets DISPLAY; the braces end the change before the log is checked and before
        // later tests.
        testing_support::ScopedEnv noDisplay("DISPLAY", std::nullopt);
        ASSERT_TRUE(Run("Beep(440, 10);").succeeded);
    }
    const std::vector<std::string> expected{"The parameter is incorrect.", "The parameter is incorrect.",
                                            "The device is not ready."};
    EXPECT_EQ(LoggedErrors(), expected);
}

struct SliceCase {
    const char* script;
    const char* result;
};

// Shows that a negative or NaN count gives an empty text, a fractional count truncates (2.9 gives
// "ab"), and a count past the end, even 1e20, gives the whole text. Expected values are in
// ResultOf's escaped form, so "ab\\0cd" stands for a NUL between b and c.
TEST_F(GeneralScriptFunctionsTest, LeftAndRightCountBytesOfTheText) {
    const SliceCase cases[] = {
        {"var result = Left('abcdef', 3);", "abc"},
        {"var result = Left('abcdef', 0);", ""},
        {"var result = Left('abcdef', -2);", ""},
        {"var result = Left('abc', 5);", "abc"},
        {"var result = Left('abcdef', 2.9);", "ab"},
        {"var result = Left('abcdef', NaN);", ""},
        {"var result = Left('abcdef', 1e20);", "abcdef"},
        {"var result = Right('abcdef', 2);", "ef"},
        {"var result = Right('abcdef', -1);", ""},
        {"var result = Right('abc', 3);", "abc"},
        // One character of the ANSI code page is one byte.
        {"var result = Left('\xE4\xF6\xFC', 2);", "\xE4\xF6"},
        {"var result = Right('\xE4\xF6\xFC', 1);", "\xFC"},
        // A text longer than the count ends at its first NUL, as all plain text does.
        {"var result = Left('ab\\0cd', 3);", "ab\\0cd"},
        {"var result = Left('ab\\0cd', 1);", "a"},
    };
    for (const SliceCase& test : cases) {
        // The script is streamed with a failure, so the failing case can be identified.
        EXPECT_EQ(ResultOf(test.script), test.result) << test.script;
    }
}

// Even with logging off, each notification reaches sink_->notified at its own level. A number
// arrives as "42" and an object through its toString, NotifyError keeps only its first argument,
// and the log stays empty.
TEST_F(GeneralScriptFunctionsTest, NotificationsReachTheSinkAtTheirLevelWhateverTheLogging) {
    global_.EnableLogging(false);
    ASSERT_TRUE(
        Run("NotifyInfo('hello'); NotifyWarning(42); NotifyError({ toString() { return 'obj'; } }, 'extra');")
            .succeeded);
    const std::vector<SinkLine> expected{
        {ScriptMessageLevel::Info, "hello"},
        {ScriptMessageLevel::Warning, "42"},
        {ScriptMessageLevel::Error, "obj"},
    };
    EXPECT_EQ(sink_->notified, expected);
    EXPECT_TRUE(sink_->logged.empty());
}

TEST_F(GeneralScriptFunctionsTest, GetEnvironmentVariableTellsAMissingVariableFromAnEmptyOne) {
    testing_support::ScopedEnv set("DRAVIK_TEST_VALUE", "caf\xC3\xA9");
    testing_support::ScopedEnv empty("DRAVIK_TEST_EMPTY", "");
    // nullopt makes sure the variable is absent even if the surrounding environment had set it.
    testing_support::ScopedEnv missing("DRAVIK_TEST_MISSING", std::nullopt);
    // The value arrives as text, UTF-8 in the environment and e-acute in the script.
    EXPECT_EQ(ResultOf("var result = GetEnvironmentVariable('DRAVIK_TEST_VALUE');"), "caf\xE9");
    EXPECT_EQ(
        ResultOf("var v = GetEnvironmentVariable('DRAVIK_TEST_EMPTY'); var result = typeof v + ':' + v;"),
        "string:");
    // A missing variable gives undefined, while the empty one above gives a string, so a script
    // can tell the two apart.
    EXPECT_EQ(ResultOf("var result = typeof GetEnvironmentVariable('DRAVIK_TEST_MISSING');"), "undefined");
}

TEST_F(GeneralScriptFunctionsTest, GetHostNameGivesTheComputerNameAndIgnoresArguments) {
    // The buffer starts zeroed and gethostname is given one byte less than its size, so the name
    // stays NUL-terminated even if it is cut short.
    char name[256] = {};
    ASSERT_EQ(gethostname(name, sizeof(name) - 1), 0);
    EXPECT_EQ(ResultOf("var result = GetHostName();"), name);
    // Extra arguments of any type change neither the result nor the success of the call.
    EXPECT_EQ(ResultOf("var result = GetHostName(1, 'two', 3);"), name);
}

TEST_F(GeneralScriptFunctionsTest, SleepWaitsAtLeastTheGivenTime) {
    // steady_clock is monotonic, so a change of the wall clock cannot shorten the measured wait.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Run("Sleep(60);").succeeded);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
}

TEST_F(GeneralScriptFunctionsTest, SleepWithoutAUsableTimeReturns) {
    // Negative times and NaN mean no wait at all; the test would hang otherwise.
    EXPECT_EQ(ResultOf("var result = typeof Sleep(-1) + typeof Sleep(-1e30) + typeof Sleep(NaN);"),
              "undefinedundefinedundefined");
}

} // namespace
} // namespace scripthost_test
