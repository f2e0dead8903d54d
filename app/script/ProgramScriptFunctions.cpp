#include "app/script/ProgramScriptFunctions.h"

#include "app/dialogs/InputBox.h"
#include "app/dialogs/InputValidation.h"
#include "app/document/HotKeySettings.h"
#include "app/keys/Keyboard.h"
#include "app/keys/ModifierCode.h"
#include "app/keys/PlayerKeyLayout.h"
#include "app/keys/ProgramKeyStrokes.h"
#include "app/script/ApplicationStart.h"
#include "app/script/DVJSGlobalObjectPrivate.h"
#include "app/script/ScriptClipboard.h"
#include "app/script/ScriptConstants.h"
#include "app/script/ScriptMessageBox.h"
#include "app/script/ScriptView.h"
#include "foundation/util/BringWindowToFront.h"
#include "platform/text/AnsiText.h"
#include "platform/x11/AnsiKeys.h"
#include "platform/x11/DisplayConnection.h"
#include "platform/x11/KeyPlayer.h"
#include "platform/x11/VirtualKeys.h"
#include "platform/x11/WindowSearch.h"
#include "scripthost/NativeCall.h"
#include "scripthost/ScriptLog.h"
#include "scripthost/ScriptTermination.h"
#include "scripthost/StringBridge.h"
#include "scripthost/Utf16Escapes.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr JSPropertyAttributes kNoAttributes = 0;
// What SendKeyStrokes waits after each key event when the script names no delay.
constexpr int kDefaultKeyDelayMs = 10;
constexpr int kDefaultClipboardRetries = 5;
constexpr int kDefaultClipboardDelayMs = 100;
constexpr auto kActivationPause = std::chrono::milliseconds(250);
constexpr int kEncodingRaw = 2;
// Registration flags of the hot key.
constexpr int32_t kHotKeyAlt = 1;
constexpr int32_t kHotKeyControl = 2;
constexpr int32_t kHotKeyShift = 4;

CDVJSGlobalObjectPrivate& SinkOf(const CNativeCall& call) {
    // These functions exist only in the program's global class, whose sink is always the program's.
    return *static_cast<CDVJSGlobalObjectPrivate*>(GetScriptSink(call.Context()));
}

// Whether the arguments have these types, in order; the reason of the first mismatch stays.
bool HasForm(CNativeCall& call, std::initializer_list<JSType> types) {
    size_t index = 0;
    for (const JSType type : types) {
        if (!call.CheckArgument(index++, type)) {
            return false;
        }
    }
    return true;
}

double NumberArgument(const CNativeCall& call, size_t index) {
    return JSValueToNumber(call.Context(), call.Argument(index), nullptr);
}

std::string TextOf(const CNativeCall& call, size_t index) {
    plx::CAStr text;
    call.TextArgument(index, text);
    return std::string(text.c_str(), static_cast<size_t>(text.GetLength()));
}

template <typename Body>
JSValueRef RunCall(JSContextRef context, JSObjectRef thisObject, size_t argumentCount,
                   const JSValueRef arguments[], JSValueRef* exception, const char* traceName,
                   CDefaultResult defaultResult, Body body) {
    CNativeCall call(context, thisObject, argumentCount, arguments, exception, traceName, defaultResult);
    return call.Run([&] { return body(call); });
}

#define SCRIPT_FUNCTION(name)                                                                                \
    JSValueRef name(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argumentCount,         \
                    const JSValueRef arguments[], JSValueRef* exception)

SCRIPT_FUNCTION(MessageBox) {
    return RunCall(context, thisObject, argumentCount, arguments, exception, "MessageBox",
                   CDefaultResult::Undefined(), [](CNativeCall& call) {
                       if (!call.HasArguments(1)) {
                           return call.Fail();
                       }
                       plx::CAStr text;
                       CopyJSValueToAStrPlain(call.Context(), call.Argument(0), text);
                       const bool hasFlags =
                           call.ArgumentCount() > 1 && JSValueIsNumber(call.Context(), call.Argument(1));
                       const int flags = hasFlags ? call.IntegerArgument(1) : 0;
                       // Once the program is ending nobody may be there to answer, and a box would
                       // hold the script, and the end, for ever: it counts as cancelled unseen.
                       if (IsScriptTerminationRequested()) {
                           return JSValueMakeNumber(call.Context(), UnansweredScriptMessageBoxResult(flags));
                       }
                       const int answer = ShowScriptMessageBox(
                           SinkOf(call).View().DialogParent(),
                           std::string_view(text.c_str(), static_cast<size_t>(text.GetLength())), flags);
                       return JSValueMakeNumber(call.Context(), answer);
                   });
}

SCRIPT_FUNCTION(ActivateWindow) {
    return RunCall(context, thisObject, argumentCount, arguments, exception, "ActivateWindow",
                   CDefaultResult::Boolean(false), [](CNativeCall& call) {
                       if (!call.HasArguments(1) || !call.CheckType(0, kJSTypeString)) {
                           return call.Fail();
                       }
                       const std::string title = TextOf(call, 0);
                       platform::x11::WindowId window = 0;
                       {
                           const platform::x11::DisplayConnection connection;
                           if (connection.IsOpen()) {
                               window = platform::x11::FindWindowByTitle(connection.Get(), title);
                           }
                       }
                       if (window == 0) {
                           return JSValueMakeBoolean(call.Context(), false);
                       }
                       plx::BringWindowToFront(window);
                       std::this_thread::sleep_for(kActivationPause);
                       return JSValueMakeBoolean(call.Context(), true);
                   });
}

SCRIPT_FUNCTION(StartApplicationFunction) {
    return RunCall(context, thisObject, argumentCount, arguments, exception, "StartApplication",
                   CDefaultResult::Boolean(false), [](CNativeCall& call) {
                       if (!call.HasArguments(1) || !call.CheckType(0, kJSTypeString)) {
                           return call.Fail();
                       }
                       const bool hasParameters =
                           call.ArgumentCount() > 1 && JSValueIsString(call.Context(), call.Argument(1));
                       const std::string file = platform::AnsiToUtf8(TextOf(call, 0));
                       const std::string parameters =
                           hasParameters ? platform::AnsiToUtf8(TextOf(call, 1)) : std::string();
                       return JSValueMakeBoolean(call.Context(), StartApplication(file, parameters));
                   });
}

SCRIPT_FUNCTION(SendKeyStrokes) {
    return RunCall(context, thisObject, argumentCount, arguments, exception, "SendKeyStrokes",
                   CDefaultResult::Undefined(), [](CNativeCall& call) {
                       int modifiers = 0;
                       int delay = kDefaultKeyDelayMs;
                       size_t textIndex = 0;
                       const size_t count = call.ArgumentCount();
                       if (count >= 3 && HasForm(call, {kJSTypeNumber, kJSTypeString, kJSTypeNumber})) {
                           modifiers = call.IntegerArgument(0);
                           textIndex = 1;
                           delay = call.IntegerArgument(2);
                       } else if (count == 2 && HasForm(call, {kJSTypeNumber, kJSTypeString})) {
                           modifiers = call.IntegerArgument(0);
                           textIndex = 1;
                       } else if (count == 2 && HasForm(call, {kJSTypeString, kJSTypeNumber})) {
                           delay = call.IntegerArgument(1);
                       } else if (count != 1 || !HasForm(call, {kJSTypeString})) {
                           return call.Fail();
                       }
                       const std::string text = TextOf(call, textIndex);
                       const std::string leftOut =
                           SendKeyStrokesToOtherPrograms(SinkOf(call).Keyboard(), text.c_str(), modifiers,
                                                         SendKeyStrokesMethod().c_str(), delay);
                       if (!leftOut.empty()) {
                           const std::string line =
                               "SendKeyStrokes: " + platform::x11::DescribeLeftOut(leftOut);
                           SinkOf(call).Log(ScriptMessageLevel::Warning, line.c_str());
                       }
                       return JSValueMakeUndefined(call.Context());
                   });
}

SCRIPT_FUNCTION(SetDelayCharacter) {
    return RunCall(context, thisObject, argumentCount, arguments, exception, "SetDelayCharacter",
                   CDefaultResult::Undefined(), [](CNativeCall& call) {
                       if (!call.HasArguments(1) || !call.CheckType(0, kJSTypeString)) {
                           return call.Fail();
                       }
                       const std::string text = TextOf(call, 0);
                       if (text.size() != 1) {
                           call.SetReason("Only single character allowed.");
                           return call.Fail();
                       }
                       const char previous = SinkOf(call).Keyboard().SetDelayCharacter(text[0]);
                       const char previousText[2] = {previous, '\0'};
                       return MakeScriptString(call.Context(), previousText);
                   });
}

SCRIPT_FUNCTION(SetDelayTime) {
    return RunCall(context, thisObject, argumentCount, arguments, exception, "SetDelayTime",
                   CDefaultResult::Undefined(), [](CNativeCall& call) {
                       if (!call.HasArguments(1) || !call.CheckType(0, kJSTypeNumber)) {
                           return call.Fail();
                       }
                       const int previous = SinkOf(call).Keyboard().SetDelayTime(call.IntegerArgument(0));
                       return JSValueMakeNumber(call.Context(), previous);
                   });
}

SCRIPT_FUNCTION(EnableDelayCharacter) {
    return RunCall(context, thisObject, argumentCount, arguments, exception, "EnableDelayChar",
                   CDefaultResult::Undefined(), [](CNativeCall& call) {
                       if (!call.HasArguments(1) || !call.CheckType(0, kJSTypeBoolean)) {
                           return call.Fail();
                       }
                       SinkOf(call).Keyboard().EnableDelayCharacter(
                           JSValueToBoolean(call.Context(), call.Argument(0)));
                       return JSValueMakeUndefined(call.Context());
                   });
}

// The narrow text of a raw write: each UTF-16 unit's low byte, NULs and backslashes escaped as the
// connector expects them.
std::string RawBytesOf(JSContextRef context, JSValueRef value) {
    const JSStringRef string = JSValueToStringCopy(context, value, nullptr);
    plx::CWStr units;
    if (string != nullptr) {
        CopyJSStringToWide(string, units);
        JSStringRelease(string);
    }
    plx::CWStr escaped;
    EscapeNulAndBackslash(escaped, units.c_str(), static_cast<size_t>(units.GetLength()));
    std::string bytes;
    bytes.reserve(static_cast<size_t>(escaped.GetLength()));
    for (int i = 0; i < escaped.GetLength(); ++i) {
        bytes += static_cast<char>(escaped.c_str()[i] & 0xFF);
    }
    return bytes;
}

SCRIPT_FUNCTION(WriteToDevice) {
    return RunCall(context, thisObject, argumentCount, arguments, exception, "WriteToDevice",
                   CDefaultResult::Number(-1), [](CNativeCall& call) {
                       if (!call.HasArguments(2) || !call.CheckType(0, kJSTypeString) ||
                           !call.CheckType(1, kJSTypeNumber)) {
                           return call.Fail();
                       }
                       const bool raw = call.ArgumentCount() > 2 &&
                                        JSValueIsNumber(call.Context(), call.Argument(2)) &&
                                        NumberArgument(call, 2) == kEncodingRaw;
                       std::string bytes;
                       if (raw) {
                           bytes = RawBytesOf(call.Context(), call.Argument(0));
                       } else {
                           plx::CAStr text;
                           CopyJSValueToAStr(call.Context(), call.Argument(0), text);
                           bytes.assign(text.c_str(), static_cast<size_t>(text.GetLength()));
                       }
                       const int32_t written = SinkOf(call).View().WriteToDevice(
                           static_cast<int32_t>(bytes.size()), call.IntegerArgument(1), bytes.c_str());
                       return JSValueMakeNumber(call.Context(), written);
                   });
}

SCRIPT_FUNCTION(SetTimer) {
    return RunCall(context, thisObject, argumentCount, arguments, exception, "SetTimer",
                   CDefaultResult::Undefined(), [](CNativeCall& call) {
                       if (!call.HasArguments(1) || !call.CheckType(0, kJSTypeNumber)) {
                           return call.Fail();
                       }
                       // A timer needs an interval: 0 and below run it as often as it can.
                       SinkOf(call).View().SetScriptTimer(std::max(call.IntegerArgument(0), 1));
                       return JSValueMakeUndefined(call.Context());
                   });
}

SCRIPT_FUNCTION(KillTimer) {
    return RunCall(context, thisObject, argumentCount, arguments, exception, "KillTimer",
                   CDefaultResult::Boolean(false), [](CNativeCall& call) {
                       return JSValueMakeBoolean(call.Context(), SinkOf(call).View().KillScriptTimer());
                   });
}

// The hot key of a key text (parsed as SendKeyStrokes reads it): the first key that is no
// modifier, with the modifiers pressed before it added to flags. False when the text has none.
bool HotKeyOf(CKeyboard& keyboard, std::string keyText, int32_t& virtualKey, int32_t& flags) {
    for (char& c : keyText) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const platform::x11::KeyPlayer player;
    const CPlayerKeyLayout layout(player);
    std::vector<KeyStrokeRecord> records(CKeyboard::kRecordsPerByte * keyText.size());
    records.resize(keyboard.ParseKeySequence(keyText, records, true, 0, 0, 0, layout));
    for (const KeyStrokeRecord& record : records) {
        switch (record.code) {
        case platform::x11::VK_SHIFT:
            flags |= kHotKeyShift;
            break;
        case platform::x11::VK_CONTROL:
            flags |= kHotKeyControl;
            break;
        case platform::x11::VK_MENU:
            flags |= kHotKeyAlt;
            break;
        case platform::x11::VK_RMENU:
            break;
        default:
            virtualKey = record.code;
            return true;
        }
    }
    return false;
}

SCRIPT_FUNCTION(EnableHotkey) {
    return RunCall(context, thisObject, argumentCount, arguments, exception, "EnableHotkey",
                   CDefaultResult::Boolean(false), [](CNativeCall& call) {
                       IScriptView& view = SinkOf(call).View();
                       CHotKeySettings& settings = view.HotKeySettings();
                       settings.SetDefaults();
                       view.UnregisterHotKey();
                       const size_t count = call.ArgumentCount();
                       int32_t flags = 0;
                       std::string keyText;
                       if (count >= 2 && HasForm(call, {kJSTypeNumber, kJSTypeString})) {
                           int shift = 0;
                           int ctrl = 0;
                           int alt = 0;
                           DecodeModifiers(call.IntegerArgument(0), &shift, &ctrl, &alt);
                           flags = (shift != 0 ? kHotKeyShift : 0) | (ctrl != 0 ? kHotKeyControl : 0) |
                                   (alt != 0 ? kHotKeyAlt : 0);
                           keyText = TextOf(call, 1);
                       } else if (count >= 1 && HasForm(call, {kJSTypeString})) {
                           keyText = TextOf(call, 0);
                       } else if (count >= 1) {
                           return call.Fail();
                       } else {
                           return JSValueMakeBoolean(call.Context(), true);
                       }
                       int32_t virtualKey = 0;
                       if (!HotKeyOf(SinkOf(call).Keyboard(), keyText, virtualKey, flags)) {
                           return JSValueMakeBoolean(call.Context(), false);
                       }
                       settings.VKey = virtualKey;
                       settings.KeyModifierFlags = flags;
                       settings.Enabled = 1;
                       return JSValueMakeBoolean(call.Context(), view.RegisterHotKey());
                   });
}

SCRIPT_FUNCTION(CopyToClipboard) {
    return RunCall(context, thisObject, argumentCount, arguments, exception, "CopyToClipboard",
                   CDefaultResult::Boolean(false), [](CNativeCall& call) {
                       int retries = kDefaultClipboardRetries;
                       int delay = kDefaultClipboardDelayMs;
                       const size_t count = call.ArgumentCount();
                       if (count >= 3 && HasForm(call, {kJSTypeString, kJSTypeNumber, kJSTypeNumber})) {
                           retries = call.IntegerArgument(1);
                           delay = call.IntegerArgument(2);
                       } else if (count != 1 || !HasForm(call, {kJSTypeString})) {
                           return call.Fail();
                       }
                       return JSValueMakeBoolean(call.Context(),
                                                 CopyTextToClipboard(TextOf(call, 0), retries, delay));
                   });
}

SCRIPT_FUNCTION(GetFromClipboard) {
    return RunCall(context, thisObject, argumentCount, arguments, exception, "GetFromClipboard",
                   CDefaultResult::Null(), [](CNativeCall& call) {
                       int retries = 0;
                       int delay = 0;
                       const size_t count = call.ArgumentCount();
                       if (count == 2 && HasForm(call, {kJSTypeNumber, kJSTypeNumber})) {
                           retries = call.IntegerArgument(0);
                           delay = call.IntegerArgument(1);
                       } else if (count != 0) {
                           return call.Fail();
                       }
                       return MakeScriptString(call.Context(), GetTextFromClipboard(retries, delay).c_str());
                   });
}

SCRIPT_FUNCTION(InputBox) {
    return RunCall(context, thisObject, argumentCount, arguments, exception, "InputBox",
                   CDefaultResult::Null(), [](CNativeCall& call) {
                       const size_t count = call.ArgumentCount();
                       CInputBox box(SinkOf(call).View().DialogParent());
                       if (count >= 5 && HasForm(call, {kJSTypeString, kJSTypeString, kJSTypeNumber,
                                                        kJSTypeNumber, kJSTypeNumber})) {
                           box.type = call.IntegerArgument(2);
                           box.minimum = NumberArgument(call, 3);
                           box.maximum = NumberArgument(call, 4);
                           box.multiLine = box.type == kInputStringMulti;
                           if (box.maximum < box.minimum) {
                               call.SetReason("Argument 5 cannot be less than argument 4.");
                               return call.Fail();
                           }
                           const bool isString = box.type == kInputString || box.type == kInputStringMulti;
                           if (isString && (box.minimum < 0 || box.maximum < 0)) {
                               call.SetReason("Arguments 4 and 5 cannot be less than zero.");
                               return call.Fail();
                           }
                       } else if (count != 2 || !HasForm(call, {kJSTypeString, kJSTypeString})) {
                           return call.Fail();
                       }
                       box.title = TextOf(call, 0).c_str();
                       box.prompt = TextOf(call, 1).c_str();
                       // As for MessageBox: cancelled unseen once the program is ending.
                       if (IsScriptTerminationRequested() || box.ShowModal() != wxID_OK) {
                           return JSValueMakeNull(call.Context());
                       }
                       return MakeScriptString(call.Context(), box.result.c_str());
                   });
}

#undef SCRIPT_FUNCTION

constexpr std::array<JSStaticFunction, 14> kProgramScriptFunctions{{
    {"MessageBox", MessageBox, kNoAttributes},
    {"ActivateWindow", ActivateWindow, kNoAttributes},
    {"StartApplication", StartApplicationFunction, kNoAttributes},
    {"SendKeyStrokes", SendKeyStrokes, kNoAttributes},
    {"SetDelayCharacter", SetDelayCharacter, kNoAttributes},
    {"SetDelayTime", SetDelayTime, kNoAttributes},
    {"EnableDelayCharacter", EnableDelayCharacter, kNoAttributes},
    {"WriteToDevice", WriteToDevice, kNoAttributes},
    {"SetTimer", SetTimer, kNoAttributes},
    {"KillTimer", KillTimer, kNoAttributes},
    {"EnableHotkey", EnableHotkey, kNoAttributes},
    {"CopyToClipboard", CopyToClipboard, kNoAttributes},
    {"GetFromClipboard", GetFromClipboard, kNoAttributes},
    {"InputBox", InputBox, kNoAttributes},
}};

} // namespace

std::span<const JSStaticFunction> ProgramScriptFunctions() {
    return kProgramScriptFunctions;
}
