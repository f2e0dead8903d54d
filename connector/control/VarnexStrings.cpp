/*
 * Maps the ids of VarnexStringId to their fixed UTF-16 texts.
 */
#include "connector/control/VarnexStrings.h"

std::u16string_view VarnexString(int id) {
    switch (id) {
    case VarnexStringId::Name:
        return u"Varnex";
    case VarnexStringId::ConnectionTitle:
        return u"Connection";
    case VarnexStringId::ConnectionDescription:
        return u"Connection Properties";
    case VarnexStringId::TransmissionTitle:
        return u"Transmission";
    case VarnexStringId::TransmissionDescription:
        return u"Transmission Properties";
    // Any other id, including unused values between the listed ones such as 101, gives an empty
    // view.
    default:
        return {};
    }
}
