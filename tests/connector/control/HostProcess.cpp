/*
 * Runs a host program as a child whose standard output goes into a pipe, then lets the test wait
 * either for a given output line or for the child's end. When spawning fails, pid_ stays -1 and
 * Started reports false. Text read past a matching line stays in pending_ for the next WaitForLine
 * call. The destructor kills and reaps a child only if WaitForEnd never collected its status.
 */
#include "tests/connector/control/HostProcess.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

CHostProcess::CHostProcess(const std::vector<std::string>& arguments) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The dup2 copy in the child has no close-on-exec flag, so it survives as stdout while both
    // O_CLOEXEC originals close at exec.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // Without closing the parent's write end, read would never return 0 after the child exits, and
    // WaitForLine could not see the output end.
    close(pipeFds[1]);
    output_ = pipeFds[0];
}

CHostProcess::~CHostProcess() {
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (output_ >= 0) {
        close(output_);
    }
}

bool CHostProcess::WaitForLine(const std::string& line, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Every complete line is consumed whether it matches or not; a trailing partial line waits
        // in pending_.
        for (size_t newline = pending_.find('\n'); newline != std::string::npos;
             newline = pending_.find('\n')) {
            const std::string got = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            if (got == line) {
                return true;
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd entry{output_, POLLIN, 0};
        // A poll timeout or error loops back, and the deadline check above ends the wait.
        if (poll(&entry, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char buffer[256];
        const ssize_t got = read(output_, buffer, sizeof buffer);
        if (got <= 0) {
            return false;
        }
        pending_.append(buffer, static_cast<size_t>(got));
    }
}

std::optional<int> CHostProcess::WaitForEnd(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // Once status_ is set, later calls return it at once, and the destructor no longer kills the
    // pid.
    while (!status_ && pid_ > 0) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = status;
        } else if (std::chrono::steady_clock::now() >= end) {
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return status_;
}
