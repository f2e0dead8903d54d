#include "app/document/JavaScriptSettings.h"

#include "app/document/DefaultSample.h"
#include "app/document/SettingsAttributes.h"
#include "foundation/util/Base64.h"
#include "foundation/util/TextScrambler.h"

namespace {

// The fields in the order of settings::kScriptSections.
constexpr plx::CAStr CJavaScriptSettings::*kSectionFields[settings::kScriptSectionCount] = {
    &CJavaScriptSettings::Global, &CJavaScriptSettings::OnStart,  &CJavaScriptSettings::OnData,
    &CJavaScriptSettings::OnStop, &CJavaScriptSettings::OnHotkey, &CJavaScriptSettings::OnTimer};

bool HasKey(const char* password) {
    return password != nullptr && *password != '\0';
}

plx::CAStr DecodeSection(const char* stored, const char* password) {
    plx::CAStr section;
    if (HasKey(password)) {
        plx::UnscrambleText(stored, password, section);
    } else {
        plx::Base64Decode(stored, section);
    }
    return section;
}

plx::CAStr EncodeSection(const plx::CAStr& section, const char* password) {
    plx::CAStr stored;
    if (HasKey(password)) {
        plx::ScrambleText(section.c_str(), password, stored);
    } else {
        plx::Base64Encode(section.c_str(), section.GetLength(), stored);
    }
    return stored;
}

// The text of the first child of that name, or none when there is no such child.
bool ReadChildText(MRBXmlLib::XmlDOMNode& element, const char* name, plx::CAStr& out) {
    MRBXmlLib::XmlDOMNode child;
    if (!element.GetChild(name, child, false)) {
        return false;
    }
    child.GetContent("", out);
    return true;
}

} // namespace

CJavaScriptSettings::CJavaScriptSettings() : Enabled(1), TraceLevel(0) {
    ClearSections();
}

void CJavaScriptSettings::SetDefaults() {
    Enabled = 1;
    TraceLevel = 0;
    ClearSections();
    settings::ReadDefaultSample(*this);
}

void CJavaScriptSettings::Load(MRBXmlLib::XmlDOMNode& element, const char* password) {
    Enabled = settings::ReadFlag(element, "Enabled", 1);
    TraceLevel = settings::ReadFlag(element, "TraceLevel", 0);
    for (std::size_t index = 0; index < settings::kScriptSectionCount; ++index) {
        const settings::ScriptSectionNames& names = settings::kScriptSections[index];
        plx::CAStr& section = Section(index);
        plx::CAStr stored;
        ReadChildText(element, names.element, stored);
        if (HasKey(password)) {
            plx::UnscrambleText(stored.c_str(), password, section);
        } else {
            section = stored;
        }
        // The current child wins over the older one, also when it is empty.
        if (ReadChildText(element, names.elementV2, stored)) {
            section = DecodeSection(stored.c_str(), password);
        }
    }
}

int32_t CJavaScriptSettings::Save(MRBXmlLib::XmlDOMNode& element, const char* password) const {
    settings::CAttributeWriter writer(element);
    writer.Flag("Enabled", Enabled).Flag("TraceLevel", TraceLevel);
    if (writer.Result() != 0) {
        return writer.Result();
    }
    for (std::size_t index = 0; index < settings::kScriptSectionCount; ++index) {
        MRBXmlLib::XmlDOMNode child;
        if (!element.AddChild(settings::kScriptSections[index].elementV2, child)) {
            return settings::kTreeEditFailed;
        }
        const plx::CAStr& section = Section(index);
        if (!section.IsEmpty() && !child.SetContent(EncodeSection(section, password).c_str())) {
            return settings::kTreeEditFailed;
        }
    }
    return 0;
}

plx::CAStr& CJavaScriptSettings::Section(std::size_t index) {
    return this->*kSectionFields[index];
}

const plx::CAStr& CJavaScriptSettings::Section(std::size_t index) const {
    return this->*kSectionFields[index];
}

void CJavaScriptSettings::ClearSections() {
    for (std::size_t index = 0; index < settings::kScriptSectionCount; ++index) {
        Section(index) = "";
    }
}
