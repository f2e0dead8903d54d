/*
 * Builds the settings string from the line properties: the four text values are pasted after their
 * keys, and the flow switches become on, off or hs, with DSR and CTS handshake driving both the
 * odsr/octs keys and the dtr/rts line modes.
 */
#include "connector/io/SerialSettingsString.h"

#include <initializer_list>

namespace {

bool IsSingleValue(std::string_view text) {
    return text.find_first_of(" =") == std::string_view::npos;
}

const char* OnOff(bool on) {
    return on ? "on" : "off";
}

// Handshake overrides the default line state: dtr is "hs" whenever dtrDsr is set, whatever
// dtrDefault says.
const char* LineControl(bool handshake, bool on) {
    return handshake ? "hs" : OnOff(on);
}

} // namespace

std::optional<std::string> BuildSerialSettingsString(const SerialLineProperties& properties) {
    // A blank or "=" would add keys, e.g. stop "1 rts=off".
    for (std::string_view text : {properties.baud, properties.parity, properties.stop, properties.data}) {
        if (!IsSingleValue(text)) {
            return std::nullopt;
        }
    }
    std::string settings;
    settings.append("baud=").append(properties.baud);
    settings.append(" parity=").append(properties.parity);
    settings.append(" stop=").append(properties.stop);
    settings.append(" data=").append(properties.data);
    settings.append(" xon=").append(OnOff(properties.xonXoff));
    settings.append(" odsr=").append(OnOff(properties.dtrDsr));
    settings.append(" octs=").append(OnOff(properties.rtsCts));
    settings.append(" dtr=").append(LineControl(properties.dtrDsr, properties.dtrDefault));
    settings.append(" rts=").append(LineControl(properties.rtsCts, properties.rtsDefault));
    settings.append(" idsr=off");
    return settings;
}
