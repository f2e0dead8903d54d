#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct _GMainContext;

namespace platform {

// How an open ended, called once: ERROR_SUCCESS when the desktop's handler took the target,
// ERROR_FILE_NOT_FOUND when the target does not exist, ERROR_NO_ASSOCIATION when no program
// handles it, ERROR_GEN_FAILURE for any other failure of the opener.
using ShellOpenDone = std::function<void(uint32_t error)>;

// Opens a document, folder, address or program with the desktop's handler: starts "xdg-open"
// (found through PATH) with `target` as its one argument, never through a shell, so no text of
// the target is ever read as a command; a target that begins with "-" goes as the path "./-…",
// never as an option. Returns at once; the opener is reaped from the GLib main
// context `context` (null: the default one, which the GUI thread's loop runs) when it ends,
// without blocking that thread, and `done` is called there with the outcome. false with the last
// error set when the opener cannot be started (no "xdg-open" in PATH: ERROR_FILE_NOT_FOUND);
// `done` is then never called.
bool ShellOpen(const std::string& target, ShellOpenDone done = {}, _GMainContext* context = nullptr);

} // namespace platform
