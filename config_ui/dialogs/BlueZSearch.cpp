/*
 * Runs a blocking search for classic Bluetooth devices through BlueZ on the D-Bus system bus. It
 * opens a private bus connection, lists managed objects, takes the first adapter found and
 * requires it to be powered. It then sets a BR/EDR discovery filter, starts discovery, sleeps for
 * the configured duration and stops again. A second object listing is scanned for devices on that
 * adapter that report an RSSI and a well-formed address. Every failure returns an error code with
 * no devices, and the cause is written to the "bluetooth" trace.
 */
#include "config_ui/dialogs/BlueZSearch.h"

#include "platform/com/HResult.h"

#include <gio/gio.h>
#include <wx/log.h>

#include <cstring>
#include <memory>
#include <thread>

namespace {

constexpr const char* kService = "org.bluez";
constexpr const char* kAdapterInterface = "org.bluez.Adapter1";
constexpr const char* kDeviceInterface = "org.bluez.Device1";
constexpr int kCallTimeoutMs = 5000;
constexpr const char* kTraceMask = "bluetooth";

// Deleters for the unique_ptr aliases below, so each GLib object is released on every return path.
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct VariantUnref {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct CharFree {
    void operator()(gchar* text) const { g_free(text); }
};
using Connection = std::unique_ptr<GDBusConnection, ObjectUnref>;
using Variant = std::unique_ptr<GVariant, VariantUnref>;
using Error = std::unique_ptr<GError, ErrorFree>;
using Text = std::unique_ptr<gchar, CharFree>;

// Traces the cause and returns the code with an empty device list.
BluetoothSearchResult Failure(int32_t error, const wxString& cause) {
    wxLogTrace(kTraceMask, "Bluetooth search failed: %s", cause);
    return BluetoothSearchResult{error, {}};
}

// A call on the connection; nothing with `error` set when it failed.
Variant Call(GDBusConnection* connection, const char* path, const char* interface, const char* method,
             GVariant* parameters, const GVariantType* replyType, Error& error) {
    // The reply type is checked against replyType, and a floating parameters value is consumed by
    // the call.
    GError* raw = nullptr;
    Variant reply(g_dbus_connection_call_sync(connection, kService, path, interface, method, parameters,
                                              replyType, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr,
                                              &raw));
    // Resetting replaces any earlier error, so one Error can be reused and after each call it
    // reflects only that call.
    error.reset(raw);
    return reply;
}

Variant ManagedObjects(GDBusConnection* connection, Error& error) {
    // GetManagedObjects returns every object path with its interfaces and their property
    // dictionaries.
    return Call(connection, "/", "org.freedesktop.DBus.ObjectManager", "GetManagedObjects", nullptr,
                G_VARIANT_TYPE("(a{oa{sa{sv}}})"), error);
}

// A property of one interface's property dictionary (a{sv}), or nothing.
Variant Property(GVariant* properties, const char* name, const GVariantType* type) {
    // Returns null when the key is absent or its value has another type.
    return Variant(g_variant_lookup_value(properties, name, type));
}

} // namespace

CBlueZSearch::CBlueZSearch(std::chrono::milliseconds duration) : duration_(duration) {}

// Accepts exactly "XX:XX:XX:XX:XX:XX" with hex digits in either case, packing the first group into
// the highest byte. For example, "00:11:22:33:44:55" gives 0x001122334455. On failure, address is
// left unchanged.
bool CBlueZSearch::ParseAddress(const std::string& text, uint64_t& address) {
    if (text.size() != 17) {
        return false;
    }
    uint64_t value = 0;
    for (std::size_t i = 0; i < 6; ++i) {
        const std::size_t at = i * 3;
        // Separators are expected at positions 2, 5, 8, 11 and 14.
        if (i > 0 && text[at - 1] != ':') {
            return false;
        }
        unsigned int byte = 0;
        for (std::size_t k = at; k < at + 2; ++k) {
            const int digit = g_ascii_xdigit_value(text[k]);
            if (digit < 0) {
                return false;
            }
            byte = byte * 16 + static_cast<unsigned int>(digit);
        }
        value = (value << 8) | byte;
    }
    address = value;
    return true;
}

BluetoothSearchResult CBlueZSearch::Search() {
    // A connection of our own: the shared system-bus connection would end the whole process
    // when the bus goes away.
    GError* raw = nullptr;
    const Text address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &raw));
    Error error(raw);
    if (!address) {
        return Failure(E_NOINTERFACE, wxString::FromUTF8(error->message));
    }
    raw = nullptr;
    const Connection connection(g_dbus_connection_new_for_address_sync(
        address.get(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &raw));
    error.reset(raw);
    if (!connection) {
        return Failure(E_NOINTERFACE, wxString::FromUTF8(error->message));
    }
    // With exit-on-close off, losing the bus only makes later calls fail; it never ends the
    // process.
    g_dbus_connection_set_exit_on_close(connection.get(), FALSE);

    Variant objects = ManagedObjects(connection.get(), error);
    if (!objects) {
        return Failure(E_NOINTERFACE, wxString::FromUTF8(error->message));
    }
    std::string adapterPath;
    bool powered = false;
    {
        GVariantIter* iter = nullptr;
        g_variant_get(objects.get(), "(a{oa{sa{sv}}})", &iter);
        const gchar* path = nullptr;
        GVariant* interfaces = nullptr;
        // The loop stops at the first object with an adapter interface. Leaving
        // g_variant_iter_loop early keeps its last interfaces reference, which is then dropped
        // below; a loop that runs to its end frees that reference itself.
        while (adapterPath.empty() && g_variant_iter_loop(iter, "{&o@a{sa{sv}}}", &path, &interfaces)) {
            const Variant adapter(
                g_variant_lookup_value(interfaces, kAdapterInterface, G_VARIANT_TYPE("a{sv}")));
            if (adapter) {
                // The path is copied because '&o' only borrows text inside the reply.
                adapterPath = path;
                const Variant on = Property(adapter.get(), "Powered", G_VARIANT_TYPE_BOOLEAN);
                // An adapter without a Powered property counts as switched off.
                powered = on && g_variant_get_boolean(on.get()) != FALSE;
            }
        }
        if (!adapterPath.empty()) {
            g_variant_unref(interfaces);
        }
        g_variant_iter_free(iter);
    }
    if (adapterPath.empty()) {
        return Failure(E_NOINTERFACE, "no Bluetooth adapter");
    }
    if (!powered) {
        return Failure(E_NOINTERFACE, wxString::Format("the adapter %s is switched off", adapterPath));
    }

    // Only classic devices offer the serial port profile that the connector opens.
    GVariantBuilder filter;
    g_variant_builder_init(&filter, G_VARIANT_TYPE("a{sv}"));
    // "bredr" limits discovery to classic (BR/EDR) transport.
    g_variant_builder_add(&filter, "{sv}", "Transport", g_variant_new_string("bredr"));
    Call(connection.get(), adapterPath.c_str(), kAdapterInterface, "SetDiscoveryFilter",
         g_variant_new("(a{sv})", &filter), nullptr, error);
    if (error) {
        return Failure(E_FAIL, wxString::FromUTF8(error->message));
    }
    Call(connection.get(), adapterPath.c_str(), kAdapterInterface, "StartDiscovery", nullptr, nullptr, error);
    if (error) {
        // The name is null when the error did not come from the remote side, and that also counts
        // as failure.
        const Text name(g_dbus_error_get_remote_error(error.get()));
        // Another client's discovery serves us as well.
        if (!name || std::strcmp(name.get(), "org.bluez.Error.InProgress") != 0) {
            return Failure(E_FAIL, wxString::FromUTF8(error->message));
        }
    }
    // The calling thread blocks for the whole duration while discovery runs.
    std::this_thread::sleep_for(duration_);
    Call(connection.get(), adapterPath.c_str(), kAdapterInterface, "StopDiscovery", nullptr, nullptr, error);
    // A failed stop is only traced; devices are still collected.
    if (error) {
        wxLogTrace(kTraceMask, "Bluetooth discovery not stopped: %s", wxString::FromUTF8(error->message));
    }

    // A second listing is needed because devices found during discovery appear only now.
    objects = ManagedObjects(connection.get(), error);
    if (!objects) {
        return Failure(E_FAIL, wxString::FromUTF8(error->message));
    }
    BluetoothSearchResult result;
    GVariantIter* iter = nullptr;
    g_variant_get(objects.get(), "(a{oa{sa{sv}}})", &iter);
    const gchar* path = nullptr;
    GVariant* interfaces = nullptr;
    // This loop always runs to its end, so g_variant_iter_loop releases the last values itself.
    while (g_variant_iter_loop(iter, "{&o@a{sa{sv}}}", &path, &interfaces)) {
        const Variant device(g_variant_lookup_value(interfaces, kDeviceInterface, G_VARIANT_TYPE("a{sv}")));
        if (!device) {
            continue;
        }
        const Variant adapter = Property(device.get(), "Adapter", G_VARIANT_TYPE_OBJECT_PATH);
        // A device with a signal strength was seen by this discovery, not only remembered.
        const Variant rssi = Property(device.get(), "RSSI", G_VARIANT_TYPE_INT16);
        const Variant addressText = Property(device.get(), "Address", G_VARIANT_TYPE_STRING);
        BluetoothDevice found;
        // A device is skipped unless it belongs to the chosen adapter, reports an RSSI and has an
        // address ParseAddress accepts.
        if (!adapter || adapterPath != g_variant_get_string(adapter.get(), nullptr) || !rssi ||
            !addressText || !ParseAddress(g_variant_get_string(addressText.get(), nullptr), found.address)) {
            continue;
        }
        const Variant name = Property(device.get(), "Name", G_VARIANT_TYPE_STRING);
        // A missing or empty Name becomes a fixed placeholder text.
        found.name = name ? g_variant_get_string(name.get(), nullptr) : "";
        if (found.name.empty()) {
            found.name = "Device name unavailable";
        }
        result.devices.push_back(std::move(found));
    }
    g_variant_iter_free(iter);
    return result;
}
