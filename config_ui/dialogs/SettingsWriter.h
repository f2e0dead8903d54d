#pragma once

#include "foundation/strings/AStr.h"

#include <cstdint>

// Writes a dialog's values into a settings record and notes whether any of them differs from the
// value stored before (texts compared exactly, case-sensitive). A document counts as modified
// when it was already, or when Changed() holds after the last value.
class CSettingsWriter {
public:
    void Store(int32_t& field, int32_t value);
    void Store(plx::CAStr& field, const plx::CAStr& value);

    bool Changed() const { return changed_; }

private:
    bool changed_ = false;
};
