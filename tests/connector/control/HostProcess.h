#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// A host program run as a child process of the test, with the test's environment; its standard
// output comes back line by line. A child still running when the object goes is killed.
class CHostProcess {
public:
    // arguments[0] is the program's path.
    explicit CHostProcess(const std::vector<std::string>& arguments);
    ~CHostProcess();
    CHostProcess(const CHostProcess&) = delete;
    CHostProcess& operator=(const CHostProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    // Waits up to `timeout` for the line; false when the output ended or the time ran out first.
    bool WaitForLine(const std::string& line, std::chrono::milliseconds timeout);
    // Waits up to `timeout` for the child's end: its wait status, none while it still runs.
    std::optional<int> WaitForEnd(std::chrono::milliseconds timeout);

private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::string pending_;
    std::optional<int> status_;
};
