#pragma once

#include <array>

namespace platform::x11 {

// The keysyms that stand for a character, in the order a layout is searched for them: the
// legacy keysym first (EuroSign for U+20AC, the code point itself for Latin-1), which is what
// layouts mostly carry, then the Unicode keysym (0x01000000 + code point). A character without
// a legacy keysym has the Unicode one twice; 0 (NoSymbol) for what is no character.
std::array<unsigned long, 2> KeysymsOfCharacter(char32_t character);

// The character a keysym types, or 0 when it types none (function keys, modifiers, dead keys).
char32_t CharacterOfKeysym(unsigned long keysym);

// Whether the keysym is a dead key: one that types nothing itself and changes the next key.
bool IsDeadKeysym(unsigned long keysym);

} // namespace platform::x11
