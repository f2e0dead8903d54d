#include "platform/x11/KeyboardMap.h"

#include "platform/x11/CharacterKeysyms.h"
#include "platform/x11/DeadKeyCompose.h"
#include "platform/x11/VirtualKeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <bit>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

namespace platform::x11 {

namespace {

constexpr int kMaxLevel = 4;

// Virtual-key codes that Windows leaves unassigned. They name the keys of a layout that have no
// code of their own: the plus-minus key of a PC keyboard, or the comma of a French one, whose
// place on a US keyboard holds the M that this layout has elsewhere.
constexpr uint16_t kSpareVirtualKeys[] = {0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F, 0x97,
                                          0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F};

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
    ReadKeysyms();
}

// Each keysym that types text once, with the fewest presses: a character on a plain key is typed
// with it. A key without a virtual-key code of its own, or with one that presses another key, gets
// a spare code.
void KeyboardMap::ReadKeysyms() {
    for (int level = 0; level < kMaxLevel; ++level) {
        for (unsigned keycode = xkb_->min_key_code; keycode <= xkb_->max_key_code; ++keycode) {
            const int group = GroupOf(keycode);
            const unsigned long keysym = SymAt(keycode, group, level);
            // Only what types text is looked up here: named keys go by their virtual-key codes.
            const bool typesText = CharacterOfKeysym(keysym) != 0 || IsDeadKeysym(keysym);
            if (!typesText || scanOfKeysym_.contains(keysym)) {
                continue;
            }
            const long mask = LevelMask(keycode, group, level);
            if (mask < 0) {
                continue;
            }
            uint16_t vk = VirtualKeyOfKeycode(keycode, group);
            if (vk != 0 && KeycodeOfVirtualKey(vk) != keycode) {
                vk = 0;
            }
            if (vk == 0) {
                vk = SpareVirtualKeyOf(keycode);
            }
            if (vk == 0) {
                continue;
            }
            const int scan = ShiftStateOf(static_cast<unsigned long>(mask)) | vk;
            scanOfKeysym_.emplace(keysym, scan);
            keysyms_.push_back({keysym, scan});
        }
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
    const CharacterKeys keys = KeysOf(character);
    return keys.deadKey == -1 ? keys.key : -1;
}

CharacterKeys KeyboardMap::KeysOf(char32_t character) const {
    if (const int scan = ControlCharacterScan(character); scan != 0) {
        return {-1, scan};
    }
    if (!xkb_) {
        return {};
    }
    // The legacy keysym first: layouts mostly carry it (EuroSign, not the Unicode keysym of U+20AC).
    for (const unsigned long keysym : KeysymsOfCharacter(character)) {
        if (const auto found = scanOfKeysym_.find(keysym); found != scanOfKeysym_.end()) {
            return {-1, found->second};
        }
    }
    const auto& composed = DeadKeyCharacters();
    const auto found = composed.find(character);
    return found != composed.end() ? found->second : CharacterKeys{};
}

// Made when a character is first missing from the keys themselves: a dead key of the layout
// followed by a key of the layout that types a character, or by a dead key (a dead key pressed
// twice types its accent: the German layout has "´" only so), fewest presses first.
const std::unordered_map<char32_t, CharacterKeys>& KeyboardMap::DeadKeyCharacters() const {
    if (deadKeyCharacters_) {
        return *deadKeyCharacters_;
    }
    std::unordered_map<char32_t, CharacterKeys> characters;
    for (const KeysymScan& dead : keysyms_) {
        if (!IsDeadKeysym(dead.keysym)) {
            continue;
        }
        for (const KeysymScan& base : keysyms_) {
            if (CharacterOfKeysym(base.keysym) == 0 && !IsDeadKeysym(base.keysym)) {
                continue;
            }
            const char32_t character = ComposeDeadKey(dead.keysym, base.keysym);
            if (character != 0) {
                characters.emplace(character, CharacterKeys{dead.scan, base.scan});
            }
        }
    }
    return deadKeyCharacters_.emplace(std::move(characters));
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
    if (vk >= keycodeOfVirtualKey_.size()) {
        return FindKeycodeOfVirtualKey(vk);
    }
    // 0 marks a code not looked up yet, so the stored value is the key code plus one.
    int& known = keycodeOfVirtualKey_[vk];
    if (known == 0) {
        known = static_cast<int>(FindKeycodeOfVirtualKey(vk)) + 1;
    }
    return static_cast<unsigned>(known - 1);
}

uint16_t KeyboardMap::SpareVirtualKeyOf(unsigned keycode) {
    for (const auto& [vk, spareKeycode] : spareKeys_) {
        if (spareKeycode == keycode) {
            return vk;
        }
    }
    if (spareKeys_.size() == std::size(kSpareVirtualKeys)) {
        return 0;
    }
    const uint16_t vk = kSpareVirtualKeys[spareKeys_.size()];
    spareKeys_.emplace_back(vk, keycode);
    return vk;
}

unsigned KeyboardMap::FindKeycodeOfVirtualKey(uint16_t vk) const {
    for (const auto& [spareVk, keycode] : spareKeys_) {
        if (spareVk == vk) {
            return keycode;
        }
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
