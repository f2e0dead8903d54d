#pragma once

#include "config_ui/dialogs/BluetoothSearch.h"

#include <chrono>
#include <string>

// The device search through the Bluetooth daemon on the system bus: discovery of classic
// (BR/EDR) devices on the first adapter for `duration`, then the devices it saw. Every failure
// (no bus, no daemon, no adapter, adapter off, a refused call) gives an error result, whose cause
// goes to the trace ("bluetooth", see wxLogTrace).
class CBlueZSearch : public IBluetoothSearch {
public:
    explicit CBlueZSearch(std::chrono::milliseconds duration = std::chrono::seconds(10));

    BluetoothSearchResult Search() override;

    // "AA:BB:CC:DD:EE:FF" as a number, most significant byte first; nothing when malformed.
    static bool ParseAddress(const std::string& text, uint64_t& address);

private:
    std::chrono::milliseconds duration_;
};
