#include "platform/x11/KeyboardMap.h"

#include "platform/x11/VirtualKeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <bit>
#include <cstring>
#include <string_view>

namespace platform::x11 {

namespace {

constexpr int kMaxLevel = 4;

// The keysym of a character: Latin-1 has its code point as keysym, everything else the Unicode
// form of keysyms.
unsigned long KeysymOfCharacter(char32_t character) {
    if ((character >= 0x20 && character <= 0x7E) || (character >= 0xA0 && character <= 0xFF)) {
        return character;
    }
    if (character >= 0x100 && character <= 0x10FFFF) {
        return 0x01000000UL | character;
    }
    return NoSymbol;
}

// Control characters as Windows' VkKeyScan gives them, or 0 for a character that is none.
int ControlCharacterScan(char32_t character) {
    switch (character) {
    case 0x0D:
        return VK_RETURN;
    case 0x0A:
        return kKeyScanCtrl | VK_RETURN;
    case 0x09:
        return VK_TAB;
    case 0x08:
        return VK_BACK;
    case 0x1B:
        return kKeyScanCtrl | VK_OEM_4;
    default:
        break;
    }
    if (character >= 0x01 && character <= 0x1A) {
        return kKeyScanCtrl | static_cast<int>('A' + character - 1);
    }
    return 0;
}

} // namespace

void KeyboardMap::Deleter::operator()(_XkbDesc* xkb) const {
    XkbFreeKeyboard(xkb, 0, True);
}

KeyboardMap::KeyboardMap(Display* display)
    : xkb_(XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask | XkbModifierMapMask, XkbUseCoreKbd)) {
    if (!xkb_) {
        return;
    }
    if (XkbGetNames(display, XkbKeyNamesMask, xkb_.get()) != Success) {
        xkb_.reset();
        return;
    }
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) == Success) {
        group_ = state.group;
    }
    const unsigned level3Key = KeycodeOfSym(XK_ISO_Level3_Shift);
    if (level3Key != 0) {
        level3Mask_ = xkb_->map->modmap[level3Key];
    }
}

KeyboardMap::~KeyboardMap() = default;

int KeyboardMap::GroupOf(unsigned keycode) const {
    const int groups = XkbKeyNumGroups(xkb_.get(), keycode);
    if (groups == 0) {
        return -1;
    }
    if (group_ < groups) {
        return group_;
    }
    return XkbOutOfRangeGroupAction(XkbKeyGroupInfo(xkb_.get(), keycode)) == XkbClampIntoRange
               ? groups - 1
               : group_ % groups;
}

unsigned long KeyboardMap::SymAt(unsigned keycode, int group, int level) const {
    if (group < 0 || level >= XkbKeyGroupWidth(xkb_.get(), keycode, group)) {
        return NoSymbol;
    }
    return XkbKeySymEntry(xkb_.get(), keycode, level, group);
}

long KeyboardMap::LevelMask(unsigned keycode, int group, int level) const {
    if (level == 0) {
        return 0;
    }
    const unsigned long usable = ShiftMask | ControlMask | Mod1Mask | level3Mask_;
    const XkbKeyTypePtr type = XkbKeyKeyType(xkb_.get(), keycode, group);
    long best = -1;
    for (int i = 0; i < type->map_count; ++i) {
        const XkbKTMapEntryRec& entry = type->map[i];
        const unsigned long mask = entry.mods.mask;
        if (!entry.active || entry.level != level || mask == 0 || (mask & ~usable) != 0) {
            continue;
        }
        if (best < 0 || std::popcount(mask) < std::popcount(static_cast<unsigned long>(best))) {
            best = static_cast<long>(mask);
        }
    }
    return best;
}

int KeyboardMap::ShiftStateOf(unsigned long mask) const {
    int state = 0;
    if ((mask & ShiftMask) != 0) {
        state |= kKeyScanShift;
    }
    if ((mask & ControlMask) != 0) {
        state |= kKeyScanCtrl;
    }
    if ((mask & Mod1Mask) != 0) {
        state |= kKeyScanAlt;
    }
    if ((mask & level3Mask_) != 0) {
        state |= kKeyScanAltGr;
    }
    return state;
}

uint16_t KeyboardMap::VirtualKeyOfKeycode(unsigned keycode, int group) const {
    const unsigned long base = SymAt(keycode, group, 0);
    if (base >= 'a' && base <= 'z') {
        return static_cast<uint16_t>(base - 'a' + 'A');
    }
    if (base >= '0' && base <= '9') {
        return static_cast<uint16_t>(base);
    }
    if (const uint16_t vk = VirtualKeyOfKeysym(base); vk != 0) {
        return vk;
    }
    const char* name = xkb_->names->keys[keycode].name;
    return VirtualKeyOfKeyName(std::string_view(name, strnlen(name, XkbKeyNameLength)));
}

int KeyboardMap::VkKeyScan(char32_t character) const {
    if (const int scan = ControlCharacterScan(character); scan != 0) {
        return scan;
    }
    const unsigned long keysym = KeysymOfCharacter(character);
    if (!xkb_ || keysym == NoSymbol) {
        return -1;
    }
    // The fewest presses first: a character on a plain key is typed with it.
    for (int level = 0; level < kMaxLevel; ++level) {
        for (unsigned keycode = xkb_->min_key_code; keycode <= xkb_->max_key_code; ++keycode) {
            const int group = GroupOf(keycode);
            if (SymAt(keycode, group, level) != keysym) {
                continue;
            }
            const long mask = LevelMask(keycode, group, level);
            const uint16_t vk = VirtualKeyOfKeycode(keycode, group);
            if (mask >= 0 && vk != 0) {
                return ShiftStateOf(static_cast<unsigned long>(mask)) | vk;
            }
        }
    }
    return -1;
}

unsigned KeyboardMap::KeycodeOfSym(unsigned long keysym) const {
    for (int level = 0; level < kMaxLevel; ++level) {
        for (unsigned keycode = xkb_->min_key_code; keycode <= xkb_->max_key_code; ++keycode) {
            if (SymAt(keycode, GroupOf(keycode), level) == keysym) {
                return keycode;
            }
        }
    }
    return 0;
}

unsigned KeyboardMap::KeycodeOfName(uint16_t vk) const {
    const std::string_view wanted = KeyNameOfVirtualKey(vk);
    if (wanted.empty()) {
        return 0;
    }
    for (unsigned keycode = xkb_->min_key_code; keycode <= xkb_->max_key_code; ++keycode) {
        const char* name = xkb_->names->keys[keycode].name;
        if (std::string_view(name, strnlen(name, XkbKeyNameLength)) == wanted) {
            return keycode;
        }
    }
    return 0;
}

unsigned KeyboardMap::KeycodeOfVirtualKey(uint16_t vk) const {
    if (!xkb_) {
        return 0;
    }
    // Letters and digits follow the layout, as Windows' virtual keys do (on a German keyboard
    // the Z key sits where the US keyboard has Y); a layout without them keeps the US places.
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
        const unsigned long base = vk >= 'A' ? vk - 'A' + 'a' : vk;
        for (unsigned keycode = xkb_->min_key_code; keycode <= xkb_->max_key_code; ++keycode) {
            if (SymAt(keycode, GroupOf(keycode), 0) == base) {
                return keycode;
            }
        }
        return KeycodeOfName(vk);
    }
    if (vk == VK_RMENU) {
        const unsigned level3 = KeycodeOfSym(XK_ISO_Level3_Shift);
        return level3 != 0 ? level3 : KeycodeOfSym(XK_Alt_R);
    }
    if (const unsigned long keysym = KeysymOfVirtualKey(vk); keysym != 0) {
        return KeycodeOfSym(keysym);
    }
    return KeycodeOfName(vk);
}

} // namespace platform::x11
