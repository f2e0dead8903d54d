#pragma once

#include "foundation/strings/AStr.h"
#include "foundation/xml/XmlDOMNode.h"

#include <cstdint>

// Start-up, display and protection settings of a configuration document (element "Common").
// The document is protected exactly while Password is not empty; the lock flags are stored
// only together with a password.
class CCommonSettings {
public:
    CCommonSettings();
    CCommonSettings(const CCommonSettings&) = default;
    CCommonSettings& operator=(const CCommonSettings&) = default;
    virtual ~CCommonSettings() = default;

    void SetDefaults();
    // Every field from its attribute; an invalid element gives the attribute-missing defaults.
    void Load(MRBXmlLib::XmlDOMNode& element);
    // 0, or the code of the first attribute that could not be written.
    int32_t Save(MRBXmlLib::XmlDOMNode& element) const;

    int32_t AutoStart;
    int32_t StartMinimized;
    int32_t SystemTray;
    int32_t ShowSimulateData;
    plx::CAStr Password;
    int32_t DisplayData;
    int32_t DisplayHexData;
    int32_t LockInterfaceSettings;
    int32_t LockPreferences;
};
