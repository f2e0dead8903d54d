#include "app/CommandIds.h"
#include "app/view/DravikForm.h"
#include "connector/control/VarnexDispIds.h"
#include "tests/app/view/DravikViewFixture.h"
#include "tests/connector/io/LoopbackPeer.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ModalAnswers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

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

using DravikViewScriptTest = DravikViewTest;

TEST_F(DravikViewScriptTest, WriteToDeviceSendsTheScriptsBytesToTheLine) {
    Settings().JavaScript.Enabled = 1;
    // NUL, backslash and a byte above 127: in the ANSI code page by default, as the characters' low
    // bytes when raw.
    Settings().JavaScript.OnStart =
        "NotifyInfo(WriteToDevice('A' + String.fromCharCode(0, 92, 0xE9) + 'B', 1000));\n"
        "NotifyInfo(WriteToDevice(String.fromCharCode(0x141, 0, 92, 0xE9), 1000, ENCODING_RAW));";
    view_->Start(1);
    ASSERT_TRUE(view_->IsRunning());
    EXPECT_EQ(line_.Receive(9), std::string("A\0\\\xE9"
                                            "BA\0\\\xE9",
                                            9));
    const std::vector<std::string> texts = Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "5"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "4"), texts.end());
}

// OnTimer opens an input box; the peer's packets arrive meanwhile and so does a stop.
TEST_F(DravikViewScriptTest, PacketsAndAStopDuringADialogWaitForTheHandler) {
    ScopedModalAnswers answers;
    Settings().JavaScript.Enabled = 1;
    Settings().JavaScript.Global = "var asked = false;";
    Settings().JavaScript.OnStart = "SetTimer(20);";
    Settings().JavaScript.OnTimer = "if (!asked) {\n"
                                    "  asked = true;\n"
                                    "  KillTimer();\n"
                                    "  NotifyInfo('asked ' + InputBox('Count', 'How many?'));\n"
                                    "}";
    Settings().JavaScript.OnData = "NotifyInfo('data ' + DATA);";
    Settings().JavaScript.OnStop = "NotifyInfo('stopped');";
    view_->Start(1);
    ASSERT_TRUE(view_->IsRunning());

    // Once the box runs its loop: the packets, the stop, then OK.
    const auto operatorSteps = [&] {
        // Failures here only expect: the box must be answered whatever happens.
        EXPECT_TRUE(RunUntil([] { return ModalDialog() != nullptr; }));
        line_.Send("p1\r\np2\r\n");
        // Both packets are shown while the box is open; their handlers wait.
        EXPECT_TRUE(RunUntil([&] {
            const auto texts = Texts();
            return std::count(texts.begin(), texts.end(), "p2") == 1;
        }));
        EXPECT_TRUE(view_->Script().IsRunningHandler());
        EXPECT_EQ(view_->CanClose(), 0);
        // The stop command, as the menu sends it (no log: no stop question).
        wxCommandEvent stop(wxEVT_MENU, command_ids::ID_COMMUNICATION_STOP);
        view_->ProcessEvent(stop);
        EXPECT_TRUE(view_->IsRunning());
        wxDialog* box = ModalDialog();
        dynamic_cast<wxTextCtrl*>(box->FindWindow(1105))->SetValue("3");
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        box->ProcessWindowEvent(ok);
    };
    answers.Answer([&](wxDialog&) {
        wxTheApp->CallAfter(operatorSteps);
        return wxID_NONE;
    });
    ASSERT_TRUE(RunUntil([&] { return !view_->IsRunning(); }));
    std::vector<std::string> texts = Texts();
    const auto asked = std::find(texts.begin(), texts.end(), "asked 3");
    ASSERT_NE(asked, texts.end());
    EXPECT_EQ(std::vector<std::string>(asked, texts.end()),
              (std::vector<std::string>{"asked 3", "data p1", "data p2", "stopped"}));
}

// A start whose OnStart fails closes the connection it opened again: what the peer sent as it
// accepted is shown and counted if it came before the connection was closed, but nothing after.
TEST_F(DravikViewScriptTest, AStartWhoseScriptFailsClosesItsConnectionAndTakesNothingAfterIt) {
    CLoopbackPeer peer;
    const std::string port = std::to_string(peer.Port());
    Settings().Varnex.IOType = 5;
    Settings().Varnex.Host = "127.0.0.1";
    Settings().Varnex.Service = port.c_str();
    Settings().JavaScript.Enabled = 1;
    Settings().JavaScript.OnStart = "throw new Error('not today');";
    // The peer greets at once and ends its side once the program has closed, as the close waits for.
    bool closed = false;
    std::thread peerSide([&] {
        if (peer.Accept()) {
            peer.Send("hello\r\n");
            closed = peer.SeesEnd();
            peer.Finish();
        }
    });
    view_->Start(1);
    peerSide.join();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(view_->IsRunning());
    bool open = true;
    ASSERT_EQ(view_->Connector().GetBool(VarnexDispId::IsOpen, open), S_OK);
    EXPECT_FALSE(open);
    std::vector<std::string> texts = Texts();
    const auto greeting = std::find(texts.begin(), texts.end(), "hello");
    const bool greeted = greeting != texts.end();
    if (greeted) {
        texts.erase(greeting);
    }
    ASSERT_EQ(texts.size(), 2u) << testing::PrintToString(Texts());
    EXPECT_THAT(texts[0], testing::StartsWith("OnStart, Line 1: "));
    EXPECT_EQ(texts[1], "Connection failed.");
    EXPECT_EQ(view_->Form()->packetCount->GetLabel().utf8_string(), greeted ? "001" : "000");
}

// Test data reaches OnData as a packet's text would (an escaped NUL becomes a NUL in DATARAW),
// and nothing else: no protocol line of its own, no count and nothing to the device.
TEST_F(DravikViewScriptTest, TestDataRunsOnDataAndNothingElse) {
    Settings().JavaScript.Enabled = 1;
    Settings().JavaScript.OnData = "var codes = function (text) {\n"
                                   "  var c = [];\n"
                                   "  for (var i = 0; i < text.length; i++) c.push(text.charCodeAt(i));\n"
                                   "  return c.join(',');\n"
                                   "};\n"
                                   "NotifyInfo('data [' + codes(DATA) + '] [' + codes(DATARAW) + ']');";
    view_->OnTestData("ignored while stopped");
    view_->Start(1);
    ASSERT_TRUE(view_->IsRunning());
    const std::string count = view_->Form()->packetCount->GetLabel().utf8_string();
    const size_t before = Lines().size();
    view_->OnTestData("a\r\nb");
    view_->OnTestData("x\\0y");
    view_->OnTestData("");
    ASSERT_TRUE(RunUntil([&] { return CountLines("data [") == 3; }));
    const std::vector<std::string> texts = Texts();
    const std::vector<std::string> added(texts.end() - static_cast<std::ptrdiff_t>(Lines().size() - before),
                                         texts.end());
    ASSERT_EQ(added.size(), 3u);
    EXPECT_EQ(added[0], "data [97,13,10,98] [97,13,10,98]");
    EXPECT_THAT(added[1], testing::EndsWith("[120,0,121]"));
    EXPECT_EQ(added[2], "data [] []");
    EXPECT_EQ(view_->Form()->packetCount->GetLabel().utf8_string(), count);
    EXPECT_EQ(line_.Receive(1, std::chrono::milliseconds(100)), "");
}

} // namespace
