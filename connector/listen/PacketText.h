#pragma once

#include "connector/keys/KeyOutput.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Turns the packets of listen mode into the text that OnData hands to the host: NUL bytes and
// backslashes escaped when the host asked for it, the decoded Prefix and Postfix around the bytes,
// and one conversion of the whole through the connector's code page. Also types packets, for
// SendKeyStrokes.
class CPacketText {
public:
    // Prefix and Postfix are the escape-coded texts as 8-bit text in the connector's code page.
    CPacketText(std::string prefixText, std::string postfixText, uint32_t codePage);

    // With `escapeZeroBytes`, a NUL byte becomes backslash and "0" and a backslash two
    // backslashes; otherwise the bytes as they are.
    static std::string Escape(std::span<const uint8_t> packet, bool escapeZeroBytes);

    // Prefix, bytes and postfix as one byte string (for the trace).
    std::string Wrap(std::string_view bytes) const;
    // The text of wrapped bytes; empty when the code page cannot convert at all.
    std::u16string Convert(std::string_view wrapped) const;

    // Types the prefix (its escapes decoded into keys), the bytes as they are and the postfix
    // (escapes decoded), without pauses. Returns the key events sent.
    int32_t Type(std::string_view bytes, IKeyOutput& keyboard) const;

private:
    std::string prefixText_;
    std::string postfixText_;
    std::string prefix_;
    std::string postfix_;
    uint32_t codePage_;
};
