#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// A registry value: a string (bytes, stored as given) or a 32-bit number (REG_DWORD).
using RegistryValue = std::variant<std::string, uint32_t>;

// Orders names without regard to ASCII case, as registry names compare.
struct RegistryNameLess {
    bool operator()(std::string_view left, std::string_view right) const;
    using is_transparent = void;
};

// One key of the registry tree in memory: named subkeys and named values, names compared
// without case. Paths name keys below this one with '\' between the names
// ("CLSID\{...}\InprocServer32"); "" is this key itself. The value named "" is the default value.
class RegistryKey {
public:
    // True for "" and for names separated by single '\', each without control characters.
    static bool IsValidPath(std::string_view path);

    const RegistryKey* FindKey(std::string_view path) const;
    RegistryKey* FindKey(std::string_view path);
    // Creates the missing keys along a valid path.
    RegistryKey& CreateKey(std::string_view path);
    // Removes the key with everything below it; false when there is none (or path is "").
    bool DeleteKey(std::string_view path);

    const RegistryValue* FindValue(std::string_view name) const;
    void SetValue(std::string_view name, RegistryValue value);
    bool DeleteValue(std::string_view name);

    // In name order.
    std::vector<std::string> SubkeyNames() const;
    std::vector<std::string> ValueNames() const;

    const std::map<std::string, RegistryKey, RegistryNameLess>& Subkeys() const { return subkeys_; }
    const std::map<std::string, RegistryValue, RegistryNameLess>& Values() const { return values_; }

    bool operator==(const RegistryKey&) const = default;

private:
    std::map<std::string, RegistryKey, RegistryNameLess> subkeys_;
    std::map<std::string, RegistryValue, RegistryNameLess> values_;
};

} // namespace platform
