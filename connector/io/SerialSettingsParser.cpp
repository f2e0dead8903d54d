/*
 * Reads the serial settings string in the steps an open takes. NormalizeSerialSettings upper-cases
 * it and appends a blank. SerialDefinitionString pulls the BAUD, DATA, STOP and PARITY keys out of
 * that form, BuildLineSettings parses them into the line fields, and ApplyFlowControlKeys sets the
 * flow flags from the same normalized text. Keys are found by plain text search, so lower-case
 * input matches only after normalizing. SetQueueSizes stands apart and derives the XON/XOFF limits
 * from the input queue.
 */
#include "connector/io/SerialSettingsParser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>

namespace {

// The value of a key: the text between the key's "=" and the next blank; nothing when the
// key does not occur.
std::optional<std::string_view> ValueOf(std::string_view normalized, std::string_view key) {
    // The first occurrence of the key wins.
    const size_t at = normalized.find(key);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const size_t start = at + key.size();
    const size_t end = normalized.find(' ', start);
    // In normalized text a blank always follows, e.g. key "BAUD=" in "BAUD=9600 DATA=8 " gives
    // "9600"; without a blank the rest of the text is taken.
    return normalized.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::optional<uint32_t> ParseNumber(std::string_view text) {
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars must consume the whole text: "96x" and "-1" fail, and so does a number above
    // 4294967295.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

bool ParseBaud(std::string_view value, SerialSettings& settings) {
    const auto baud = ParseNumber(value);
    if (!baud || *baud == 0) {
        return false;
    }
    settings.BaudRate = *baud;
    return true;
}

bool ParseData(std::string_view value, SerialSettings& settings) {
    const auto bits = ParseNumber(value);
    // Only 5 to 8 data bits are accepted, the same range ApplySerialSettings checks again.
    if (!bits || *bits < 5 || *bits > 8) {
        return false;
    }
    settings.ByteSize = static_cast<uint8_t>(*bits);
    return true;
}

bool ParseStop(std::string_view value, SerialSettings& settings) {
    if (value == "1") {
        settings.StopBits = SerialStopBits::One;
    } else if (value == "1.5") {
        settings.StopBits = SerialStopBits::OneAndHalf;
    } else if (value == "2") {
        settings.StopBits = SerialStopBits::Two;
    } else {
        return false;
    }
    return true;
}

bool ParseParity(std::string_view value, SerialSettings& settings) {
    constexpr std::string_view kLetters = "NOEMS"; // in the order of SerialParity
    // The letter's position is the enum value: "E" is at index 2, SerialParity::Even. A longer
    // value such as "EVEN" is refused.
    const size_t index = value.size() == 1 ? kLetters.find(value.front()) : std::string_view::npos;
    if (index == std::string_view::npos) {
        return false;
    }
    settings.Parity = static_cast<SerialParity>(index);
    return true;
}

bool ParseDefinition(std::string_view key, std::string_view value, SerialSettings& settings) {
    if (key == "BAUD") {
        return ParseBaud(value, settings);
    }
    if (key == "DATA") {
        return ParseData(value, settings);
    }
    if (key == "STOP") {
        return ParseStop(value, settings);
    }
    if (key == "PARITY") {
        return ParseParity(value, settings);
    }
    // Any other key in the definition makes the whole build fail.
    return false;
}

} // namespace

std::string NormalizeSerialSettings(std::string_view settings) {
    std::string normalized(settings);
    std::transform(normalized.begin(), normalized.end(), normalized.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // The trailing blank makes every value, the last one too, end at a blank, which ValueOf and
    // SerialDefinitionString search for.
    normalized += ' ';
    return normalized;
}

std::string SerialDefinitionString(std::string_view normalized) {
    std::string definition;
    for (std::string_view key : {"BAUD=", "DATA=", "STOP=", "PARITY="}) {
        const size_t at = normalized.find(key);
        if (at == std::string_view::npos) {
            continue;
        }
        const size_t blank = normalized.find(' ', at);
        // The blank after the value is kept, so the pieces join into a blank-separated definition
        // in key-list order; e.g. "PARITY=N STOP=1 " becomes "STOP=1 PARITY=N ".
        definition +=
            normalized.substr(at, blank == std::string_view::npos ? std::string_view::npos : blank - at + 1);
    }
    return definition;
}

bool BuildLineSettings(std::string_view definition, SerialSettings& settings) {
    // Parsing goes into a copy, so a bad token leaves settings untouched; only a complete success
    // writes it back.
    SerialSettings built = settings;
    size_t position = 0;
    while (position < definition.size()) {
        // find returns npos for the last token; min clamps it to the end so substr and the next
        // position stay in range.
        const size_t blank = std::min(definition.find(' ', position), definition.size());
        const std::string_view token = definition.substr(position, blank - position);
        position = blank + 1;
        // Empty tokens come from doubled blanks or the trailing blank and are skipped.
        if (token.empty()) {
            continue;
        }
        const size_t equals = token.find('=');
        if (equals == std::string_view::npos ||
            !ParseDefinition(token.substr(0, equals), token.substr(equals + 1), built)) {
            return false;
        }
    }
    settings = built;
    return true;
}

void ApplyFlowControlKeys(std::string_view normalized, SerialSettings& settings) {
    if (const auto xon = ValueOf(normalized, "XON=")) {
        // One key sets both directions of XON/XOFF; any value but "ON" turns both off.
        settings.fOutX = settings.fInX = (*xon == "ON");
    }
    if (const auto octs = ValueOf(normalized, "OCTS=")) {
        settings.fOutxCtsFlow = (*octs == "ON");
    }
    if (const auto odsr = ValueOf(normalized, "ODSR=")) {
        settings.fOutxDsrFlow = (*odsr == "ON");
    }
    if (const auto rts = ValueOf(normalized, "RTS=")) {
        // An unknown value falls back to Disable, e.g. "RTS=YES".
        settings.fRtsControl = *rts == "ON"   ? RtsControl::Enable
                               : *rts == "HS" ? RtsControl::Handshake
                               : *rts == "TG" ? RtsControl::Toggle
                                              : RtsControl::Disable;
    }
    if (const auto dtr = ValueOf(normalized, "DTR=")) {
        settings.fDtrControl = *dtr == "ON"   ? DtrControl::Enable
                               : *dtr == "HS" ? DtrControl::Handshake
                                              : DtrControl::Disable;
    }
    if (const auto idsr = ValueOf(normalized, "IDSR=")) {
        settings.fDsrSensitivity = (*idsr == "ON");
    }
}

void SetQueueSizes(SerialSettings& settings, uint32_t inputQueue, uint32_t outputQueue) {
    settings.InputQueue = inputQueue;
    settings.OutputQueue = outputQueue;
    // A queue size of 0 leaves both limits as they were.
    if (inputQueue != 0) {
        // Widened to 64 bits so that times 4 cannot overflow; e.g. 4096 gives XoffLim 3276 and
        // XonLim 819. The casts keep only the low 16 bits.
        settings.XoffLim = static_cast<uint16_t>(static_cast<uint64_t>(inputQueue) * 4 / 5);
        settings.XonLim = static_cast<uint16_t>(inputQueue / 5);
    }
}
