#pragma once

#include "app/document/ScriptSections.h"
#include "foundation/strings/AStr.h"
#include "foundation/xml/XmlDOMNode.h"

#include <cstddef>
#include <cstdint>

// Scripting on or off, script tracing and the six script sections (element "JavaScript").
// Documents store the sections in "...V2" children, Base64-encoded, or scrambled with the
// document password when the document is protected; older documents' plain children are
// still read but never written.
class CJavaScriptSettings {
public:
    // Scripting on, tracing off, six empty sections; the sample library is read only by
    // SetDefaults().
    CJavaScriptSettings();
    CJavaScriptSettings(const CJavaScriptSettings&) = default;
    CJavaScriptSettings& operator=(const CJavaScriptSettings&) = default;
    virtual ~CJavaScriptSettings() = default;

    // A new document's settings: the six sections from the sample "Dravik Default Behavior".
    void SetDefaults();
    // With the document password (empty for an unprotected document). An invalid element gives
    // scripting on, tracing off and six empty sections.
    void Load(MRBXmlLib::XmlDOMNode& element, const char* password);
    // The sections are scrambled with the password when one is given and not empty.
    // 0, or the code of the first attribute, child or text that could not be written.
    int32_t Save(MRBXmlLib::XmlDOMNode& element, const char* password) const;

    // The section of the given index, in the order of settings::kScriptSections.
    plx::CAStr& Section(std::size_t index);
    const plx::CAStr& Section(std::size_t index) const;

    int32_t Enabled;
    int32_t TraceLevel;
    plx::CAStr Global;
    plx::CAStr OnStart;
    plx::CAStr OnData;
    plx::CAStr OnStop;
    plx::CAStr OnHotkey;
    plx::CAStr OnTimer;

private:
    void ClearSections();
};
