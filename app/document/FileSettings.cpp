/*
 * Holds the Logfile record and maps it to attributes. A new document and a file lacking attributes
 * get different defaults: SetDefaults turns logging off and uses the home folder, extension LOG
 * and interval 300, while Load's fallbacks turn it on and use the program's folder, extension DKE
 * and interval 0.
 */
#include "app/document/FileSettings.h"

#include "app/document/SettingsAttributes.h"
#include "foundation/util/FileSystem.h"
#include "foundation/util/Path.h"
#include "foundation/util/SystemPath.h"
#include "platform/files/HomeFolder.h"

namespace {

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
    // A new document logs into the user's home folder.
    Path = plx::FromSystemPath(platform::HomeFolder());
    // Adds the trailing separator that the record's Path is meant to end with.
    plx::AppendBackslash(Path);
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
