#pragma once

#include "foundation/xml/XmlDOMNode.h"

#include <cstdint>

// The global hot key that runs the OnHotkey script (element "Hotkey"): a Windows virtual-key
// code and the modifier bits 1 Alt, 2 Ctrl, 4 Shift, 8 Win.
class CHotKeySettings {
public:
    CHotKeySettings();
    CHotKeySettings(const CHotKeySettings&) = default;
    CHotKeySettings& operator=(const CHotKeySettings&) = default;
    virtual ~CHotKeySettings() = default;

    void SetDefaults();
    // Every field from its attribute; an invalid element gives the attribute-missing defaults.
    void Load(MRBXmlLib::XmlDOMNode& element);
    // 0, or the code of the first attribute that could not be written.
    int32_t Save(MRBXmlLib::XmlDOMNode& element) const;

    int32_t Enabled;
    int32_t VKey;
    int32_t KeyModifierFlags;
};
