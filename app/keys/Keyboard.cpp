#include "app/keys/Keyboard.h"

#include "app/keys/PlayerKeyLayout.h"
#include "foundation/util/Escapes.h"
#include "platform/x11/DisplayConnection.h"
#include "platform/x11/KeyPlayer.h"
#include "platform/x11/VirtualKeys.h"
#include "platform/x11/WindowActivation.h"
#include "platform/x11/WindowSearch.h"

#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

namespace {

using namespace platform::x11;

// How long a window chosen by its title gets to come to the front before nothing is typed.
constexpr std::chrono::milliseconds kActivationBound{2000};

// The modifier switches of the parser. AltGr is a switch of its own: X11 reaches the third level
// of a key with its own modifier, never with Ctrl+Alt.
enum Switch { kShift, kCtrl, kAlt, kAltGr, kSwitchCount };
using Switches = std::array<bool, kSwitchCount>;

constexpr std::array<uint16_t, kSwitchCount> kSwitchKeys{VK_SHIFT, VK_CONTROL, VK_MENU, VK_RMENU};
constexpr std::array<int, kSwitchCount> kPressOrder{kShift, kCtrl, kAlt, kAltGr};
constexpr std::array<int, kSwitchCount> kReleaseOrder{kCtrl, kAlt, kShift, kAltGr};

constexpr uint16_t kNumPad0 = 96;
constexpr uint16_t kNumPad9 = 105;

struct KeyName {
    const char* name;
    uint16_t code;
};

constexpr KeyName kKeyNames[] = {
    {"CANCEL", 3},        {"BACKSPACE", 8}, {"TAB", 9},        {"CLEAR", 12},      {"ENTER", 13},
    {"RETURN", 13},       {"SHIFT", 16},    {"CTRL", 17},      {"ALT", 18},        {"ESC", 27},
    {"SPACE", 32},        {"PAGE-UP", 33},  {"PAGE-DOWN", 34}, {"END", 35},        {"HOME", 36},
    {"LEFT", 37},         {"UP", 38},       {"RIGHT", 39},     {"DOWN", 40},       {"SELECT", 41},
    {"PRINT", 42},        {"EXECUTE", 43},  {"SNAPSHOT", 44},  {"INS", 45},        {"DEL", 46},
    {"HELP", 47},         {"MUL", 106},     {"ADD", 107},      {"SEP", 108},       {"SUB", 109},
    {"DEC", 110},         {"DIV", 111},     {"F1", 112},       {"F2", 113},        {"F3", 114},
    {"F4", 115},          {"F5", 116},      {"F6", 117},       {"F7", 118},        {"F8", 119},
    {"F9", 120},          {"F10", 121},     {"F11", 122},      {"F12", 123},       {"LMENU", 164},
    {"RMENU", 165},       {"WIN", 91},      {"RWIN", 92},      {"APPS", 93},       {"NUM-LOCK", 144},
    {"NUM0", 96},         {"NUM1", 97},     {"NUM2", 98},      {"NUM3", 99},       {"NUM4", 100},
    {"NUM5", 101},        {"NUM6", 102},    {"NUM7", 103},     {"NUM8", 104},      {"NUM9", 105},
    {"SCROLL-LOCK", 145}, {"MOUSELEFT", 1}, {"MOUSERIGHT", 2}, {"MOUSEMIDDLE", 4},
};

bool IsMouseButton(uint16_t code) {
    return code == VK_LBUTTON || code == VK_RBUTTON || code == VK_MBUTTON;
}

// What one position of the text gives.
struct Key {
    enum class Kind { None, Character, Virtual };
    Kind kind = Kind::None;
    uint8_t character = 0; // Character: the byte to type
    uint16_t code = 0;     // Virtual: the key
    uint32_t flags = 0;
};

// Writes the records of keys and keeps the modifiers that are down.
class RecordWriter {
public:
    RecordWriter(std::span<KeyStrokeRecord> records, const Switches& base)
        : records_(records), base_(base), current_(base) {}

    Switches& Current() { return current_; }
    size_t Count() const { return count_; }

    // False when the key, with its modifier presses and releases, does not fit.
    bool Write(uint16_t code, uint32_t flags, uint32_t character) {
        size_t presses = 0;
        size_t downAfter = 0;
        for (int i = 0; i < kSwitchCount; ++i) {
            presses += current_[i] && !down_[i] ? 1 : 0;
            downAfter += current_[i] || down_[i] ? 1 : 0;
        }
        // Releases are reserved now, whether they come after this key or at the end.
        if (count_ + presses + 2 + downAfter > records_.size()) {
            return false;
        }
        // Modifiers a key adds while others are already down are pressed too, so that a
        // combination after a letter typed with a base modifier keeps its own modifiers.
        for (const int i : kPressOrder) {
            if (current_[i] && !down_[i]) {
                Put(kSwitchKeys[i], 0, 0);
                down_[i] = true;
            }
        }
        Put(code, flags, character);
        Put(code, flags | kKeyUp, character);
        if (current_ != base_) {
            ReleaseAll();
        }
        return true;
    }

    // A key that gives nothing leaves no modifier of its group behind for the next key.
    void Drop() { current_ = base_; }

    // What has been written, to go back to when the second key of a character does not fit.
    struct Mark {
        Switches current;
        Switches down;
        size_t count;
    };
    Mark Save() const { return {current_, down_, count_}; }
    void Restore(const Mark& mark) {
        current_ = mark.current;
        down_ = mark.down;
        count_ = mark.count;
    }

    void ReleaseAll() {
        for (const int i : kReleaseOrder) {
            if (down_[i]) {
                Put(kSwitchKeys[i], kKeyUp, 0);
                down_[i] = false;
            }
        }
        current_ = base_;
    }

private:
    void Put(uint16_t code, uint32_t flags, uint32_t character) {
        records_[count_++] = {code, flags, character};
    }

    std::span<KeyStrokeRecord> records_;
    Switches base_;
    Switches current_;
    Switches down_{};
    size_t count_ = 0;
};

std::string UpperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

// The tokens of a group text: split at runs of "+", with "+" itself as the last token when the
// text ends in "++" or is nothing but "+".
std::vector<std::string> GroupTokens(std::string_view group) {
    std::vector<std::string> tokens;
    size_t start = 0;
    while (start < group.size()) {
        const size_t plus = group.find('+', start);
        const size_t end = plus == std::string_view::npos ? group.size() : plus;
        if (end > start) {
            tokens.push_back(UpperCase(group.substr(start, end - start)));
        }
        start = end + 1;
    }
    const bool onlyPlus = group.find_first_not_of('+') == std::string_view::npos;
    if (onlyPlus || group.ends_with("++")) {
        tokens.emplace_back("+");
    }
    return tokens;
}

// Sets the switches that a VkKeyScan value asks for; those already set stay set.
void AddPresses(Switches& switches, int scan) {
    switches[kShift] = switches[kShift] || (scan & kKeyScanShift) != 0;
    switches[kCtrl] = switches[kCtrl] || (scan & kKeyScanCtrl) != 0;
    switches[kAlt] = switches[kAlt] || (scan & kKeyScanAlt) != 0;
    switches[kAltGr] = switches[kAltGr] || (scan & kKeyScanAltGr) != 0;
}

void Pause(platform::x11::KeyPlayer& player, int ms) {
    if (ms > 0) {
        player.Flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

void ToggleCapsLock(platform::x11::KeyPlayer& player) {
    player.SendKey(VK_CAPITAL, false);
    player.SendKey(VK_CAPITAL, true);
    player.Flush();
}

// Whether keys sent now reach the window the method names: the focused window for "*", else the
// first window whose title contains the method text, brought to the front.
bool ReachTargetWindow(const std::string& method) {
    const DisplayConnection connection;
    if (!connection.IsOpen()) {
        return false;
    }
    _XDisplay* display = connection.Get();
    if (method == "*") {
        return GetFocusWindow(display) != 0;
    }
    const WindowId window = FindWindowByTitle(display, method);
    if (window == 0) {
        return false;
    }
    if (!IsForegroundWindow(display, window)) {
        ActivateWindow(display, window);
    }
    return WaitForForegroundWindow(display, window, kActivationBound);
}

} // namespace

CKeyboard::CKeyboard() {
    InitKeyNames();
}

void CKeyboard::InitKeyNames() {
    for (const KeyName& entry : kKeyNames) {
        keyNames_.emplace(entry.name, entry.code);
    }
}

int CKeyboard::LookUpKeyName(const std::string& name) const {
    const auto found = keyNames_.find(name);
    return found == keyNames_.end() ? -1 : found->second;
}

int CKeyboard::SetDelayTime(int ms) {
    const int previous = delayTime_;
    delayTime_ = ms;
    return previous;
}

char CKeyboard::SetDelayCharacter(char c) {
    const char previous = delayCharacter_;
    delayCharacter_ = c;
    return previous;
}

size_t CKeyboard::ParseKeySequence(std::string_view text, std::span<KeyStrokeRecord> records, bool translate,
                                   int shift, int alt, int ctrl, const IKeyLayout& layout) const {
    Switches base{};
    base[kShift] = shift != 0;
    base[kCtrl] = ctrl != 0;
    base[kAlt] = alt != 0;
    RecordWriter writer(records, base);
    Switches& current = writer.Current();
    const size_t length = text.size();

    for (size_t p = 0; p < length; ++p) {
        Key key{Key::Kind::Character, static_cast<uint8_t>(text[p])};
        bool dropped = false;
        if (translate) {
            const char c = text[p];
            const size_t close = c == '{' ? text.find('}', p + 1) : std::string_view::npos;
            if (close != std::string_view::npos && close > p + 1) {
                const std::vector<std::string> tokens = GroupTokens(text.substr(p + 1, close - p - 1));
                bool isGroup = true;
                uint16_t lastModifier = 0;
                Key groupKey;
                for (size_t t = 0; t < tokens.size() && groupKey.kind == Key::Kind::None && !dropped; ++t) {
                    const std::string& token = tokens[t];
                    const int code = LookUpKeyName(token);
                    if (code == VK_SHIFT || code == VK_CONTROL || code == VK_MENU) {
                        current[code == VK_SHIFT ? kShift : code == VK_CONTROL ? kCtrl : kAlt] = true;
                        lastModifier = static_cast<uint16_t>(code);
                    } else if (code >= 0) {
                        const bool numPad = code >= kNumPad0 && code <= kNumPad9;
                        groupKey = {Key::Kind::Virtual, 0, static_cast<uint16_t>(code),
                                    numPad ? kKeyExtended : 0};
                    } else if (t == 0) {
                        isGroup = false;
                        break;
                    } else {
                        // The key that carries the character, without the presses it would
                        // need; a character behind a dead key has no key of its own.
                        const CharacterKeys keys = layout.KeysOf(static_cast<uint8_t>(token[0]));
                        if (!keys.IsTypable() || keys.deadKey != -1) {
                            dropped = true;
                        } else {
                            groupKey = {Key::Kind::Virtual, 0, static_cast<uint16_t>(keys.key & 0xFF), 0};
                        }
                    }
                }
                if (isGroup) {
                    if (groupKey.kind == Key::Kind::None && !dropped) {
                        groupKey = {Key::Kind::Virtual, 0, lastModifier, 0};
                    }
                    key = groupKey;
                    p = close;
                }
            } else if (delayCharacterEnabled_ && delayCharacter_ != 0 && c == delayCharacter_) {
                key = {Key::Kind::Virtual, 0, kPauseKey, 0};
            } else if (c == '\\') {
                if (p + 1 >= length) {
                    key.kind = Key::Kind::None;
                } else if (text[p + 1] == 'n' || text[p + 1] == 'r') {
                    key.character = '\r';
                    const bool escapedCrLf = text[p + 1] == 'r' && text.substr(p + 2, 2) == "\\n";
                    p += escapedCrLf ? 3 : 1;
                } else {
                    char decoded = 0;
                    const int used = plx::ParseEscapeSequence(text.data() + p, static_cast<int>(length - p),
                                                              &decoded, true);
                    if (used <= 1) {
                        // An unknown escape: the backslash goes, the letter is read next.
                        key.kind = Key::Kind::None;
                    } else {
                        key.character = static_cast<uint8_t>(decoded);
                        p += static_cast<size_t>(used) - 1;
                    }
                }
            } else if (current[kAlt] && length == 3) {
                // An Alt number: the text is the character's decimal code.
                const int number = std::atoi(std::string(text).c_str());
                if (number >= 1) {
                    key.character = static_cast<uint8_t>(number & 0xFF);
                    p += 2;
                    current[kAlt] = false;
                }
            }
        }

        CharacterKeys keys;
        if (key.kind == Key::Kind::Character) {
            keys = key.character == '\n' ? CharacterKeys{} : layout.KeysOf(key.character);
            if (!keys.IsTypable()) {
                key.kind = Key::Kind::None;
            } else {
                key.code = static_cast<uint16_t>(keys.key & 0xFF);
            }
        }
        if (key.kind == Key::Kind::None) {
            writer.Drop();
            continue;
        }
        // A dead key goes first, with its own presses; both keys fit, or neither is written.
        const RecordWriter::Mark mark = writer.Save();
        if (keys.deadKey != -1) {
            AddPresses(current, keys.deadKey);
            if (!writer.Write(static_cast<uint16_t>(keys.deadKey & 0xFF), 0, 0)) {
                break;
            }
        }
        if (key.kind == Key::Kind::Character) {
            AddPresses(current, keys.key);
        }
        const uint32_t character = key.kind == Key::Kind::Character ? key.character : 0;
        if (!writer.Write(key.code, key.flags, character)) {
            writer.Restore(mark);
            break;
        }
    }
    writer.ReleaseAll();
    return writer.Count();
}

bool CKeyboard::ParseMethodNumber(std::string_view method, int* number) {
    size_t start = 0;
    while (start < method.size() && std::isspace(static_cast<unsigned char>(method[start])) != 0) {
        ++start;
    }
    std::string_view digits = method.substr(start);
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
    }
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
        return false;
    }
    *number = value;
    return true;
}

std::string CKeyboard::SendKeyStrokes(int shift, int alt, int ctrl, std::string text, bool translate,
                                      std::string method, int delayMs) {
    int number = 0;
    const bool typing = ParseMethodNumber(method, &number) ? number > 0 : ReachTargetWindow(method);
    if (text.empty()) {
        return {};
    }
    std::vector<KeyStrokeRecord> records;
    try {
        records.resize(kRecordsPerByte * text.size());
    } catch (const std::bad_alloc&) {
        return {};
    }
    KeyPlayer player;
    const CPlayerKeyLayout layout(player);
    records.resize(ParseKeySequence(text, records, translate, shift, alt, ctrl, layout));

    // Caps Lock would turn the case of every letter; it is off while typing and on again after.
    const bool capsLock = player.IsCapsLockOn();
    if (capsLock) {
        ToggleCapsLock(player);
    }
    for (const KeyStrokeRecord& record : records) {
        const bool up = (record.flags & kKeyUp) != 0;
        if (record.code == kPauseKey) {
            if (!up && delayCharacterEnabled_) {
                Pause(player, delayTime_);
            }
            continue;
        }
        if (IsMouseButton(record.code)) {
            player.SendMouseButton(record.code, up);
            continue;
        }
        if (typing) {
            player.SendKey(record.code, up);
        }
        Pause(player, delayMs);
    }
    if (capsLock) {
        ToggleCapsLock(player);
    }
    player.Flush();
    return layout.LeftOut();
}
