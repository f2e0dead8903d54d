#pragma once

#include "connector/io/SerialPortOps.h"
#include "connector/io/SerialSettings.h"

#include <string>

// Configures an open serial port from its settings: raw mode, baud rate (any rate), data bits,
// parity (mark and space too), stop bits, XON/XOFF and RTS/CTS flow, DTR and RTS lines.
// Returns 0 or an errno value; a port without modem lines (ENOTTY) is not a failure.
int ApplySerialSettings(int fd, const SerialSettings& settings, CSerialPortOps& ops);

// The settings a Linux serial line cannot carry out, as the settings string names them
// ("dtr=hs odsr=on stop=1.5 ..."); empty when everything was applied.
std::string UnsupportedSerialSettings(const SerialSettings& settings);
