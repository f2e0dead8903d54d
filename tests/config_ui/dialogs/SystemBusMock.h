#pragma once

#include "tests/support/TestEnvironment.h"

#include <gio/gio.h>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

// A private message bus standing in for the system bus (DBUS_SYSTEM_BUS_ADDRESS points at it
// while the object lives), on which the Bluetooth daemon can be replaced by python3-dbusmock's
// bluez5 template: the test machines have neither a radio nor the daemon. Everything started is
// stopped by its process id.
class SystemBusMock {
public:
    SystemBusMock();
    ~SystemBusMock();
    SystemBusMock(const SystemBusMock&) = delete;
    SystemBusMock& operator=(const SystemBusMock&) = delete;

    // Starts the mock daemon and waits until it owns its name; false when it did not come up.
    bool StartBluez();
    void AddAdapter(const std::string& name);
    void AddDevice(const std::string& adapter, const std::string& address, const std::string& name);
    void SetPowered(const std::string& adapter, bool powered);
    // Stops the bus itself (the mock daemon goes with it).
    void StopBus();

private:
    void Call(const char* path, const char* interface, const char* method, GVariant* parameters);

    pid_t busPid_ = 0;
    pid_t bluezPid_ = 0;
    std::string address_;
    std::optional<testing_support::ScopedEnv> systemBus_;
    GDBusConnection* connection_ = nullptr;
};
