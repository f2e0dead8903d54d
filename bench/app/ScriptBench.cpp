// The acquisition's scripts against the engine and the X server alone, in the same run:
// - packets per second through CAcquisitionScript::RunOnData (a trivial OnData, logging off: DATA
//   and DATARAW set and the handler run) against JSObjectCallAsFunction of the same function;
// - packets per second of a backlog (packets held while a handler's box was open) worked off in
//   slices from the main loop, against the same packets run one after another as they come;
// - keystrokes per second of CKeyboard (method 2, no delay) against KeyPlayer alone sending the
//   same key events, both typed into a receiving window and checked complete and in order, the
//   best of five rounds each.
// Run under a display: scripts/with-xvfb build/bench/app/script_bench [packets] [characters]
#include "app/document/HotKeySettings.h"
#include "app/document/JavaScriptSettings.h"
#include "app/keys/Keyboard.h"
#include "app/script/AcquisitionScript.h"
#include "app/script/ScriptView.h"
#include "platform/x11/KeyPlayer.h"
#include "platform/x11/VirtualKeys.h"
#include "scripthost/ScriptTermination.h"
#include "tests/platform/x11/KeyReceiver.h"

#include <JavaScriptCore/JavaScript.h>
#include <glib.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/init.h>
#include <wx/modalhook.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// A view that only counts what the scripts say.
class CCountingView final : public IScriptView {
public:
    void AddProtocolEntry(const char*, ProtocolEntryType type) override {
        errors += type == eProtocolScriptError;
    }
    int32_t WriteToDevice(int32_t, int32_t, const char*) override { return -1; }
    void SetScriptTimer(int32_t) override {}
    bool KillScriptTimer() override { return false; }
    CHotKeySettings& HotKeySettings() override { return hotKey; }
    void UnregisterHotKey() override {}
    bool RegisterHotKey() override { return false; }
    wxWindow* DialogParent() override { return nullptr; }

    int errors = 0;
    CHotKeySettings hotKey;
};

constexpr int kRounds = 5;

constexpr const char* kPacket = "The quick brown fox jumps over the lazy dog.";
constexpr const char* kHandler = "count++;";

// Starts the scripts with kHandler as OnData and `onTimer`.
void StartScripts(CAcquisitionScript& script, const char* onTimer = "") {
    CJavaScriptSettings settings;
    settings.Enabled = 1;
    settings.TraceLevel = 0;
    settings.Global = "var count = 0;";
    settings.OnData = kHandler;
    settings.OnTimer = onTimer;
    if (!script.Start(settings)) {
        std::printf("the scripts did not start\n");
        std::exit(1);
    }
}

void CheckNoErrors(const CCountingView& view) {
    if (view.errors != 0) {
        std::printf("OnData failed %d times\n", view.errors);
        std::exit(1);
    }
}

double PacketsThroughTheEngine(int packets) {
    CCountingView view;
    CAcquisitionScript script(view);
    StartScripts(script);
    const auto start = Clock::now();
    for (int i = 0; i < packets; ++i) {
        script.RunOnData(kPacket);
    }
    const double seconds = Seconds(Clock::now() - start);
    CheckNoErrors(view);
    return packets / seconds;
}

// Answers the box OnTimer opens, once `packets` have come while it was open.
class BacklogDuringABox final : public wxModalDialogHook {
public:
    BacklogDuringABox(CAcquisitionScript& script, int packets) : script_(script), packets_(packets) {
        Register();
    }
    ~BacklogDuringABox() override { Unregister(); }

protected:
    int Enter(wxDialog*) override {
        for (int i = 0; i < packets_; ++i) {
            script_.RunOnData(kPacket);
        }
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}

private:
    CAcquisitionScript& script_;
    const int packets_;
};

// From the box's answer until OnData has had every packet, the main loop running meanwhile.
double BacklogWorkedOff(int packets) {
    CCountingView view;
    CAcquisitionScript script(view);
    StartScripts(script, "MessageBox('hold on');");
    const BacklogDuringABox backlog(script, packets);
    script.RunOnTimer();
    const auto start = Clock::now();
    while (script.HeldPackets().Bytes() != 0) {
        g_main_context_iteration(nullptr, TRUE);
    }
    const double seconds = Seconds(Clock::now() - start);
    CheckNoErrors(view);
    return packets / seconds;
}

double CallsOfTheSameFunction(int calls) {
    const JSGlobalContextRef context = JSGlobalContextCreate(nullptr);
    const std::string declaration = std::string("var count = 0; function ____OnData(){") + kHandler + "\n}";
    const JSStringRef text = JSStringCreateWithUTF8CString(declaration.c_str());
    JSEvaluateScript(context, text, nullptr, nullptr, 1, nullptr);
    JSStringRelease(text);
    const JSStringRef name = JSStringCreateWithUTF8CString("____OnData");
    const JSObjectRef function = JSValueToObject(
        context, JSObjectGetProperty(context, JSContextGetGlobalObject(context), name, nullptr), nullptr);
    JSStringRelease(name);
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i) {
        JSObjectCallAsFunction(context, function, nullptr, 0, nullptr, nullptr);
    }
    const double seconds = Seconds(Clock::now() - start);
    JSGlobalContextRelease(context);
    return calls / seconds;
}

std::string TextOfLength(int characters) {
    const std::string pattern = "The Quick Brown Fox 1234. ";
    std::string text;
    while (static_cast<int>(text.size()) < characters) {
        text += pattern[text.size() % pattern.size()];
    }
    return text;
}

size_t PressesOf(const std::string& text) {
    return text.size();
}

// Seconds until every character of text arrived in the receiver, in order; negative if not.
double TypeWith(const std::string& text, void (*type)(const std::string&)) {
    x11_test::KeyReceiver receiver;
    const auto start = Clock::now();
    type(text);
    const auto presses = receiver.WaitForPresses(PressesOf(text));
    const double seconds = Seconds(Clock::now() - start);
    return x11_test::KeyReceiver::TextOf(presses) == text ? seconds : -1;
}

void TypeWithKeyboard(const std::string& text) {
    CKeyboard keyboard;
    keyboard.SendKeyStrokes(0, 0, 0, text, true, "2", 0);
}

// The same key events, sent by the player alone: modifiers around each character as it needs them.
void TypeWithPlayer(const std::string& text) {
    using namespace platform::x11;
    KeyPlayer player;
    for (const char c : text) {
        const int scan = player.VkKeyScan(static_cast<unsigned char>(c));
        const bool shift = (scan & kKeyScanShift) != 0;
        if (shift) {
            player.SendKey(VK_SHIFT, false);
        }
        player.SendKey(static_cast<uint16_t>(scan & 0xFF), false);
        player.SendKey(static_cast<uint16_t>(scan & 0xFF), true);
        if (shift) {
            player.SendKey(VK_SHIFT, true);
        }
    }
    player.Flush();
}

} // namespace

int main(int argc, char** argv) {
    // The engine set up as the program sets it up.
    PrepareScriptTermination();
    const int packets = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int characters = argc > 2 ? std::atoi(argv[2]) : 2000;
    // The box of the backlog needs the toolkit.
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::printf("the display could not be opened\n");
        return 1;
    }

    const double throughEngine = PacketsThroughTheEngine(packets);
    const double direct = CallsOfTheSameFunction(packets);
    std::printf(
        "OnData packets/s: RunOnData %.0f, JSObjectCallAsFunction %.0f, ratio %.3f (goal >= 50000/s)\n",
        throughEngine, direct, throughEngine / direct);
    const double backlog = BacklogWorkedOff(packets);
    std::printf("OnData packets/s of a backlog: in slices from the main loop %.0f, one after another %.0f, "
                "ratio %.3f (goal >= 0.9)\n",
                backlog, throughEngine, backlog / throughEngine);

    const std::string text = TextOfLength(characters);
    // The X server's speed swings with the machine's load: each side keeps its best of several
    // rounds, taken in turn after one round each to warm up.
    double keyboard = 0;
    double player = 0;
    for (int round = 0; round <= kRounds; ++round) {
        const double keyboardRound = TypeWith(text, TypeWithKeyboard);
        const double playerRound = TypeWith(text, TypeWithPlayer);
        if (keyboardRound < 0 || playerRound < 0) {
            keyboard = keyboardRound;
            player = playerRound;
            break;
        }
        if (round > 0) {
            keyboard = keyboard == 0 ? keyboardRound : std::min(keyboard, keyboardRound);
            player = player == 0 ? playerRound : std::min(player, playerRound);
        }
    }
    if (keyboard < 0 || player < 0) {
        std::printf("typing incomplete or out of order (keyboard %s, player %s)\n",
                    keyboard < 0 ? "failed" : "ok", player < 0 ? "failed" : "ok");
        return 1;
    }
    std::printf(
        "keystrokes/s (%d characters): CKeyboard %.0f, KeyPlayer alone %.0f, ratio %.3f (goal >= 0.9)\n",
        characters, characters / keyboard, characters / player, player / keyboard);
    return 0;
}
