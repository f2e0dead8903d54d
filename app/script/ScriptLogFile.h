#pragma once

#include "scripthost/ScriptMessageLevel.h"

#include <string>

// "(hh:mm:ss.mmm)" of the local time now.
std::string FormatLogTimeStamp();

// Writes one line to the program's script log, "ZJavaScript.log" in the user's temporary folder:
// the time stamp, the level and text. The file is opened for appending at the first line and
// stays open, flushed after every line; when it cannot be opened nothing is written. It is private
// to its user, and a name someone else placed at its path is refused (see OpenPrivateLog).
void WriteScriptLogLine(ScriptMessageLevel level, const char* text);
