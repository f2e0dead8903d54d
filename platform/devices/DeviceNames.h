#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The path to open for a device name as the program and its stored settings write it:
// - "COMn" or "\\.\COMn" (any case, n = 1..256): the link "comn" in the device link folder when
//   it is there, else /dev/ttyS{n-1};
// - "LPTn" or "\\.\LPTn": the link "lptn" there, else /dev/parport{n-1};
// - an absolute path: itself.
// Anything else: nullopt with last error ERROR_FILE_NOT_FOUND (2).
std::optional<std::string> ResolveDeviceName(std::string_view name);

// Where users (and tests) link COM and LPT names to devices: UserConfigFolder() + "devices/".
std::string DeviceLinkFolder();

} // namespace platform
