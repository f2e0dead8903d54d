#pragma once

#include <optional>
#include <string>
#include <string_view>

// What the control's serial properties say about the line.
struct SerialLineProperties {
    std::string_view baud;
    std::string_view parity;
    std::string_view stop;
    std::string_view data;
    bool xonXoff = false;
    bool dtrDsr = false;
    bool rtsCts = false;
    bool dtrDefault = true;
    bool rtsDefault = true;
};

// The serial settings string the control opens a serial port with:
// "baud=%s parity=%s stop=%s data=%s xon=%s odsr=%s octs=%s dtr=%s rts=%s idsr=off".
// Nothing when baud, parity, stop or data hold a blank or "=": pasted into the string, such a text
// would be read as further keys (the control then refuses the open with E_INVALIDARG).
std::optional<std::string> BuildSerialSettingsString(const SerialLineProperties& properties);
