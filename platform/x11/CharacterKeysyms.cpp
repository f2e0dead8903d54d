#include "platform/x11/CharacterKeysyms.h"

#include <X11/X.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

namespace platform::x11 {

namespace {

constexpr unsigned long kUnicodeKeysymBase = 0x01000000UL;
constexpr char32_t kLastCodePoint = 0x10FFFF;

} // namespace

std::array<unsigned long, 2> KeysymsOfCharacter(char32_t character) {
    // Control characters (DEL and the C1 range too) are keys of their own, no keysyms of text.
    if (character < 0x20 || (character >= 0x7F && character < 0xA0) || character > kLastCodePoint) {
        return {NoSymbol, NoSymbol};
    }
    // libxkbcommon's table of the keysyms that have a character, searched from the character.
    const unsigned long legacy = xkb_utf32_to_keysym(character);
    return {legacy != NoSymbol ? legacy : kUnicodeKeysymBase | character, kUnicodeKeysymBase | character};
}

char32_t CharacterOfKeysym(unsigned long keysym) {
    return xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(keysym));
}

bool IsDeadKeysym(unsigned long keysym) {
    return keysym >= XK_dead_grave && keysym <= XK_dead_longsolidusoverlay;
}

} // namespace platform::x11
