#pragma once

#include <bluetooth/bluetooth.h>
#include <string_view>

// Reads a Bluetooth device address "XX:XX:XX:XX:XX:XX" (hex digits of either case, optionally in
// parentheses) into the stack's byte order, where the first pair of the text is the last byte.
// False for anything else.
bool ParseBluetoothAddress(std::string_view text, bdaddr_t& address);
