#pragma once

namespace platform::x11 {

// What a dead key followed by another key gives, by the compose table of the user's locale
// (LC_ALL, LC_CTYPE or LANG; the en_US.UTF-8 table, which GTK builds in too, for the C locale or
// when the locale has none): the character, or 0 when the two compose nothing or no table could
// be read. Safe to call from any thread.
char32_t ComposeDeadKey(unsigned long deadKeysym, unsigned long keysym);

} // namespace platform::x11
