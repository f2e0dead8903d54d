/*
 * Puts the document type on the desktop: a desktop entry written from a template, then xdg-mime to
 * install the MIME description and make the entry its default. DataFile finds both data files,
 * DesktopEntryFor rewrites the template's Exec lines, and IsRegisteredFor compares that text byte
 * for byte with the written entry, so an executable that has moved counts as unregistered.
 * Register runs the tools one by one with g_spawn_sync; RegisterInBackground chains them through
 * child watches on the main loop. Unregister tries every step even after one has failed.
 */
#include "app/shell/FileTypeRegistration.h"

#include "platform/files/HomeFolder.h"
#include "platform/files/NewFileMode.h"
#include "platform/files/WholeFile.h"
#include "platform/registry/Registry.h"
#include "platform/system/ChildSignals.h"
#include "platform/system/ModulePath.h"

#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace file_type_registration {

namespace {

namespace fs = std::filesystem;

constexpr const char* kMimeFile = "dravik-mime.xml";
constexpr const char* kProfileKey = "Software\\Calvaro\\Dravik\\2.0";

// A data file of the program: beside it (the build tree), else in its installed data folder.
std::optional<fs::path> DataFile(const char* name) {
    // Register's own module folder, or "./" when it cannot be found.
    const fs::path folder = platform::ModuleFolderOf(reinterpret_cast<const void*>(&Register)).value_or("./");
    if (fs::exists(folder / name)) {
        return (folder / name).lexically_normal();
    }
    if (const std::optional<std::string> installed = platform::InstalledDataFolder();
        installed && fs::exists(fs::path(*installed) / name)) {
        return fs::path(*installed) / name;
    }
    return std::nullopt;
}

fs::path DataHome() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // Only an absolute value counts: an empty or relative XDG_DATA_HOME falls back to
    // ~/.local/share.
    if (dataHome != nullptr && *dataHome == '/') {
        return dataHome;
    }
    return fs::path(platform::HomeFolder()) / ".local" / "share";
}

// The entry's text: the template with its Exec line starting `executable`.
std::optional<std::string> DesktopEntryFor(const std::string& executable) {
    const auto templatePath = DataFile(kDesktopEntry);
    if (!templatePath) {
        return std::nullopt;
    }
    std::ifstream in(*templatePath);
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
        // Every line starting with Exec= is replaced; for /opt/d/dravik it becomes
        // Exec="/opt/d/dravik" %f, quoted so that spaces in the path survive.
        if (line.rfind("Exec=", 0) == 0) {
            line = "Exec=\"" + executable + "\" %f";
        }
        out << line << '\n';
    }
    return out.str();
}

std::vector<std::vector<std::string>> MimeCommands(const fs::path& mimeFile, bool install) {
    if (!install) {
        // Both callers run the list in order, so the default is set only after the install command
        // has ended.
        return {{"xdg-mime", "uninstall", "--mode", "user", mimeFile.string()}};
    }
    return {{"xdg-mime", "install", "--mode", "user", "--novendor", mimeFile.string()},
            {"xdg-mime", "default", kDesktopEntry, kMimeType}};
}

// The desktop tools begin with the default signal state, not the one this program keeps for itself.
void ResetSignalsOfTool(gpointer) {
    platform::ResetSignalsInChild();
}

bool RunAndWait(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& argument : command) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    gint status = 0;
    const gboolean started =
        g_spawn_sync(nullptr, argv.data(), nullptr,
                     static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                              G_SPAWN_STDERR_TO_DEV_NULL),
                     ResetSignalsOfTool, nullptr, nullptr, nullptr, &status, nullptr);
    // True only when the tool started and exited normally with status zero.
    return started && g_spawn_check_wait_status(status, nullptr);
}

bool WriteDesktopEntry(const std::string& executable) {
    const auto text = DesktopEntryFor(executable);
    if (!text) {
        return false;
    }
    std::error_code error;
    // A folder that cannot be made shows up as the write below failing.
    fs::create_directories(fs::path(DesktopEntryPath()).parent_path(), error);
    // Two starts at once may both write it: each through a temporary file of its own.
    return platform::ReplaceFileAtomically(DesktopEntryPath(), *text, platform::NewFileMode());
}

// Runs the commands one after the other from the main loop, each once the previous has ended.
void RunChain(std::vector<std::vector<std::string>> commands) {
    if (commands.empty()) {
        return;
    }
    std::vector<std::string> command = std::move(commands.front());
    commands.erase(commands.begin());
    std::vector<char*> argv;
    for (std::string& argument : command) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    GPid pid = 0;
    // DO_NOT_REAP_CHILD keeps the pid for the child watch to reap; a spawn failure drops the rest
    // of the chain.
    if (!g_spawn_async(nullptr, argv.data(), nullptr,
                       static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                                G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                       ResetSignalsOfTool, nullptr, &pid, nullptr)) {
        return;
    }
    // The remaining commands go to the heap so that they outlive this call until the child has
    // ended.
    auto* rest = new std::vector<std::vector<std::string>>(std::move(commands));
    g_child_watch_add(
        pid,
        [](GPid child, gint, gpointer data) {
            g_spawn_close_pid(child);
            // The watch takes back ownership of the list and starts the next command whatever the
            // exit status was.
            std::unique_ptr<std::vector<std::vector<std::string>>> next(
                static_cast<std::vector<std::vector<std::string>>*>(data));
            RunChain(std::move(*next));
        },
        rest);
}

} // namespace

std::string DesktopEntryPath() {
    return (DataHome() / "applications" / kDesktopEntry).string();
}

bool IsRegisteredFor(const std::string& executable) {
    const auto expected = DesktopEntryFor(executable);
    std::ifstream in(DesktopEntryPath());
    // A missing template or entry counts as not registered; so does any differing byte, a trailing
    // newline among them.
    if (!expected || !in) {
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str() == *expected;
}

bool Register(const std::string& executable) {
    const auto mimeFile = DataFile(kMimeFile);
    bool ok = mimeFile.has_value() && WriteDesktopEntry(executable);
    // Without the MIME file the bare name only fills the commands: ok is already false, and &&
    // keeps them from running.
    for (const auto& command : MimeCommands(mimeFile.value_or(kMimeFile), true)) {
        ok = ok && RunAndWait(command);
    }
    return ok;
}

void RegisterInBackground(const std::string& executable) {
    const auto mimeFile = DataFile(kMimeFile);
    if (!mimeFile || !WriteDesktopEntry(executable)) {
        return;
    }
    RunChain(MimeCommands(*mimeFile, true));
}

bool Unregister() {
    bool ok = true;
    if (const auto mimeFile = DataFile(kMimeFile)) {
        for (const auto& command : MimeCommands(*mimeFile, false)) {
            // The call comes before && ok so that each command still runs after an earlier
            // failure.
            ok = RunAndWait(command) && ok;
        }
    } else {
        ok = false;
    }
    std::error_code error;
    fs::remove(DesktopEntryPath(), error);
    ok = ok && !error;
    platform::Registry registry;
    // A profile that never existed is not counted as a failure.
    if (registry.KeyExists(kProfileKey)) {
        ok = registry.DeleteTree(kProfileKey) && ok;
    }
    return ok;
}

} // namespace file_type_registration
