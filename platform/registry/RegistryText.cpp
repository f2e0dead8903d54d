/*
 * Converts the registry tree to and from its text file. FormatRegistry writes the header line,
 * then AppendKey writes each key as a section, depth first in name order, with values as quoted
 * strings or fixed-width hex dwords. ParseRegistry reads the same form line by line: each
 * section's key is made with CreateKey and filled through ParseValueLine, TakeQuoted and
 * ParseValue. Any line it cannot read rejects the whole text.
 */
#include "platform/registry/RegistryText.h"

#include <charconv>
#include <cstdio>

namespace platform {
namespace {

constexpr std::string_view kFirstLine = "DRAVIK-REGISTRY 1";
constexpr std::string_view kDwordPrefix = "dword:";
constexpr size_t kDwordDigits = 8;

void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[5];
            // A control byte becomes \x and two lowercase hex digits, so a tab (0x09) is written
            // \x09; the buffer holds those four characters and the terminator.
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    out += '"';
}

void AppendValue(std::string& out, const RegistryValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        AppendQuoted(out, *text);
        return;
    }
    char number[kDwordDigits + 1];
    // Always eight lowercase hex digits, so 10 is written 0000000a, and the parser can demand
    // exactly that width.
    std::snprintf(number, sizeof number, "%08x", std::get<uint32_t>(value));
    out += kDwordPrefix;
    out += number;
}

void AppendKey(std::string& out, const RegistryKey& key, const std::string& path) {
    // The root gets a section, written [], only when it holds values; every other key gets one
    // even when empty, so empty keys survive a round trip.
    if (!path.empty() || !key.Values().empty()) {
        out += '[' + path + "]\n";
    }
    for (const auto& [name, value] : key.Values()) {
        if (name.empty()) {
            out += '@';
        } else {
            AppendQuoted(out, name);
        }
        out += '=';
        AppendValue(out, value);
        out += '\n';
    }
    for (const auto& [name, subkey] : key.Subkeys()) {
        AppendKey(out, subkey, path.empty() ? name : path + '\\' + name);
    }
}

// Reads a quoted text at the start of line and removes it from line.
std::optional<std::string> TakeQuoted(std::string_view& line) {
    if (line.empty() || line.front() != '"') {
        return std::nullopt;
    }
    std::string text;
    size_t i = 1;
    // The loop stops at the first unescaped quote; running out of line before it means the text is
    // unterminated.
    while (i < line.size() && line[i] != '"') {
        if (line[i] != '\\') {
            text += line[i++];
            continue;
        }
        if (i + 1 >= line.size()) {
            return std::nullopt;
        }
        const char escaped = line[i + 1];
        if (escaped == '\\' || escaped == '"') {
            text += escaped;
            i += 2;
            continue;
        }
        unsigned byte = 0;
        const char* digits = line.data() + i + 2;
        if (escaped != 'x' || i + 4 > line.size() ||
            std::from_chars(digits, digits + 2, byte, 16).ptr != digits + 2) {
            return std::nullopt;
        }
        text += static_cast<char>(byte);
        i += 4;
    }
    if (i >= line.size()) {
        return std::nullopt;
    }
    line.remove_prefix(i + 1);
    return text;
}

std::optional<RegistryValue> ParseValue(std::string_view text) {
    if (text.starts_with('"')) {
        auto quoted = TakeQuoted(text);
        // Any text after the closing quote makes the value invalid.
        return quoted && text.empty() ? std::optional<RegistryValue>(std::move(*quoted)) : std::nullopt;
    }
    // A dword must be "dword:" and exactly eight digits, and from_chars must then reach the end,
    // which rejects signs or spaces among the digits; uppercase hex digits are read as well.
    if (!text.starts_with(kDwordPrefix) || text.size() != kDwordPrefix.size() + kDwordDigits) {
        return std::nullopt;
    }
    uint32_t number = 0;
    const char* digits = text.data() + kDwordPrefix.size();
    if (std::from_chars(digits, text.data() + text.size(), number, 16).ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

// One "name=value" line into key.
bool ParseValueLine(std::string_view line, RegistryKey& key) {
    std::string name;
    // '@' names the default value, and a quoted "" gives the same empty name.
    if (line.starts_with('@')) {
        line.remove_prefix(1);
    } else if (auto quoted = TakeQuoted(line)) {
        name = std::move(*quoted);
    } else {
        return false;
    }
    if (!line.starts_with('=')) {
        return false;
    }
    auto value = ParseValue(line.substr(1));
    if (!value) {
        return false;
    }
    // A name repeated within one section replaces the earlier value.
    key.SetValue(name, std::move(*value));
    return true;
}

} // namespace

std::string FormatRegistry(const RegistryKey& root) {
    std::string out(kFirstLine);
    out += '\n';
    AppendKey(out, root, "");
    return out;
}

std::optional<RegistryKey> ParseRegistry(std::string_view text) {
    if (!text.starts_with(kFirstLine) || !text.ends_with('\n')) {
        return std::nullopt;
    }
    RegistryKey root;
    RegistryKey* current = nullptr;
    text.remove_prefix(kFirstLine.size());
    // The first line must end right after its text, so "DRAVIK-REGISTRY 10" is not taken for
    // version 1.
    if (!text.starts_with('\n')) {
        return std::nullopt;
    }
    while (!text.empty()) {
        // Each pass drops the '\n' before the line and takes text up to the next one; because the
        // text ends with '\n', the last pass starts at that final '\n' and leaves nothing.
        text.remove_prefix(1); // the line end before this line
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(line.size());
        if (line.empty()) {
            continue;
        }
        if (line.front() == '[') {
            const std::string_view path = line.substr(1, line.size() - 1);
            // The path is the text between '[' and the final ']', so "[]" names the root.
            if (!line.ends_with(']') || !RegistryKey::IsValidPath(path.substr(0, path.size() - 1))) {
                return std::nullopt;
            }
            // A section seen twice returns the existing key, so its values merge.
            current = &root.CreateKey(path.substr(0, path.size() - 1));
        } else if (current == nullptr || !ParseValueLine(line, *current)) {
            return std::nullopt;
        }
    }
    return root;
}

} // namespace platform
