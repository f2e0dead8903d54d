#pragma once

#include "app/view/AcquisitionTypes.h"

#include <cstdint>

// The protocol-line operations of the acquisition view that its helpers (the log file) report
// through.
class IProtocolLines {
public:
    virtual void AddProtocolInfo(const char* text) = 0;
    // An error line "label: (code, message) (text1, text2)"; text1 and text2 may be null.
    virtual void AddSystemErrorEntry(const char* label, uint32_t code, const char* text1, const char* text2,
                                     ErrorNumberKind kind) = 0;

protected:
    ~IProtocolLines() = default;
};
