/*
 * Keeps the registry tree in memory. Each key holds a map of subkeys and a map of values, both
 * ordered by a case-insensitive ASCII comparison, so lookups ignore case. FindKey and CreateKey
 * split a path one name at a time at '\' and walk down the subkey maps, while DeleteKey splits at
 * the last separator to reach the parent. Path checking lives in IsValidPath, which Registry and
 * ParseRegistry call before CreateKey.
 */
#include "platform/registry/RegistryKey.h"

#include <algorithm>
#include <utility>

namespace platform {
namespace {

constexpr char kSeparator = '\\';

bool IsValidName(std::string_view name) {
    // Empty names and names holding '\' or a control byte are rejected; bytes at 0x80 and above
    // pass.
    return !name.empty() && std::none_of(name.begin(), name.end(), [](char c) {
        return c == kSeparator || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

// The first name of a path and the rest after its separator.
std::pair<std::string_view, std::string_view> SplitFirst(std::string_view path) {
    const size_t separator = path.find(kSeparator);
    if (separator == std::string_view::npos) {
        return {path, {}};
    }
    return {path.substr(0, separator), path.substr(separator + 1)};
}

template <typename Map>
std::vector<std::string> Names(const Map& map) {
    std::vector<std::string> names;
    names.reserve(map.size());
    for (const auto& entry : map) {
        names.push_back(entry.first);
    }
    return names;
}

} // namespace

bool RegistryNameLess::operator()(std::string_view left, std::string_view right) const {
    // Only A to Z are folded, so "Clsid" and "CLSID" are one name, while other bytes compare as
    // they are; the comparison is unsigned, so bytes from 0x80 up sort after ASCII.
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a')
                                    : static_cast<unsigned char>(c);
    };
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
                                        [&](char a, char b) { return lower(a) < lower(b); });
}

bool RegistryKey::IsValidPath(std::string_view path) {
    while (!path.empty()) {
        const auto [name, rest] = SplitFirst(path);
        // A trailing separator leaves rest empty while name is shorter than path: "A\" gives name
        // "A" and rest "", and since 1 < 2 it fails. "A\\B" fails on its empty second name, and a
        // leading '\' fails on an empty first one.
        if (!IsValidName(name) || (rest.empty() && name.size() < path.size())) {
            return false;
        }
        path = rest;
    }
    return true;
}

const RegistryKey* RegistryKey::FindKey(std::string_view path) const {
    const RegistryKey* key = this;
    // An empty path returns this key, and the walk stops with nullptr at the first missing name.
    while (key != nullptr && !path.empty()) {
        const auto [name, rest] = SplitFirst(path);
        const auto found = key->subkeys_.find(name);
        key = found != key->subkeys_.end() ? &found->second : nullptr;
        path = rest;
    }
    return key;
}

RegistryKey* RegistryKey::FindKey(std::string_view path) {
    return const_cast<RegistryKey*>(std::as_const(*this).FindKey(path));
}

RegistryKey& RegistryKey::CreateKey(std::string_view path) {
    RegistryKey* key = this;
    while (!path.empty()) {
        const auto [name, rest] = SplitFirst(path);
        // Existing keys are matched without case and keep the case they were created with:
        // creating "clsid\X" where "CLSID" exists adds X below "CLSID".
        auto found = key->subkeys_.find(name);
        if (found == key->subkeys_.end()) {
            found = key->subkeys_.emplace(std::string(name), RegistryKey()).first;
        }
        key = &found->second;
        path = rest;
    }
    return *key;
}

bool RegistryKey::DeleteKey(std::string_view path) {
    const size_t separator = path.rfind(kSeparator);
    // The last name is split from its parent path: "A\B\C" gives parent "A\B" and name "C", while
    // "" gives parent "" and name "", which is refused below.
    const std::string_view parentPath = separator == std::string_view::npos ? "" : path.substr(0, separator);
    const std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
    RegistryKey* parent = FindKey(parentPath);
    if (parent == nullptr || name.empty()) {
        return false;
    }
    const auto found = parent->subkeys_.find(name);
    if (found == parent->subkeys_.end()) {
        return false;
    }
    parent->subkeys_.erase(found);
    return true;
}

const RegistryValue* RegistryKey::FindValue(std::string_view name) const {
    const auto found = values_.find(name);
    return found != values_.end() ? &found->second : nullptr;
}

void RegistryKey::SetValue(std::string_view name, RegistryValue value) {
    const auto found = values_.find(name);
    // Assigning to an existing entry keeps its stored name, so setting "count" over "Count" keeps
    // the name "Count" with the new value.
    if (found != values_.end()) {
        found->second = std::move(value);
    } else {
        values_.emplace(std::string(name), std::move(value));
    }
}

bool RegistryKey::DeleteValue(std::string_view name) {
    const auto found = values_.find(name);
    if (found == values_.end()) {
        return false;
    }
    values_.erase(found);
    return true;
}

std::vector<std::string> RegistryKey::SubkeyNames() const {
    return Names(subkeys_);
}

std::vector<std::string> RegistryKey::ValueNames() const {
    return Names(values_);
}

} // namespace platform
