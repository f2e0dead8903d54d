#pragma once

#include <string>

class CKeyboard;

// How the program's scripts type: never into the program itself. While a window of this process is
// in front nothing happens; otherwise the script's modifier code becomes the base modifiers and
// the text is typed with translation, by the way the method text names. Returns the bytes that the
// keyboard layout has no keys for (CKeyboard::SendKeyStrokes).
std::string SendKeyStrokesToOtherPrograms(CKeyboard& keyboard, const char* text, int modifierCode,
                                          std::string method, int delayMs);
