#pragma once

#include <cstdint>

class wxWindow;

// The update check as the program's Check for Update command runs it: the dialog, modal, for the
// product's name, its installed version, its product and its language index, through the user's
// system proxy unless the operator enters another.
void RunUpdateCheck(wxWindow* parent, const char* product, const int32_t (&version)[4], int32_t productIndex,
                    int32_t languageIndex);
