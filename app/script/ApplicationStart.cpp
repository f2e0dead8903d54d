#include "app/script/ApplicationStart.h"

#include "platform/system/ChildSignals.h"
#include "platform/system/ShellOpen.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The executable that file names: the file itself when it has a folder, else the first on PATH.
std::optional<std::string> ExecutableOf(const std::string& file) {
    if (file.empty()) {
        return std::nullopt;
    }
    if (file.find('/') != std::string::npos) {
        return IsExecutableFile(file) ? std::optional(file) : std::nullopt;
    }
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "";
    while (!folders.empty()) {
        const size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        const std::string candidate = std::string(folder.empty() ? "." : folder) + "/" + file;
        if (IsExecutableFile(candidate)) {
            return candidate;
        }
        folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
    }
    return std::nullopt;
}

// Whether the desktop's opener has something to open: an existing file or folder (relative to the
// working folder, as the opener takes it), or an address with a scheme other than "file", which
// only the handler of its scheme can judge. The opener itself is started without waiting for its
// end, so a name that leads nowhere must be refused here for the call to report it.
bool CanOpenOnDesktop(const std::string& target) {
    if (target.empty()) {
        return false;
    }
    struct stat status {};
    if (stat(target.c_str(), &status) == 0) {
        return true;
    }
    const std::unique_ptr<char, decltype(&g_free)> scheme(g_uri_parse_scheme(target.c_str()), g_free);
    if (!scheme) {
        return false;
    }
    if (g_ascii_strcasecmp(scheme.get(), "file") != 0) {
        return true;
    }
    const std::unique_ptr<char, decltype(&g_free)> path(g_filename_from_uri(target.c_str(), nullptr, nullptr),
                                                        g_free);
    return path && stat(path.get(), &status) == 0;
}

} // namespace

std::vector<std::string> SplitCommandLine(const std::string& parameters) {
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (const char c : parameters) {
        if (c == '"') {
            quoted = !quoted;
            inArgument = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inArgument) {
                arguments.push_back(current);
                current.clear();
                inArgument = false;
            }
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument) {
        arguments.push_back(current);
    }
    return arguments;
}

bool StartApplication(const std::string& file, const std::string& parameters) {
    const std::optional<std::string> executable = ExecutableOf(file);
    if (!executable) {
        return CanOpenOnDesktop(file) && platform::ShellOpen(file);
    }
    std::vector<std::string> arguments = SplitCommandLine(parameters);
    arguments.insert(arguments.begin(), *executable);
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    // GLib starts the program through an intermediate child that it waits for, so the program is
    // never left behind as a zombie, whatever the event loop does. The program begins with the
    // default signal state, not the one this program keeps for itself.
    GError* error = nullptr;
    const gboolean started = g_spawn_async(
        nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, [](gpointer) { platform::ResetSignalsInChild(); },
        nullptr, nullptr, &error);
    if (error != nullptr) {
        g_error_free(error);
    }
    return started != FALSE;
}
