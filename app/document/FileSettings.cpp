#include "app/document/FileSettings.h"

#include "app/document/SettingsAttributes.h"
#include "foundation/util/FileSystem.h"
#include "foundation/util/Path.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace {

// A new document logs into the user's home folder.
plx::CAStr HomeFolder() {
    plx::CAStr folder;
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        const passwd* entry = getpwuid(getuid());
        home = entry != nullptr ? entry->pw_dir : "/";
    }
    folder = home;
    return plx::AppendBackslash(folder);
}

// A file that names no log folder logs next to the program.
plx::CAStr ProgramFolder() {
    plx::CAStr program;
    plx::GetModulePath(program);
    return plx::GetDirectory(program.c_str());
}

} // namespace

CFileSettings::CFileSettings() {
    SetDefaults();
}

void CFileSettings::SetDefaults() {
    Enabled = 0;
    Path = HomeFolder();
    Extension = "LOG";
    Name = "%mm";
    Interval = 300;
}

void CFileSettings::Load(MRBXmlLib::XmlDOMNode& element) {
    using namespace settings;
    Enabled = ReadFlag(element, "Enabled", 1);
    Path = ReadText(element, "Path", ProgramFolder().c_str());
    Extension = ReadText(element, "Extension", "DKE");
    Name = ReadText(element, "Name", "%mm");
    Interval = ReadNumber(element, "Interval", 0);
}

int32_t CFileSettings::Save(MRBXmlLib::XmlDOMNode& element) const {
    settings::CAttributeWriter writer(element);
    writer.Flag("Enabled", Enabled)
        .Text("Path", Path.c_str())
        .Text("Name", Name.c_str())
        .Text("Extension", Extension.c_str())
        .Number("Interval", Interval);
    return writer.Result();
}
