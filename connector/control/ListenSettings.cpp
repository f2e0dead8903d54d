/*
 * Builds the receive thread's ReceiveSettings from the control's properties. The packet length,
 * timeout and delimiter rules go through MakePacketRules. The settings also take the prefix and
 * postfix bytes, the code page, the key-stroke flag and the address of the caller's escape flag.
 */
#include "connector/control/ListenSettings.h"

#include "connector/control/DeviceText.h"
#include "connector/control/VarnexDispIds.h"

#include <string>

namespace {

// A text that the code page cannot convert counts as empty (no delimiter, no prefix).
std::string EncodedText(const CConnectorProperties& properties, DISPID dispid, uint32_t codePage) {
    const BSTR text = properties.Text(dispid);
    std::string bytes;
    // An empty text skips conversion, and a failed conversion also gives an empty string, so a
    // delimiter that cannot be encoded reaches MakePacketRules with no bytes.
    if (SysStringLen(text) == 0 ||
        FAILED(TextToDeviceBytes(codePage, text, static_cast<int>(SysStringLen(text)), bytes))) {
        return {};
    }
    return bytes;
}

} // namespace

ReceiveSettings MakeReceiveSettings(const CConnectorProperties& properties, uint32_t codePage,
                                    const std::atomic<bool>& escapeZeroBytes) {
    ReceiveSettings settings;
    settings.rules = MakePacketRules(
        properties.Number(VarnexDispId::NoOfBytes), properties.TimeoutMagnitude(),
        properties.TimeoutIsNegative(), properties.Flag(VarnexDispId::Timeout_Infinite),
        EncodedText(properties, VarnexDispId::Delimiter, codePage),
        properties.Flag(VarnexDispId::UseDelimiter), properties.Flag(VarnexDispId::IncludeDelimiter));
    settings.prefixText = EncodedText(properties, VarnexDispId::Prefix, codePage);
    settings.postfixText = EncodedText(properties, VarnexDispId::Postfix, codePage);
    settings.codePage = codePage;
    settings.sendKeyStrokes = properties.Flag(VarnexDispId::SendKeyStrokes);
    // Only the address is stored, so a later change to the flag is seen through the settings, and
    // the flag must outlive them.
    settings.escapeZeroBytes = &escapeZeroBytes;
    return settings;
}
