/*
 * Formats script messages and appends them to one shared log file, which is opened lazily, under a
 * mutex, by the first line that gets through.
 */
#include "app/script/ScriptLogFile.h"

#include "platform/files/PrivateLogFile.h"
#include "platform/files/TemporaryFolder.h"
#include "platform/system/LocalTime.h"

#include <cstdio>
#include <mutex>
#include <optional>

namespace {

// Every label is eleven characters long, so the message text starts in the same column at each
// level; a value outside the enum gets null, and then no line is written.
const char* LevelText(ScriptMessageLevel level) {
    switch (level) {
    case ScriptMessageLevel::Info:
        return " Info    : ";
    case ScriptMessageLevel::Warning:
        return " Warning : ";
    case ScriptMessageLevel::Error:
        return " Error   : ";
    }
    return nullptr;
}

} // namespace

std::string FormatLogTimeStamp() {
    const platform::LocalTime now = platform::GetLocalTime();
    char text[32];
    std::snprintf(text, sizeof text, "(%02d:%02d:%02d.%03u)", now.hour, now.minute, now.second,
                  static_cast<unsigned>(now.milliseconds));
    return text;
}

void WriteScriptLogLine(ScriptMessageLevel level, const char* text) {
    const char* levelText = LevelText(level);
    if (levelText == nullptr) {
        return;
    }
    // The program's one script log, shared by every engine it runs.
    static std::mutex lock;
    static platform::UniqueFile file;
    const std::scoped_lock guard(lock);
    // A failed opening leaves the file empty, so the next line tries to open it again.
    if (!file) {
        const std::optional<std::string> folder = platform::TemporaryFolder();
        if (!folder) {
            return;
        }
        file = platform::OpenPrivateLog(*folder + "ZJavaScript.log");
        if (!file) {
            return;
        }
    }
    std::fprintf(file.get(), "%s%s%s\n", FormatLogTimeStamp().c_str(), levelText,
                 text != nullptr ? text : "");
    std::fflush(file.get());
}
