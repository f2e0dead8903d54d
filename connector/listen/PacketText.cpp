/*
 * Builds the text a packet becomes for the host. The constructor decodes Prefix and Postfix once.
 * Escape, Wrap and Convert are then applied in that order to every packet. Type instead sends the
 * escape-coded prefix and postfix through the key sender, so their escapes become keys.
 */
#include "connector/listen/PacketText.h"

#include "connector/keys/EscapeDecoders.h"
#include "connector/keys/SendKeyEvents.h"
#include "platform/text/CodePageConversion.h"

#include <algorithm>
#include <vector>

namespace {

// Decoding never makes a text longer.
std::string Decode(std::string_view text) {
    // The buffer is as long as the text, and the resize trims it to the count TranslateEscapes
    // reports.
    std::vector<uint8_t> bytes(text.size());
    bytes.resize(TranslateEscapes(text, bytes, true));
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

// prefix_ and postfix_ decode the members, not the moved-from parameters. This works only because
// prefixText_ and postfixText_ are declared before them: declaration order sets the order of
// initialisation.
CPacketText::CPacketText(std::string prefixText, std::string postfixText, uint32_t codePage)
    : prefixText_(std::move(prefixText)), postfixText_(std::move(postfixText)), prefix_(Decode(prefixText_)),
      postfix_(Decode(postfixText_)), codePage_(codePage) {}

std::string CPacketText::Escape(std::span<const uint8_t> packet, bool escapeZeroBytes) {
    if (!escapeZeroBytes) {
        return std::string(packet.begin(), packet.end());
    }
    std::string escaped;
    // The worst case is that every byte doubles. For example, the bytes {0, '\\', 'A'} give the
    // five characters \0\\A, within the reserved 7.
    escaped.reserve(2 * packet.size() + 1);
    for (const uint8_t byte : packet) {
        if (byte == 0) {
            escaped += "\\0";
        } else if (byte == '\\') {
            escaped += "\\\\";
        } else {
            escaped += static_cast<char>(byte);
        }
    }
    return escaped;
}

std::string CPacketText::Wrap(std::string_view bytes) const {
    std::string wrapped;
    wrapped.reserve(prefix_.size() + bytes.size() + postfix_.size());
    wrapped.append(prefix_).append(bytes).append(postfix_);
    return wrapped;
}

std::u16string CPacketText::Convert(std::string_view wrapped) const {
    return platform::MultiByteToUtf16(codePage_, wrapped).value_or(std::u16string());
}

int32_t CPacketText::Type(std::string_view bytes, IKeyOutput& keyboard) const {
    // A negative result from SendKeyEvents adds nothing, so the sum counts only the events that
    // were sent.
    return std::max(0, SendKeyEvents(prefixText_, true, 0, keyboard)) +
           std::max(0, SendKeyEvents(bytes, false, 0, keyboard)) +
           std::max(0, SendKeyEvents(postfixText_, true, 0, keyboard));
}
