#pragma once

#include "foundation/strings/AStr.h"
#include "foundation/xml/XmlDOMNode.h"
#include "platform/errors/WinError.h"

#include <cstdint>

namespace settings {

// The value rules that every settings record shares. An element that is missing (an invalid
// node) reads like one without any attribute, so a record's load from a missing element gives
// its attribute-missing defaults.

// A number: the attribute's leading decimal integer, saturated to the 32-bit range; text
// without a number gives 0; a missing or empty attribute gives the default.
int32_t ReadNumber(MRBXmlLib::XmlDOMNode& element, const char* name, int32_t missing);

// A flag: read as a number with the default, then 1 for any non-zero value.
int32_t ReadFlag(MRBXmlLib::XmlDOMNode& element, const char* name, int32_t missing);

// A text: the attribute's value; a missing attribute gives the default, an empty one "".
plx::CAStr ReadText(MRBXmlLib::XmlDOMNode& element, const char* name, const char* missing);

// The code a record's save reports when the tree refuses a change. libxml2 fails to add an
// attribute, element or text only when it cannot allocate, so that is the failure reported.
inline constexpr int32_t kTreeEditFailed = static_cast<int32_t>(platform::ERROR_NOT_ENOUGH_MEMORY);

// Writes attributes in the order of the calls and stops at the first failure, whose code
// Result() then gives (0 while every write succeeded).
class CAttributeWriter {
public:
    explicit CAttributeWriter(MRBXmlLib::XmlDOMNode& element) : element_(element) {}

    CAttributeWriter& Number(const char* name, int32_t value);
    CAttributeWriter& Flag(const char* name, int32_t value);
    CAttributeWriter& Text(const char* name, const char* value);

    int32_t Result() const { return result_; }

private:
    MRBXmlLib::XmlDOMNode& element_;
    int32_t result_ = 0;
};

} // namespace settings
