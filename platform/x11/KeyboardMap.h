#pragma once

#include <cstdint>
#include <memory>

struct _XDisplay;
struct _XkbDesc;

namespace platform::x11 {

// The keyboard as the X server has it when the object is made: the keys of the current XKB
// group (layout) with their levels, and what presses reach each level. Answers the two questions
// of typing: which virtual key and modifiers give a character, and which key a virtual key is.
class KeyboardMap {
public:
    explicit KeyboardMap(_XDisplay* display);
    ~KeyboardMap();
    KeyboardMap(const KeyboardMap&) = delete;
    KeyboardMap& operator=(const KeyboardMap&) = delete;

    bool IsLoaded() const { return xkb_ != nullptr; }

    // Like Windows' VkKeyScan: the virtual-key code in the low byte, the presses it needs in the
    // high byte (kKeyScanShift, kKeyScanCtrl, kKeyScanAlt, kKeyScanAltGr); -1 when no key of the
    // current layout types the character. Control characters answer as on Windows: CR is Enter,
    // LF Ctrl+Enter, TAB Tab, BS Backspace, ESC Ctrl+[ and 0x01-0x1A Ctrl with a letter.
    int VkKeyScan(char32_t character) const;

    // The X key code that a virtual-key code presses in the current layout, 0 when it has none.
    unsigned KeycodeOfVirtualKey(uint16_t vk) const;

private:
    struct Deleter {
        void operator()(_XkbDesc* xkb) const;
    };

    int GroupOf(unsigned keycode) const;
    unsigned long SymAt(unsigned keycode, int group, int level) const;
    // The modifier mask that selects the level, or -1 when no usable presses reach it.
    long LevelMask(unsigned keycode, int group, int level) const;
    uint16_t VirtualKeyOfKeycode(unsigned keycode, int group) const;
    unsigned KeycodeOfSym(unsigned long keysym) const;
    unsigned KeycodeOfName(uint16_t vk) const;
    int ShiftStateOf(unsigned long mask) const;

    std::unique_ptr<_XkbDesc, Deleter> xkb_;
    int group_ = 0;
    unsigned long level3Mask_ = 0;
};

} // namespace platform::x11
