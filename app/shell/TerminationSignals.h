#pragma once

#include "platform/files/UniqueFd.h"

#include <csignal>
#include <functional>

// SIGTERM, SIGINT and SIGHUP while the object lives. The handler asks the running script, if any,
// to stop and a write without a time-out to give up (either would keep the main loop from ever
// seeing the signal), and wakes the GLib main loop, which then calls `onSignal`. One object at a
// time; the previous dispositions come back when it goes.
class CTerminationSignals {
public:
    explicit CTerminationSignals(std::function<void()> onSignal);
    ~CTerminationSignals();
    CTerminationSignals(const CTerminationSignals&) = delete;
    CTerminationSignals& operator=(const CTerminationSignals&) = delete;

private:
    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

    std::function<void()> onSignal_;
    platform::UniqueFd wake_;
    unsigned source_ = 0;
    struct sigaction previous_[std::size(kSignals)] = {};
};
