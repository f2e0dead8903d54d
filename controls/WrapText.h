#pragma once

#include <wx/string.h>

class wxWindow;

// `text` broken at spaces into lines no wider than `width` in the window's font, joined with
// '\n' (a word wider than that stays whole on its line). Each break takes the place of exactly
// one space, so a character keeps its index: a mnemonic found in the text before still marks
// the same character.
wxString WrapText(wxWindow& window, const wxString& text, int width);
