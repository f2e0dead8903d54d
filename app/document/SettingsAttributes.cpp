#include "app/document/SettingsAttributes.h"

namespace settings {

int32_t ReadNumber(MRBXmlLib::XmlDOMNode& element, const char* name, int32_t missing) {
    return element.GetAttributeLong(name, missing);
}

int32_t ReadFlag(MRBXmlLib::XmlDOMNode& element, const char* name, int32_t missing) {
    return ReadNumber(element, name, missing) != 0 ? 1 : 0;
}

plx::CAStr ReadText(MRBXmlLib::XmlDOMNode& element, const char* name, const char* missing) {
    plx::CAStr text;
    element.GetAttribute(name, missing, text);
    return text;
}

CAttributeWriter& CAttributeWriter::Number(const char* name, int32_t value) {
    if (result_ == 0 && !element_.SetAttributeLong(name, value)) {
        result_ = kTreeEditFailed;
    }
    return *this;
}

CAttributeWriter& CAttributeWriter::Flag(const char* name, int32_t value) {
    if (result_ == 0 && !element_.SetAttributeBool(name, value != 0)) {
        result_ = kTreeEditFailed;
    }
    return *this;
}

CAttributeWriter& CAttributeWriter::Text(const char* name, const char* value) {
    if (result_ == 0 && !element_.SetAttribute(name, value)) {
        result_ = kTreeEditFailed;
    }
    return *this;
}

} // namespace settings
