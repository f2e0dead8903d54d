#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace x11_test {

// The printable characters of Windows-1252 as its bytes: 0x20-0x7E and 0x80-0xFF without the
// five bytes that it leaves undefined.
std::string PrintableWindows1252();

// What typing the Windows-1252 bytes `text` on the X server's current layout should give, in
// UTF-8: the characters that a key of the layout types at any of its levels (plain, Shift,
// AltGr, AltGr+Shift), or that a dead key of the layout composes with such a key or with a dead
// key (by the en_US.UTF-8 compose table that GTK builds in), in the order of the text. Worked
// out by another route than the code's: the server's core keyboard mapping, and the keysym
// definitions of the X headers and the compose table read as text.
std::string TypableText(std::string_view text);

// Types the printable Windows-1252 characters on the us, de, fr and gb layouts, each into a GTK
// receiver of its own (GtkReceiverProcess): `type` types the text it is given into the focused
// window and returns the bytes it left out. Checks that what the layout has arrived, in order,
// and that exactly the rest was left out; and the expectation against a few characters per
// layout checked by hand.
void ExpectEachLayoutTypesItsCharacters(const std::function<std::string(const std::string& text)>& type);

} // namespace x11_test
