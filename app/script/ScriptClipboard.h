#pragma once

#include <string>

// The clipboard's text for scripts (ANSI code page). Each try opens the clipboard, and is followed
// by a pause of delayMs when that is above 0; at most retries + 1 tries (one for a negative count).

// Stops at the first try that put the text on the clipboard; returns whether one did.
bool CopyTextToClipboard(const std::string& text, int retries, int delayMs);
// Stops at the first try that read a text that is not empty; "" when there is none.
std::string GetTextFromClipboard(int retries, int delayMs);
