#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The serial ports present, for the program's port lists: ttyS* that answer as a serial port
// (most of the 32 legacy ttyS nodes have no hardware behind them), every ttyUSB* and ttyACM*,
// then the stable names in serial/by-id/. Full paths, in that order, numbered ones by number.
// deviceFolder is "/dev" but for tests.
std::vector<std::string> ListSerialPorts(std::string_view deviceFolder = "/dev");

} // namespace platform
