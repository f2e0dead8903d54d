/*
 * Holds the Common record's fields and maps them to the element's attributes, with the password
 * stored in scrambled form. Load and Save match attributes by name, so their differing orders
 * don't matter; the defaults Load uses for missing attributes equal those of SetDefaults.
 */
#include "app/document/CommonSettings.h"

#include "app/document/SettingsAttributes.h"
#include "foundation/util/TextScrambler.h"

namespace {

// The stored password is scrambled with this fixed key, so files stay readable by every build.
constexpr const char* kPasswordKey = "(Q) 1987-2003 Pellucid Amber Lantern Forges";

} // namespace

CCommonSettings::CCommonSettings() {
    SetDefaults();
}

void CCommonSettings::SetDefaults() {
    AutoStart = 0;
    StartMinimized = 0;
    SystemTray = 0;
    ShowSimulateData = 1;
    Password = "";
    DisplayData = 1;
    DisplayHexData = 0;
    LockInterfaceSettings = 0;
    LockPreferences = 0;
}

void CCommonSettings::Load(MRBXmlLib::XmlDOMNode& element) {
    using namespace settings;
    AutoStart = ReadFlag(element, "AutoStart", 0);
    StartMinimized = ReadFlag(element, "StartMinimized", 0);
    SystemTray = ReadFlag(element, "SystemTray", 0);
    ShowSimulateData = ReadFlag(element, "ShowSimulateData", 1);
    DisplayData = ReadFlag(element, "DisplayData", 1);
    DisplayHexData = ReadFlag(element, "DisplayHexData", 0);
    LockInterfaceSettings = ReadFlag(element, "LockInterfaceSettings", 0);
    LockPreferences = ReadFlag(element, "LockPreferences", 0);

    const plx::CAStr stored = ReadText(element, "Password", "");
    // Cleared first, so an empty or missing attribute leaves no password from an earlier document.
    Password = "";
    if (!stored.IsEmpty()) {
        plx::UnscrambleText(stored.c_str(), kPasswordKey, Password);
    }
}

int32_t CCommonSettings::Save(MRBXmlLib::XmlDOMNode& element) const {
    settings::CAttributeWriter writer(element);
    writer.Flag("AutoStart", AutoStart)
        .Flag("StartMinimized", StartMinimized)
        .Flag("ShowSimulateData", ShowSimulateData)
        .Flag("SystemTray", SystemTray)
        .Flag("DisplayData", DisplayData)
        .Flag("DisplayHexData", DisplayHexData);
    // An empty password writes neither itself nor the lock flags, so a reload gives both locks 0
    // and an unprotected document.
    if (!Password.IsEmpty()) {
        plx::CAStr scrambled;
        // Scrambled with the same fixed key that Load unscrambles with.
        plx::ScrambleText(Password.c_str(), kPasswordKey, scrambled);
        writer.Text("Password", scrambled.c_str())
            .Flag("LockInterfaceSettings", LockInterfaceSettings)
            .Flag("LockPreferences", LockPreferences);
    }
    return writer.Result();
}
