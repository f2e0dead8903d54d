#include "app/script/AcquisitionScript.h"
#include "app/document/JavaScriptSettings.h"
#include "scripthost/ScriptTermination.h"
#include "tests/app/script/EvaluatingScripts.h"
#include "tests/app/script/RecordingScriptView.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>

namespace {

using namespace script_test;
using testing_support::ScopedModalAnswers;

// The dialog that runs modally now, or null.
wxDialog* ModalDialog() {
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog != nullptr && dialog->IsModal()) {
            return dialog;
        }
    }
    return nullptr;
}

// Answers the input box shown next, once it is on screen, with text and OK.
void AnswerInputBox(ScopedModalAnswers& answers, const char* title, int editId, const char* text) {
    answers.ShowNext();
    wxTheApp->CallAfter([=] {
        ASSERT_TRUE(testing_support::YieldUntil([] { return ModalDialog() != nullptr; }));
        wxDialog* box = ModalDialog();
        ASSERT_TRUE(testing_support::WaitUntilShown(*box));
        EXPECT_EQ(box->GetTitle(), title);
        dynamic_cast<wxTextCtrl*>(box->FindWindow(editId))->SetValue(text);
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        box->ProcessWindowEvent(ok);
    });
}

// The text of a script log line "(hh:mm:ss.mmm) Level   : text", or nothing when it has another form.
std::optional<std::string> TextOfLogLine(const std::string& line) {
    const std::string pattern = "(00:00:00.000)";
    if (line.size() < pattern.size() + 11) {
        return std::nullopt;
    }
    for (size_t i = 0; i < pattern.size(); ++i) {
        const bool digit = pattern[i] == '0';
        if (digit ? std::isdigit(static_cast<unsigned char>(line[i])) == 0 : line[i] != pattern[i]) {
            return std::nullopt;
        }
    }
    const std::string level = line.substr(pattern.size(), 11);
    if (level != " Info    : " && level != " Warning : " && level != " Error   : ") {
        return std::nullopt;
    }
    return line.substr(pattern.size() + 11);
}

class AcquisitionScriptTest : public testing::Test {
protected:
    // The text of the last protocol line, with its type checked.
    std::string Evaluate(const char* expression, ProtocolEntryType expectedType = eProtocolScriptInfo) {
        view_.lines.clear();
        script_.RunOnData(expression);
        if (view_.lines.size() != 1) {
            ADD_FAILURE() << expression << ": " << view_.lines.size() << " lines";
            return {};
        }
        EXPECT_EQ(view_.lines[0].type, expectedType) << expression << ": " << view_.lines[0].text;
        return view_.lines[0].text;
    }
    std::string Thrown(const char* expression) { return Evaluate(expression, eProtocolScriptError); }

    CRecordingScriptView view_;
    CAcquisitionScript script_{view_};
};

struct StartCase {
    const char* name;
    const char* global;
    const char* onStart;
    const char* onData;
    const char* expectedLine; // a prefix; nullptr: no line
    bool started;
};

TEST_F(AcquisitionScriptTest, StartChecksRunsAndDeclaresOrReportsWhereItFailed) {
    const StartCase cases[] = {
        {"OnData syntax", "", "", "var a = 1;\nvar b = 2;\nvar c = ;",
         "Declaration of OnData, Line 3: SyntaxError", false},
        {"global syntax", "var = 3;", "", "", "Declaration of Global Definitions, Line 1: SyntaxError",
         false},
        // A section is checked as written: a top-level return is refused.
        {"return", "", "", "return;", "Declaration of OnData, Line 1: SyntaxError", false},
        {"global run", "var x = 1;\nmissingFunction();", "", "", "Global Definitions, Line 2: ReferenceError",
         false},
        {"OnStart run", "", "var x = 1;\nthrow new Error('no');", "", "OnStart, Line 2: Error: no", false},
        {"native throw", "", "SetDelayTime('x');", "",
         "OnStart, Line 1: Error: SetDelayTime() - Wrong type for argument 1", false},
        {"started", "function Twice(v) { return v + v; }", "NotifyWarning(Twice('ab'));", "", "abab", true},
        {"empty", "", "", "", nullptr, true},
    };
    for (const StartCase& c : cases) {
        CJavaScriptSettings settings = EmptyScripts();
        settings.Global = c.global;
        settings.OnStart = c.onStart;
        settings.OnData = c.onData;
        view_.lines.clear();
        EXPECT_EQ(script_.Start(settings), c.started) << c.name;
        // A failed start leaves no engine behind.
        EXPECT_EQ(script_.HasEngine(), c.started) << c.name;
        if (c.expectedLine == nullptr) {
            EXPECT_TRUE(view_.lines.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(view_.lines.size(), 1u) << c.name;
        EXPECT_TRUE(view_.lines[0].text.starts_with(c.expectedLine)) << c.name << ": " << view_.lines[0].text;
        EXPECT_EQ(view_.lines[0].type, c.started ? eProtocolScriptWarning : eProtocolScriptError) << c.name;
    }
}

TEST_F(AcquisitionScriptTest, ScriptingOffMakesNoEngineAndRunsNothing) {
    CJavaScriptSettings settings = EvaluatingScripts();
    settings.Enabled = 0;
    settings.OnStart = "NotifyInfo('started');";
    EXPECT_TRUE(script_.Start(settings));
    EXPECT_FALSE(script_.HasEngine());
    EXPECT_TRUE(script_.RunOnData("1"));
    EXPECT_TRUE(script_.RunOnStop());
    EXPECT_TRUE(view_.lines.empty());
}

TEST_F(AcquisitionScriptTest, AFailedPacketLeavesTheEngineForTheNext) {
    CJavaScriptSettings settings = EmptyScripts();
    settings.OnData = "if (DATA == 'bad')\n  throw new Error('bad packet');\nNotifyInfo('got ' + DATA);";
    ASSERT_TRUE(script_.Start(settings));
    EXPECT_FALSE(script_.RunOnData("bad"));
    EXPECT_TRUE(script_.RunOnData("good"));
    EXPECT_EQ(view_.lines,
              (std::vector<ProtocolLine>{{"OnData, Line 2: Error: bad packet", eProtocolScriptError},
                                         {"got good", eProtocolScriptInfo}}));
}

TEST_F(AcquisitionScriptTest, DataAndDataRawHoldEachPacket) {
    CJavaScriptSettings settings = EmptyScripts();
    settings.OnData =
        "function Codes(s) { var c = []; for (var i = 0; i < s.length; ++i) c.push(s.charCodeAt(i));"
        " return c.join(','); }\n"
        "NotifyInfo(Codes(DATA) + ' / ' + Codes(DATARAW));";
    ASSERT_TRUE(script_.Start(settings));
    // The connector's escapes: 41 00 5C 42 arrive as A, backslash-zero, two backslashes, B.
    script_.RunOnData("A\\0\\\\B");
    script_.RunOnData("\x80\xE9");
    EXPECT_EQ(view_.lines, (std::vector<ProtocolLine>{{"65,0,92,66 / 65,0,92,66", eProtocolScriptInfo},
                                                      {"8364,233 / 128,233", eProtocolScriptInfo}}));
}

TEST_F(AcquisitionScriptTest, ConstantsReadTheirValuesAndOnlyTheMethodTakesAssignments) {
    ASSERT_TRUE(script_.Start(EvaluatingScripts()));
    EXPECT_EQ(Evaluate("[CTRL, ALT, SHIFT, STRING_MULTI, DOUBLE, MB_YESNOCANCEL, MB_ICONSTOP, MB_DEFBUTTON3,"
                       " MB_RET_IGNORE, ENCODING_DEFAULT, ENCODING_RAW].join()"),
              "11,12,10,2,4,3,16,512,5,1,2");
    EXPECT_EQ(Evaluate("typeof SendKeyStrokesMethod + SendKeyStrokesMethod"), "string1");
    EXPECT_EQ(Evaluate("SendKeyStrokesMethod = 2; typeof SendKeyStrokesMethod + SendKeyStrokesMethod"),
              "string2");
    EXPECT_EQ(Evaluate("ENCODING_RAW = 5; MB_OK = 3; DATA = 'x'; [ENCODING_RAW, MB_OK, DATA].join()"),
              "2,0,ENCODING_RAW = 5; MB_OK = 3; DATA = 'x'; [ENCODING_RAW, MB_OK, DATA].join()");
    EXPECT_EQ(Evaluate("delete MB_OK; Object.keys(this).indexOf('CTRL') + ',' + MB_OK"), "-1,0");
    EXPECT_EQ(Evaluate("SendKeyStrokesMethod = '1'"), "1");
}

TEST_F(AcquisitionScriptTest, ArgumentFormsOfTheProgramFunctions) {
    ASSERT_TRUE(script_.Start(EvaluatingScripts()));
    struct Case {
        const char* call;
        const char* outcome;
        bool thrown;
    };
    const Case cases[] = {
        {"SetDelayCharacter('ab')", "SetDelayCharacter() - Only single character allowed.", true},
        {"SetDelayCharacter('~') + '|' + SetDelayCharacter('#')", "|~", false},
        {"SetDelayTime(5) + ',' + SetDelayTime(7)", "0,5", false},
        {"EnableDelayCharacter('yes')", "EnableDelayChar() - Wrong type for argument 1", true},
        {"EnableDelayCharacter(true)", "undefined", false},
        {"InputBox('t', 'p', STRING, 5, 2)", "InputBox() - Argument 5 cannot be less than argument 4.", true},
        {"InputBox('t', 'p', STRING_MULTI, -1, 2)",
         "InputBox() - Arguments 4 and 5 cannot be less than zero.", true},
        {"InputBox('t', 'p', LONG)", "InputBox() - Wrong number of arguments", true},
        {"InputBox('t', 'p', LONG, 1)", "InputBox() - Wrong number of arguments", true},
        {"InputBox('t', 2)", "InputBox() - Wrong type for argument 2", true},
        {"SendKeyStrokes()", "SendKeyStrokes() - Wrong number of arguments", true},
        {"SendKeyStrokes(1)", "SendKeyStrokes() - Wrong type for argument 1", true},
        {"SendKeyStrokes('a', 'b')", "SendKeyStrokes() - Wrong type for argument 2", true},
        {"WriteToDevice('x')", "WriteToDevice() - Wrong number of arguments", true},
        {"WriteToDevice(1, 2)", "WriteToDevice() - Wrong type for argument 1", true},
        {"CopyToClipboard('a', 1)", "CopyToClipboard() - Wrong number of arguments", true},
        {"CopyToClipboard('a', 1, 'x')", "CopyToClipboard() - Wrong type for argument 3", true},
        {"GetFromClipboard(1)", "GetFromClipboard() - Wrong number of arguments", true},
        {"GetFromClipboard('a', 1)", "GetFromClipboard() - Wrong type for argument 1", true},
        {"EnableHotkey(5)", "EnableHotkey() - Wrong type for argument 1", true},
        {"ActivateWindow('')", "false", false},
        {"ActivateWindow(3)", "ActivateWindow() - Wrong type for argument 1", true},
        {"MessageBox()", "MessageBox() - Wrong number of arguments", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Evaluate(c.call, c.thrown ? eProtocolScriptError : eProtocolScriptInfo), c.outcome)
            << c.call;
    }
}

TEST_F(AcquisitionScriptTest, WriteToDeviceEncodesForTheConnector) {
    ASSERT_TRUE(script_.Start(EvaluatingScripts()));
    // NUL and backslash escaped; the default encoding converts to the ANSI code page, the raw one
    // keeps each character's low byte.
    EXPECT_EQ(Evaluate("WriteToDevice('A' + String.fromCharCode(0, 92, 0x20AC), 100)"), "6");
    EXPECT_EQ(Evaluate("WriteToDevice(String.fromCharCode(0x141, 0), 7.9, ENCODING_RAW)"), "3");
    EXPECT_EQ(Evaluate("WriteToDevice(String.fromCharCode(0x141), 1, 9)"), "1");
    EXPECT_EQ(view_.writes,
              (std::vector<DeviceWrite>{{6, 100, "A\\0\\\\\x80"}, {3, 7, "A\\0"}, {1, 1, "?"}}));
    view_.running = false;
    EXPECT_EQ(Evaluate("WriteToDevice('x', 1)"), "-1");
    EXPECT_EQ(view_.writes.size(), 3u);
}

TEST_F(AcquisitionScriptTest, TimerAndHotKeyReachTheView) {
    ASSERT_TRUE(script_.Start(EvaluatingScripts()));
    EXPECT_EQ(Evaluate("SetTimer(0)"), "undefined");
    EXPECT_EQ(view_.timerMs, 1);
    EXPECT_EQ(Evaluate("SetTimer(250); KillTimer() + ',' + KillTimer()"), "true,false");

    view_.hotKey.Enabled = 1;
    EXPECT_EQ(Evaluate("EnableHotkey()"), "true");
    EXPECT_EQ(view_.hotKey.Enabled, 0);
    EXPECT_EQ(view_.unregistered, 1);
    EXPECT_EQ(view_.registered, 0);
    struct Case {
        const char* call;
        int32_t key;
        int32_t flags;
    };
    // The key of a combination is its first key that is no modifier.
    const Case cases[] = {
        {"EnableHotkey(CTRL, '{F9}')", 120, 2},
        {"EnableHotkey('{CTRL+F9}')", 120, 2},
        {"EnableHotkey(SHIFT, 'A')", 'A', 4},
        {"EnableHotkey(33, '{ALT+HOME}')", 36, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Evaluate(c.call), "true") << c.call;
        EXPECT_EQ(view_.hotKey.Enabled, 1) << c.call;
        EXPECT_EQ(view_.hotKey.VKey, c.key) << c.call;
        EXPECT_EQ(view_.hotKey.KeyModifierFlags, c.flags) << c.call;
    }
    const int registered = view_.registered;
    EXPECT_EQ(Evaluate("EnableHotkey('')"), "false");
    EXPECT_EQ(view_.hotKey.Enabled, 0);
    EXPECT_EQ(view_.registered, registered);
}

TEST_F(AcquisitionScriptTest, MessageBoxAnswersAsTheSystemBoxWould) {
    ScopedModalAnswers answers;
    ASSERT_TRUE(script_.Start(EvaluatingScripts()));
    struct Case {
        const char* call;
        int answer;
        const char* result;
        const char* text;
    };
    const Case cases[] = {
        {"MessageBox(42)", wxID_OK, "1", "42"},
        {"MessageBox('Go?', MB_YESNO | MB_ICONQUESTION)", wxID_NO, "7", "Go?"},
        {"MessageBox('Go?', MB_YESNOCANCEL)", wxID_CANCEL, "2", "Go?"},
        {"MessageBox('Disk', MB_ABORTRETRYIGNORE)", wxID_ABORT, "3", "Disk"},
        {"MessageBox('Disk', MB_ABORTRETRYIGNORE)", wxID_RETRY, "4", "Disk"},
        {"MessageBox('Disk', MB_ABORTRETRYIGNORE)", wxID_IGNORE, "5", "Disk"},
        {"MessageBox('Again', MB_RETRYCANCEL)", wxID_RETRY, "4", "Again"},
        {"MessageBox('Fine', 'not flags')", wxID_OK, "1", "Fine"},
        // An end the box does not offer (an unexpected dialog cancelled) is its unanswered answer.
        {"MessageBox('Go?', MB_YESNO)", wxID_CANCEL, "7", "Go?"},
    };
    for (const Case& c : cases) {
        wxString text;
        answers.Answer([&](wxDialog& box) {
            // The text sits in the area that scrolls it.
            const std::function<void(const wxWindow&)> collect = [&](const wxWindow& window) {
                for (const wxWindow* child : window.GetChildren()) {
                    if (const auto* label = dynamic_cast<const wxStaticText*>(child)) {
                        text += label->GetLabelText();
                    }
                    collect(*child);
                }
            };
            collect(box);
            return c.answer;
        });
        EXPECT_EQ(Evaluate(c.call), c.result) << c.call;
        EXPECT_EQ(text, c.text) << c.call;
    }
    ASSERT_EQ(answers.Shown().size(), std::size(cases));
    EXPECT_EQ(answers.Shown()[0].title, "Calvaro Dravik");
}

TEST_F(AcquisitionScriptTest, InputBoxGivesTheTextOrNull) {
    ScopedModalAnswers answers;
    ASSERT_TRUE(script_.Start(EvaluatingScripts()));
    AnswerInputBox(answers, "Name", 1103, "12");
    EXPECT_EQ(Evaluate("InputBox('Name', 'Which?', LONG, 1, 20)"), "12");
    answers.Answer(wxID_CANCEL);
    EXPECT_EQ(Evaluate("InputBox('Name', 'Which?') === null"), "true");
}

// A modal box in a handler runs a nested event loop in which the connector keeps delivering.
TEST_F(AcquisitionScriptTest, RunsArrivingDuringAHandlerWaitForItInOrder) {
    ScopedModalAnswers answers;
    CJavaScriptSettings settings = EmptyScripts();
    settings.Global = "var asked = false;";
    settings.OnTimer = "if (asked) {\n"
                       "  NotifyInfo('tick');\n"
                       "} else {\n"
                       "  asked = true;\n"
                       "  NotifyInfo('asked ' + InputBox('Count', 'How many?'));\n"
                       "}";
    settings.OnData = "NotifyInfo('data ' + DATA);";
    settings.OnStop = "NotifyInfo('stopped');";
    settings.OnHotkey = "NotifyInfo('hot key');";
    ASSERT_TRUE(script_.Start(settings));
    // While the box is open: packets, hot keys and timer ticks that coalesce, a stop; the stop waits
    // for everything that arrived before it ran.
    wxTheApp->CallAfter([&] {
        script_.RunOnData("p1");
        script_.RunOnHotkey();
        script_.RunOnHotkey();
        script_.RunOnData("p2");
        script_.RunOnTimer();
        script_.RunOnTimer();
        script_.RunOnStop();
        script_.RunOnData("p3");
        EXPECT_TRUE(view_.lines.empty());
        EXPECT_TRUE(script_.IsRunningHandler());
        EXPECT_TRUE(script_.HasEngine());
    });
    AnswerInputBox(answers, "Count", 1105, "3");
    script_.RunOnTimer();
    EXPECT_EQ(view_.lines, (std::vector<ProtocolLine>{{"asked 3", eProtocolScriptInfo},
                                                      {"data p1", eProtocolScriptInfo},
                                                      {"hot key", eProtocolScriptInfo},
                                                      {"data p2", eProtocolScriptInfo},
                                                      {"tick", eProtocolScriptInfo},
                                                      {"data p3", eProtocolScriptInfo},
                                                      {"stopped", eProtocolScriptInfo}}));
    EXPECT_FALSE(script_.HasEngine());
}

TEST_F(AcquisitionScriptTest, TheScriptLogTakesTimeStampedLinesWhenTracing) {
    // The log is opened once for the process, in the temporary folder of that time: a process of its own.
    testing_support::RunInProcessOfItsOwn([&] {
        const testing_support::ScopedTempDir folder;
        const testing_support::ScopedEnv tmpdir("TMPDIR", folder.PathWithSlash());
        CJavaScriptSettings settings = EmptyScripts();
        settings.TraceLevel = 1;
        settings.OnData = "Left(DATA, 1);";
        ASSERT_TRUE(script_.Start(settings));
        script_.RunOnData("xy");
        std::ifstream file(folder.Path() / "ZJavaScript.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) {
            const std::optional<std::string> text = TextOfLogLine(line);
            ASSERT_TRUE(text) << line;
            lines.push_back(*text);
        }
        const std::vector<std::string> expectedStart = {
            "Execute Global Definitions",
            "Declare function OnStart()",
            "Declare function OnData()",
            "Declare function OnStop()",
            "Declare function OnHotkey()",
            "Declare function OnTimer()",
            "------------------------------------------------------",
            "---                 OnStart()                      ---",
            "------------------------------------------------------",
            "Setting values for DATA and DATARAW:",
            "xy",
            "Done.",
            "------------------------------------------------------",
            "---                 OnData()                       ---",
            "------------------------------------------------------",
            "> Left(\"xy\",1)"};
        ASSERT_GE(lines.size(), expectedStart.size());
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expectedStart.size()),
                  expectedStart);
    });
}

// The script log's fixed name in a shared temporary folder: a link placed there is not followed
// (the lines are lost, the other file stays as it was), and the log the program makes is readable
// by its user only.
TEST_F(AcquisitionScriptTest, TheScriptLogIsPrivateAndFollowsNoPlantedLink) {
    // The log is opened once for the process, in the temporary folder of that time: a process of its own.
    testing_support::RunInProcessOfItsOwn([&] {
        testing_support::ScopedTempDir folder;
        const testing_support::ScopedEnv tmpdir("TMPDIR", folder.PathWithSlash());
        const std::filesystem::path log = folder.Path() / "ZJavaScript.log";
        const std::filesystem::path elsewhere = folder.Path() / "elsewhere";
        std::ofstream(elsewhere) << "unchanged\n";
        std::filesystem::create_symlink(elsewhere, log);
        CJavaScriptSettings settings = EmptyScripts();
        settings.TraceLevel = 1;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(script_.Start(settings));
        script_.RunOnData("secret");
        const std::string told = testing::internal::GetCapturedStderr();
        std::ifstream other(elsewhere);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(other), {}), "unchanged\n");
        EXPECT_NE(told.find("it is a symbolic link"), std::string::npos) << told;

        std::filesystem::remove(log);
        script_.RunOnData("after");
        ASSERT_TRUE(std::filesystem::is_regular_file(log));
        EXPECT_EQ(std::filesystem::status(log).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    });
}

// Runs queued while a handler's box was open are worked off in slices from the main loop: the
// handler's caller gets control back while they last, what the loop has to do meanwhile (input,
// repaint, a timer) runs between two of them, and a run queued to follow them comes after the last.
TEST_F(AcquisitionScriptTest, RunsQueuedDuringAHandlerAreWorkedOffInSlicesFromTheMainLoop) {
    constexpr int kPackets = 200;
    CJavaScriptSettings settings = EmptyScripts();
    settings.OnTimer = "MessageBox('hold on');";
    // Two milliseconds a packet: more than a slice's worth in all.
    settings.OnData = "var t = Date.now();\nwhile (Date.now() - t < 2) {}\nNotifyInfo(DATA);";
    ASSERT_TRUE(script_.Start(settings));
    std::vector<std::string> expected;
    ScopedModalAnswers answers;
    answers.Answer([&](wxDialog&) {
        for (int i = 0; i < kPackets; ++i) {
            expected.push_back("p" + std::to_string(i));
            script_.RunOnData(expected.back().c_str());
        }
        script_.RunAfterQueuedRuns([&] { view_.AddProtocolEntry("after", eProtocolInfo); });
        return wxID_OK;
    });
    script_.RunOnTimer();
    EXPECT_FALSE(script_.IsRunningHandler());
    EXPECT_LT(view_.lines.size(), static_cast<size_t>(kPackets));
    // A timer stands for what the loop takes before the runs: input, a command, the program's timers.
    size_t seenWhenTheLoopRan = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { seenWhenTheLoopRan = view_.lines.size(); });
    timer.StartOnce(1);
    // The runs take their two milliseconds each and the engine's own time besides, which on a busy
    // machine is many times what it is on an idle one: the wait gives up only far beyond that.
    ASSERT_TRUE(testing_support::YieldUntil([&] { return view_.lines.size() == kPackets + 1u; },
                                            std::chrono::seconds(60)));
    EXPECT_GT(seenWhenTheLoopRan, 0u);
    EXPECT_LT(seenWhenTheLoopRan, static_cast<size_t>(kPackets));
    std::vector<std::string> seen;
    for (const ProtocolLine& line : view_.lines) {
        seen.push_back(line.text);
    }
    expected.push_back("after");
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(script_.HeldPackets().Bytes(), 0u);
}

// A stop gives the runs still queued a bounded time before OnStop: those it reaches run in order,
// the packets left are dropped, and a run queued to follow them (a stop after a lost connection)
// gives way to this stop. Packets that come from then on (while the connection closes) reach OnData
// no more; the acquisition's end counts them with the dropped ones in one protocol line.
TEST_F(AcquisitionScriptTest, AStopGivesTheQueuedRunsABoundedTimeAndTheEndCountsWhatOnDataDidNotGet) {
    constexpr int kPackets = 30;
    constexpr int kAfterTheStop = 3;
    CJavaScriptSettings settings = EmptyScripts();
    settings.OnTimer = "MessageBox('hold on');";
    // Far longer in all than the stop lets them take.
    settings.OnData = "var t = Date.now();\nwhile (Date.now() - t < 300) {}\nNotifyInfo(DATA);";
    settings.OnStop = "NotifyInfo('stopped');";
    ASSERT_TRUE(script_.Start(settings));
    bool followed = false;
    ScopedModalAnswers answers;
    answers.Answer([&](wxDialog&) {
        for (int i = 0; i < kPackets; ++i) {
            script_.RunOnData(("p" + std::to_string(i)).c_str());
        }
        script_.RunAfterQueuedRuns([&] { followed = true; });
        script_.RunOnStop();
        return wxID_OK;
    });
    script_.RunOnTimer();
    for (int i = 0; i < kAfterTheStop; ++i) {
        script_.RunOnData("late");
    }
    script_.EndAcquisition();
    EXPECT_FALSE(script_.HasEngine());
    EXPECT_FALSE(followed);
    EXPECT_EQ(script_.HeldPackets().Bytes(), 0u);
    ASSERT_GE(view_.lines.size(), 3u);
    const size_t ran = view_.lines.size() - 2;
    EXPECT_LT(ran, static_cast<size_t>(kPackets));
    for (size_t i = 0; i < ran; ++i) {
        EXPECT_EQ(view_.lines[i].text, "p" + std::to_string(i));
    }
    EXPECT_EQ(view_.lines[ran], (ProtocolLine{"stopped", eProtocolScriptInfo}));
    EXPECT_EQ(view_.lines[ran + 1],
              (ProtocolLine{"OnData did not get " + std::to_string(kPackets - ran + kAfterTheStop) +
                                " received packets: the acquisition stopped first.",
                            eProtocolError}));
}

// Packets that come while a start is under way, before the engine exists, wait for OnStart and
// then reach OnData in order; a start that fails drops them, and its end counts nothing.
TEST_F(AcquisitionScriptTest, PacketsOfAStartWaitForOnStartAndGoWithAStartThatFails) {
    CJavaScriptSettings settings = EmptyScripts();
    settings.OnStart = "NotifyInfo('started');";
    settings.OnData = "NotifyInfo(DATA);";
    script_.BeginStart();
    script_.RunOnData("early 1");
    script_.RunOnData("early 2");
    ASSERT_TRUE(script_.Start(settings));
    script_.RunOnData("late");
    EXPECT_EQ(view_.lines, (std::vector<ProtocolLine>{{"started", eProtocolScriptInfo},
                                                      {"early 1", eProtocolScriptInfo},
                                                      {"early 2", eProtocolScriptInfo},
                                                      {"late", eProtocolScriptInfo}}));
    script_.RunOnStop();
    script_.EndAcquisition();

    view_.lines.clear();
    settings.OnStart = "throw new Error('not today');";
    script_.BeginStart();
    script_.RunOnData("early");
    EXPECT_GT(script_.HeldPackets().Bytes(), 0u);
    EXPECT_FALSE(script_.Start(settings));
    script_.EndAcquisition();
    EXPECT_EQ(script_.HeldPackets().Bytes(), 0u);
    ASSERT_EQ(view_.lines.size(), 1u);
    EXPECT_EQ(view_.lines[0].text.rfind("OnStart, Line 1: ", 0), 0u) << view_.lines[0].text;
}

// Once the program is ending, ticks and hot keys run no handler (each would only be cut short after
// the engine's next question, one after another); packets, which the log holds, still reach OnData,
// and OnStop runs. The request holds for the rest of its process, so the test runs in a process of
// its own.
TEST_F(AcquisitionScriptTest, AnEndingProgramRunsPacketsAndOnStopButNoTicksOrHotKeys) {
    testing_support::RunInProcessOfItsOwn([&] {
        CJavaScriptSettings settings = EmptyScripts();
        settings.OnData = "NotifyInfo('data ' + DATA);";
        settings.OnTimer = "NotifyInfo('tick');";
        settings.OnHotkey = "NotifyInfo('hot key');";
        settings.OnStop = "NotifyInfo('stopped');";
        ASSERT_TRUE(script_.Start(settings));
        script_.RunOnData("before");
        RequestScriptTermination();
        script_.RunOnData("after");
        script_.RunOnTimer();
        script_.RunOnHotkey();
        script_.RunOnStop();
        EXPECT_EQ(view_.lines, (std::vector<ProtocolLine>{{"data before", eProtocolScriptInfo},
                                                          {"data after", eProtocolScriptInfo},
                                                          {"stopped", eProtocolScriptInfo}}));
        EXPECT_FALSE(script_.HasEngine());
    });
    EXPECT_FALSE(IsScriptTerminationRequested());
}

} // namespace
