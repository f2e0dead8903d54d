#include "platform/system/ShellOpen.h"

#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"
#include "platform/files/UniqueFd.h"
#include "platform/system/ChildSignals.h"

#include <glib-unix.h>
#include <glib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

// glibc 2.36 declares these without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

#include <cerrno>

extern char** environ;

namespace platform {
namespace {

// xdg-open's documented exit codes.
constexpr int kOpenerFileNotFound = 2;
constexpr int kOpenerNoTool = 3;

struct RunningOpener {
    pid_t pid;
    UniqueFd pidFd;
    ShellOpenDone done;
};

uint32_t ErrorOfExitStatus(int status) {
    if (!WIFEXITED(status)) {
        return ERROR_GEN_FAILURE;
    }
    switch (WEXITSTATUS(status)) {
    case 0:
        return ERROR_SUCCESS;
    case kOpenerFileNotFound:
        return ERROR_FILE_NOT_FOUND;
    case kOpenerNoTool:
        return ERROR_NO_ASSOCIATION;
    default:
        return ERROR_GEN_FAILURE;
    }
}

gboolean ReapOpener(gint, GIOCondition, gpointer data) {
    auto& opener = *static_cast<RunningOpener*>(data);
    int status = 0;
    // The pid descriptor is readable once the child has ended, so this never waits.
    const pid_t reaped = waitpid(opener.pid, &status, WNOHANG);
    if (reaped == 0) {
        return G_SOURCE_CONTINUE;
    }
    if (opener.done) {
        opener.done(reaped == opener.pid ? ErrorOfExitStatus(status) : ERROR_GEN_FAILURE);
    }
    return G_SOURCE_REMOVE;
}

void ForgetOpener(gpointer data) {
    delete static_cast<RunningOpener*>(data);
}

} // namespace

bool ShellOpen(const std::string& target, ShellOpenDone done, GMainContext* context) {
    std::string program = "xdg-open";
    // The opener reads a leading dash as one of its options ("--help" would print its usage and
    // open nothing); as a path relative to the working folder the same name opens that file.
    std::string argument = target.starts_with('-') ? "./" + target : target;
    char* argv[] = {program.data(), argument.data(), nullptr};
    const ChildSpawnAttributes attributes;
    pid_t pid = 0;
    const int spawnError = posix_spawnp(&pid, "xdg-open", nullptr, attributes.Get(), argv, environ);
    if (spawnError != 0) {
        SetLastErrorFromErrno(spawnError);
        return false;
    }
    // A pid descriptor lets the main loop notice the end of this one child without a SIGCHLD
    // handler, whose disposition belongs to the host.
    UniqueFd pidFd(pidfd_open(pid, 0));
    if (!pidFd.IsValid()) {
        const int openError = errno;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        SetLastErrorFromErrno(openError);
        return false;
    }
    GSource* source = g_unix_fd_source_new(pidFd.Get(), G_IO_IN);
    g_source_set_callback(source, G_SOURCE_FUNC(ReapOpener),
                          new RunningOpener{pid, std::move(pidFd), std::move(done)}, ForgetOpener);
    g_source_attach(source, context);
    g_source_unref(source);
    return true;
}

} // namespace platform
