/*
 * Writes and removes the registry entries for the module's three classes and its type library,
 * with one registry update per call. Each class has a table of ScriptLine entries whose
 * placeholders Substitute fills in with the module path, the class id and the type library id.
 * WriteClass first deletes the class's CLSID key, then creates every scripted key and value, then
 * adds one Implemented Categories subkey for each category. RegisterVarnexClasses writes each
 * entry of kModuleClasses and then the type library. UnregisterVarnexClasses deletes each class's
 * removedKeys and the whole TypeLib entry, and both turn a failed update into SELFREG_E_CLASS.
 */
#include "connector/control/VarnexRegistration.h"

#include "connector/control/VarnexClassIds.h"
#include "platform/com/ComponentRegistration.h"
#include "platform/com/ControlInterfaces.h"
#include "platform/registry/Registry.h"

#include <array>
#include <span>
#include <string>

namespace {

// One line of a registry script: a key below the classes root, optionally one value of it.
// "%MODULE%", "%CLSID%" and "%TYPELIB%" in keys and values stand for the library's path, the
// class id and the type library id.
struct ScriptLine {
    // A path below the classes root that may still hold placeholders; WriteClass passes it through
    // Substitute and then ClassesRootKey before it creates the key.
    std::string_view key;
    std::string_view name; // the value's name, "" for the key's default value
    std::string_view value;
    // False for a line that only creates its key, such as the Insertable, Programmable and Control
    // flag keys; such a key gets no value at all, not even an empty default.
    bool hasValue = true;
};

// InprocServer32 appears twice: once to set its default value, the module path, and once to set
// its ThreadingModel value, since each line carries only one value.
constexpr std::array kControlScript{
    ScriptLine{"Varnex2.Varnex2.1", "", "Varnex2"},
    ScriptLine{"Varnex2.Varnex2.1\\CLSID", "", "%CLSID%"},
    ScriptLine{"Varnex2.Varnex2.1\\Insertable", "", "", false},
    ScriptLine{"Varnex2.Varnex2", "", "Varnex2"},
    ScriptLine{"Varnex2.Varnex2\\CLSID", "", "%CLSID%"},
    ScriptLine{"Varnex2.Varnex2\\CurVer", "", "Varnex2.Varnex2.1"},
    ScriptLine{"CLSID\\%CLSID%", "", "Varnex2"},
    ScriptLine{"CLSID\\%CLSID%\\ProgID", "", "Varnex2.Varnex2.1"},
    ScriptLine{"CLSID\\%CLSID%\\VersionIndependentProgID", "", "Varnex2.Varnex2"},
    ScriptLine{"CLSID\\%CLSID%\\Programmable", "", "", false},
    ScriptLine{"CLSID\\%CLSID%\\InprocServer32", "", "%MODULE%"},
    ScriptLine{"CLSID\\%CLSID%\\InprocServer32", "ThreadingModel", "Apartment"},
    ScriptLine{"CLSID\\%CLSID%\\Control", "", "", false},
    ScriptLine{"CLSID\\%CLSID%\\Insertable", "", "", false},
    ScriptLine{"CLSID\\%CLSID%\\ToolboxBitmap32", "", "%MODULE%, 101"},
    ScriptLine{"CLSID\\%CLSID%\\MiscStatus", "", "0"},
    ScriptLine{"CLSID\\%CLSID%\\MiscStatus\\1", "", "132497"},
    ScriptLine{"CLSID\\%CLSID%\\TypeLib", "", "%TYPELIB%"},
    ScriptLine{"CLSID\\%CLSID%\\Version", "", "1.1"},
    ScriptLine{"CLSID\\%CLSID%\\verb\\0", "", "&Properties...,0,2"},
};

// The property pages register only their ProgIDs, class name, Programmable flag and
// apartment-threaded in-process server, with none of the control's flags, verb or type library.
constexpr std::array kConnectionPageScript{
    ScriptLine{"Varnex2.PropConnection.1", "", "PropConnection Class"},
    ScriptLine{"Varnex2.PropConnection.1\\CLSID", "", "%CLSID%"},
    ScriptLine{"Varnex2.PropConnection", "", "PropConnection Class"},
    ScriptLine{"Varnex2.PropConnection\\CLSID", "", "%CLSID%"},
    ScriptLine{"Varnex2.PropConnection\\CurVer", "", "Varnex2.PropConnection.1"},
    ScriptLine{"CLSID\\%CLSID%", "", "PropConnection Class"},
    ScriptLine{"CLSID\\%CLSID%\\Programmable", "", "", false},
    ScriptLine{"CLSID\\%CLSID%\\InprocServer32", "", "%MODULE%"},
    ScriptLine{"CLSID\\%CLSID%\\InprocServer32", "ThreadingModel", "Apartment"},
};

constexpr std::array kTransmissionPageScript{
    ScriptLine{"Varnex2.PropTransmission.1", "", "PropTransmission Class"},
    ScriptLine{"Varnex2.PropTransmission.1\\CLSID", "", "%CLSID%"},
    ScriptLine{"Varnex2.PropTransmission", "", "PropTransmission Class"},
    ScriptLine{"Varnex2.PropTransmission\\CLSID", "", "%CLSID%"},
    ScriptLine{"Varnex2.PropTransmission\\CurVer", "", "Varnex2.PropTransmission.1"},
    ScriptLine{"CLSID\\%CLSID%", "", "PropTransmission Class"},
    ScriptLine{"CLSID\\%CLSID%\\Programmable", "", "", false},
    ScriptLine{"CLSID\\%CLSID%\\InprocServer32", "", "%MODULE%"},
    ScriptLine{"CLSID\\%CLSID%\\InprocServer32", "ThreadingModel", "Apartment"},
};

// A class of the module: its id, its script, the keys its removal deletes whole, and the
// component categories it implements.
struct ModuleClass {
    const CLSID* clsid;
    std::span<const ScriptLine> script;
    // Each of the three keys is deleted whole by UnregisterVarnexClasses after %CLSID% is filled
    // in; the shared "CLSID" parent is never among them.
    std::array<std::string_view, 3> removedKeys;
    // Empty for both property pages, so WriteClass writes no Implemented Categories keys for them.
    std::span<const CATID> categories;
};

// Only the control is marked safe for scripting and for initialising.
constexpr std::array kControlCategories{CATID_SafeForScripting, CATID_SafeForInitializing};

// Registration and removal both walk this table in order, so another class needs only its script
// and an entry here.
const std::array kModuleClasses{
    ModuleClass{&CLSID_Varnex2,
                kControlScript,
                {"Varnex2.Varnex2.1", "Varnex2.Varnex2", "CLSID\\%CLSID%"},
                kControlCategories},
    ModuleClass{&CLSID_PropConnection,
                kConnectionPageScript,
                {"Varnex2.PropConnection.1", "Varnex2.PropConnection", "CLSID\\%CLSID%"},
                {}},
    ModuleClass{&CLSID_PropTransmission,
                kTransmissionPageScript,
                {"Varnex2.PropTransmission.1", "Varnex2.PropTransmission", "CLSID\\%CLSID%"},
                {}},
};

// The type library: its help string, version and locale.
constexpr std::string_view kTypeLibraryName = "Varnex 2.0 Type library";
// Version and locale become parts of key paths, giving TypeLib\{libid}\1.1 and
// TypeLib\{libid}\1.1\409\linux.
constexpr std::string_view kTypeLibraryVersion = "1.1";
constexpr std::string_view kTypeLibraryLocale = "409";

// typeLibrary is filled by its default initialiser on every construction, so callers give only
// module and clsid; removal leaves module empty because no removal key uses %MODULE%.
struct Substitutions {
    std::string_view module;
    std::string clsid;
    std::string typeLibrary = GuidToString(LIBID_VARNEX2Lib);
};

// Replaces every occurrence of each placeholder, one placeholder after another. The search resumes
// just past the inserted value, so a value that contains its own placeholder is not scanned again
// and the loop ends. A later pass does scan values inserted by an earlier one. Example: "%MODULE%,
// 101" with module "/opt/v.so" becomes "/opt/v.so, 101".
std::string Substitute(std::string_view text, const Substitutions& with) {
    std::string result(text);
    const std::pair<std::string_view, std::string_view> placeholders[] = {
        {"%MODULE%", with.module}, {"%CLSID%", with.clsid}, {"%TYPELIB%", with.typeLibrary}};
    for (const auto& [placeholder, value] : placeholders) {
        for (size_t at = result.find(placeholder); at != std::string::npos;
             at = result.find(placeholder, at + value.size())) {
            result.replace(at, placeholder.size(), value);
        }
    }
    return result;
}

// Creates each script line's key in script order and sets its value only when hasValue is true.
// Then, for each category, it creates a key named by that category's GUID.
void WriteClass(platform::RegistryKey& root, const ModuleClass& moduleClass, std::string_view modulePath) {
    const Substitutions with{modulePath, GuidToString(*moduleClass.clsid)};
    // The class key is replaced whole, so that nothing of an older registration lingers.
    root.DeleteKey(ClassesRootKey(Substitute("CLSID\\%CLSID%", with)));
    for (const ScriptLine& line : moduleClass.script) {
        platform::RegistryKey& key = root.CreateKey(ClassesRootKey(Substitute(line.key, with)));
        if (line.hasValue) {
            key.SetValue(line.name, Substitute(line.value, with));
        }
    }
    for (const CATID& category : moduleClass.categories) {
        // The template's trailing backslash makes the category GUID the last part of the path,
        // under CLSID\{clsid}\Implemented Categories.
        root.CreateKey(ClassesRootKey(Substitute("CLSID\\%CLSID%\\Implemented Categories\\", with) +
                                      GuidToString(category)));
    }
}

// Writes the type library's version key with the help string as its default value, the module path
// under the locale's linux subkey, FLAGS "0" and HELPDIR.
void WriteTypeLibrary(platform::RegistryKey& root, std::string_view modulePath) {
    const std::string version = ClassesRootKey("TypeLib\\" + GuidToString(LIBID_VARNEX2Lib) + "\\" +
                                               std::string(kTypeLibraryVersion));
    root.CreateKey(version).SetValue("", std::string(kTypeLibraryName));
    root.CreateKey(version + "\\" + std::string(kTypeLibraryLocale) + "\\linux")
        .SetValue("", std::string(modulePath));
    root.CreateKey(version + "\\FLAGS").SetValue("", std::string("0"));
    // HELPDIR is the module's folder with its trailing slash, so "/opt/lib/v.so" gives
    // "/opt/lib/". For a path without '/', rfind returns npos, npos + 1 wraps to 0, and the folder
    // is empty.
    const std::string folder(modulePath.substr(0, modulePath.rfind('/') + 1));
    root.CreateKey(version + "\\HELPDIR").SetValue("", folder);
}

} // namespace

HRESULT RegisterVarnexClasses(std::string_view modulePath) {
    // An empty path is refused before the registry is opened, so it never reaches any
    // InprocServer32 or TypeLib value.
    if (modulePath.empty()) {
        return SELFREG_E_CLASS;
    }
    // The lambda always returns true, so the result rests only on what Update reports.
    const bool written = platform::Registry().Update([&](platform::RegistryKey& root) {
        for (const ModuleClass& moduleClass : kModuleClasses) {
            WriteClass(root, moduleClass, modulePath);
        }
        WriteTypeLibrary(root, modulePath);
        return true;
    });
    return written ? S_OK : SELFREG_E_CLASS;
}

HRESULT UnregisterVarnexClasses() {
    const bool written = platform::Registry().Update([&](platform::RegistryKey& root) {
        for (const ModuleClass& moduleClass : kModuleClasses) {
            const Substitutions with{{}, GuidToString(*moduleClass.clsid)};
            for (std::string_view key : moduleClass.removedKeys) {
                root.DeleteKey(ClassesRootKey(Substitute(key, with)));
            }
        }
        // The whole TypeLib\{libid} key goes, including every version beneath it, whatever version
        // was registered.
        root.DeleteKey(ClassesRootKey("TypeLib\\" + GuidToString(LIBID_VARNEX2Lib)));
        return true;
    });
    return written ? S_OK : SELFREG_E_CLASS;
}
