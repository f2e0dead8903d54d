#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One Bluetooth device in range: its 48-bit address and its name (UTF-8).
struct BluetoothDevice {
    uint64_t address = 0;
    std::string name;
};

// What a search found: error 0 and the devices, or the error code of the failure.
struct BluetoothSearchResult {
    int32_t error = 0;
    std::vector<BluetoothDevice> devices;
};

// A search for the Bluetooth devices in range. The interface dialog runs it on a worker thread,
// so an implementation must not touch any window.
class IBluetoothSearch {
public:
    virtual ~IBluetoothSearch() = default;
    virtual BluetoothSearchResult Search() = 0;
};
