/*
 * Each Store overwrites a field only when the new value differs, setting the shared changed_ flag
 * on the first difference; texts differ by length or by bytes.
 */
#include "config_ui/dialogs/SettingsWriter.h"

#include <cstring>

void CSettingsWriter::Store(int32_t& field, int32_t value) {
    if (field != value) {
        changed_ = true;
        field = value;
    }
}

void CSettingsWriter::Store(plx::CAStr& field, const plx::CAStr& value) {
    if (field.GetLength() != value.GetLength() ||
        std::memcmp(field.c_str(), value.c_str(), static_cast<std::size_t>(value.GetLength())) != 0) {
        changed_ = true;
        field = value;
    }
}
