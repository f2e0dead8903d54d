#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace control_test {

// Registers the connector and its proxy/stub library in this process's registry, once: listen
// mode marshals the control's internal interface through it, and hosts started by the test find
// the connector there.
inline void RegisterConnectorOnce() {
    static const bool registered = [] {
        const std::string command = std::string(REGSVR_COMMAND) + " " + VARNEX_LIBRARY + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }();
    ASSERT_TRUE(registered);
}

} // namespace control_test
