/*
 * Builds PacketRules from the control's packet settings, clamping the size and decoding the
 * escaped delimiter.
 */
#include "connector/listen/PacketRules.h"

#include "connector/keys/EscapeDecoders.h"

PacketRules MakePacketRules(int32_t noOfBytes, uint32_t timeoutMs, bool timeoutNegative, bool infinite,
                            std::string_view delimiterText, bool useDelimiter, bool includeDelimiter) {
    PacketRules rules;
    // A negative count cannot come from the control; it is taken like 0, the largest packet.
    rules.maxPacketSize =
        noOfBytes <= 0 || noOfBytes > PacketRules::kMaxPacketSize ? PacketRules::kMaxPacketSize : noOfBytes;
    rules.timeoutMs = timeoutMs;
    // A count of 0 means no size limit, which also makes the packet wait without time-out.
    rules.infinite = infinite || noOfBytes == 0;
    rules.includeDelimiter = includeDelimiter;
    if (useDelimiter) {
        rules.delimiter.resize(PacketRules::kMaxDelimiterSize);
        // The delimiter is sized to its largest, then cut to the byte count TranslateEscapes
        // returns.
        rules.delimiter.resize(TranslateEscapes(delimiterText, rules.delimiter, true));
    }
    // A negative time-out without a delimiter stays plain mode.
    rules.lastDelimiterMode = timeoutNegative && !rules.delimiter.empty();
    return rules;
}
