/*
 * Runs a private D-Bus daemon, points DBUS_SYSTEM_BUS_ADDRESS at it and keeps one GDBus connection
 * to it. Over that connection a python3-dbusmock bluez5 process is awaited, then given adapters,
 * devices and power states. The constructor must have made connection_ before the other calls,
 * since each of them goes over it. Tear-down closes the connection first, then ends the mock
 * process and finally the bus, each by process id.
 */
#include "tests/config_ui/dialogs/SystemBusMock.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

extern char** environ;

namespace {

constexpr const char* kMockInterface = "org.bluez.Mock";

// Reads one line of at most 511 characters and strips trailing CR and LF. End of input or an error
// gives an empty string.
std::string ReadLine(FILE* stream) {
    char line[512] = {};
    if (std::fgets(line, sizeof line, stream) == nullptr) {
        return {};
    }
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

} // namespace

SystemBusMock::SystemBusMock() {
    // With --fork and both print options, the daemon writes its address line and then its pid line
    // to stdout, which popen reads.
    FILE* daemon = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    if (daemon == nullptr) {
        ADD_FAILURE() << "dbus-daemon did not start";
        return;
    }
    address_ = ReadLine(daemon);
    // A leading 0 makes an empty pid line parse as 0 instead of throwing. For example, "4321"
    // becomes "04321", which parses to 4321.
    busPid_ = static_cast<pid_t>(std::stol("0" + ReadLine(daemon)));
    pclose(daemon);
    if (address_.empty() || busPid_ <= 0) {
        ADD_FAILURE() << "dbus-daemon gave no address or pid";
        return;
    }
    // Set only once the bus is known. Processes started afterwards, such as the mock daemon, then
    // get the address through environ.
    systemBus_.emplace("DBUS_SYSTEM_BUS_ADDRESS", address_);
    GError* error = nullptr;
    connection_ = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (connection_ == nullptr) {
        ADD_FAILURE() << "no connection to the private bus: " << error->message;
        g_error_free(error);
        return;
    }
    // Closing of the bus, which StopBus and the destructor cause, must not end the test process.
    g_dbus_connection_set_exit_on_close(connection_, FALSE);
}

SystemBusMock::~SystemBusMock() {
    if (connection_ != nullptr) {
        // The connection is closed before the bus it runs over is stopped.
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
    if (bluezPid_ > 0) {
        kill(bluezPid_, SIGTERM);
        // The mock is a child of this process through posix_spawn, so it is reaped. The bus daemon
        // forked away from the popen shell and is only signalled.
        waitpid(bluezPid_, nullptr, 0);
    }
    StopBus();
}

void SystemBusMock::StopBus() {
    if (busPid_ > 0) {
        kill(busPid_, SIGTERM);
        // Cleared so that a later call, such as the destructor's after an explicit StopBus,
        // signals nothing.
        busPid_ = 0;
    }
}

bool SystemBusMock::StartBluez() {
    // The system's interpreter: another python3 earlier in PATH may lack the module.
    const char* argv[] = {"/usr/bin/python3", "-m", "dbusmock", "--system", "--template", "bluez5", nullptr};
    // An absolute path avoids a PATH search. environ carries DBUS_SYSTEM_BUS_ADDRESS, so --system
    // reaches the private bus.
    if (posix_spawn(&bluezPid_, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        // Reset so the destructor does not signal a pid that was never started.
        bluezPid_ = 0;
        return false;
    }
    // Polls NameHasOwner for org.bluez every 50 ms for up to 15 s, giving each call 1 s. A failed
    // call leaves owned at FALSE and the loop goes on. On timeout the spawned process is left
    // running for the destructor to end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "NameHasOwner", g_variant_new("(s)", "org.bluez"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
            1000, nullptr, nullptr);
        gboolean owned = FALSE;
        if (reply != nullptr) {
            g_variant_get(reply, "(b)", &owned);
            g_variant_unref(reply);
        }
        if (owned != FALSE) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

void SystemBusMock::Call(const char* path, const char* interface, const char* method, GVariant* parameters) {
    GError* error = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(connection_, "org.bluez", path, interface, method, parameters, nullptr,
                                    G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    // Any failure, the 5 s time-out included, becomes a non-fatal test failure naming the method;
    // the reply's type is not checked.
    if (reply == nullptr) {
        ADD_FAILURE() << method << ": " << error->message;
        g_error_free(error);
        return;
    }
    g_variant_unref(reply);
}

void SystemBusMock::AddAdapter(const std::string& name) {
    // Calls the mock's own interface at /org/bluez, with the fixed text "test host" as the second
    // argument.
    Call("/org/bluez", kMockInterface, "AddAdapter", g_variant_new("(ss)", name.c_str(), "test host"));
}

void SystemBusMock::AddDevice(const std::string& adapter, const std::string& address,
                              const std::string& name) {
    Call("/org/bluez", kMockInterface, "AddDevice",
         g_variant_new("(sss)", adapter.c_str(), address.c_str(), name.c_str()));
}

void SystemBusMock::SetPowered(const std::string& adapter, bool powered) {
    const std::string path = "/org/bluez/" + adapter;
    // Powered is set through the standard Properties interface on the adapter's object path, with
    // the value boxed as a variant.
    Call(path.c_str(), "org.freedesktop.DBus.Properties", "Set",
         g_variant_new("(ssv)", "org.bluez.Adapter1", "Powered",
                       g_variant_new_boolean(powered ? TRUE : FALSE)));
}
