#pragma once

#include "platform/x11/CharacterKeys.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

struct _XDisplay;
struct _XkbDesc;

namespace platform::x11 {

// The keyboard as the X server has it when the object is made: the keys of the current XKB
// group (layout) with their levels, and what presses reach each level. Answers the two questions
// of typing: which virtual keys and modifiers give a character, and which key a virtual key is.
// An object answers on one thread at a time.
class KeyboardMap {
public:
    explicit KeyboardMap(_XDisplay* display);
    ~KeyboardMap();
    KeyboardMap(const KeyboardMap&) = delete;
    KeyboardMap& operator=(const KeyboardMap&) = delete;

    bool IsLoaded() const { return xkb_ != nullptr; }

    // Like Windows' VkKeyScan: the virtual-key code in the low byte, the presses it needs in the
    // high byte (kKeyScanShift, kKeyScanCtrl, kKeyScanAlt, kKeyScanAltGr); -1 when no key of the
    // current layout types the character by itself. Control characters answer as on Windows: CR
    // is Enter, LF Ctrl+Enter, TAB Tab, BS Backspace, ESC Ctrl+[ and 0x01-0x1A Ctrl with a letter.
    int VkKeyScan(char32_t character) const;

    // The keys that type a character: the key of VkKeyScan when there is one, else a dead key and
    // the key (a dead key too) it composes the character with (by the locale's compose table), else
    // none.
    CharacterKeys KeysOf(char32_t character) const;

    // The X key code that a virtual-key code presses in the current layout, 0 when it has none.
    unsigned KeycodeOfVirtualKey(uint16_t vk) const;

private:
    struct Deleter {
        void operator()(_XkbDesc* xkb) const;
    };

    // A keysym of the layout with the fewest presses that reach it, as a VkKeyScan value.
    struct KeysymScan {
        unsigned long keysym;
        int scan;
    };

    int GroupOf(unsigned keycode) const;
    unsigned long SymAt(unsigned keycode, int group, int level) const;
    // The modifier mask that selects the level, or -1 when no usable presses reach it.
    long LevelMask(unsigned keycode, int group, int level) const;
    uint16_t VirtualKeyOfKeycode(unsigned keycode, int group) const;
    unsigned KeycodeOfSym(unsigned long keysym) const;
    unsigned KeycodeOfName(uint16_t vk) const;
    unsigned FindKeycodeOfVirtualKey(uint16_t vk) const;
    // The spare virtual-key code given to a key, given now if it has none yet; 0 when none is left.
    uint16_t SpareVirtualKeyOf(unsigned keycode);
    int ShiftStateOf(unsigned long mask) const;
    void ReadKeysyms();
    const std::unordered_map<char32_t, CharacterKeys>& DeadKeyCharacters() const;

    std::unique_ptr<_XkbDesc, Deleter> xkb_;
    int group_ = 0;
    unsigned long level3Mask_ = 0;
    // Every keysym of the layout that types text, fewest presses first, and the same by keysym.
    std::vector<KeysymScan> keysyms_;
    std::unordered_map<unsigned long, int> scanOfKeysym_;
    // Spare virtual-key codes with the keys they press, in the order given.
    std::vector<std::pair<uint16_t, unsigned>> spareKeys_;
    // Filled as they are asked for: key codes by virtual-key code (plus one; 0 not yet known), and the
    // characters that only dead keys type.
    mutable std::array<int, 256> keycodeOfVirtualKey_{};
    mutable std::optional<std::unordered_map<char32_t, CharacterKeys>> deadKeyCharacters_;
};

} // namespace platform::x11
