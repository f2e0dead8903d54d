#include "app/document/HotKeySettings.h"

#include "app/document/SettingsAttributes.h"

namespace {

constexpr int32_t kLowestKey = 1;
constexpr int32_t kHighestKey = 145;
// Every combination of the four modifier bits is a hot key the dialog can store, Win+Alt (9)
// included; only values beyond them are damaged.
constexpr uint32_t kAllModifiers = 15;

} // namespace

CHotKeySettings::CHotKeySettings() {
    SetDefaults();
}

void CHotKeySettings::SetDefaults() {
    Enabled = 0;
    VKey = 120; // F9
    KeyModifierFlags = 0;
}

void CHotKeySettings::Load(MRBXmlLib::XmlDOMNode& element) {
    using namespace settings;
    Enabled = ReadFlag(element, "Enabled", 0);
    VKey = ReadNumber(element, "VKey", 107); // numeric-keypad "+"
    if (VKey < kLowestKey || VKey > kHighestKey) {
        VKey = kLowestKey;
    }
    KeyModifierFlags = ReadNumber(element, "KeyModifierFlags", 2); // Ctrl
    if (static_cast<uint32_t>(KeyModifierFlags) > kAllModifiers) {
        KeyModifierFlags = 0;
    }
}

int32_t CHotKeySettings::Save(MRBXmlLib::XmlDOMNode& element) const {
    settings::CAttributeWriter writer(element);
    writer.Flag("Enabled", Enabled).Number("VKey", VKey).Number("KeyModifierFlags", KeyModifierFlags);
    return writer.Result();
}
