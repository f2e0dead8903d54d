/*
 * Opens the program's sample library, walks from the root to the named category and then to the
 * default sample, and copies each script section's element text into the matching section of the
 * settings. Load errors are collected in a local record and dropped, so every failure simply
 * returns.
 */
#include "app/document/DefaultSample.h"

#include "app/document/JavaScriptSettings.h"
#include "foundation/core/ErrorInfo.h"
#include "foundation/xml/XmlDOMDocument.h"
#include "foundation/xml/XmlText.h"

namespace settings {
namespace {

// The first child named elementName (any case), then it and its following sibling elements in
// document order, until one whose attribute "name" is exactly wanted.
bool FindNamedChild(MRBXmlLib::XmlDOMNode& parent, const char* elementName, const char* wanted,
                    MRBXmlLib::XmlDOMNode& out) {
    if (!parent.GetChild(elementName, out, false)) {
        return false;
    }
    do {
        plx::CAStr name;
        out.GetAttribute("name", "", name);
        if (name.Compare(wanted) == 0) {
            return true;
        }
    } while (out.NextSiblingElement(out));
    return false;
}

} // namespace

void ReadDefaultSample(CJavaScriptSettings& scripts) {
    MRBXmlLib::XmlDOMDocument library;
    plx::CErrorInfo error;
    MRBXmlLib::XmlDOMNode root;
    if (library.Load(kSampleLibraryFile, &error) != 0 || !library.GetRootElement(root)) {
        return;
    }
    MRBXmlLib::XmlDOMNode category;
    MRBXmlLib::XmlDOMNode sample;
    if (!FindNamedChild(root, "Category", kSampleCategory, category) ||
        !FindNamedChild(category, "Sample", kDefaultSample, sample)) {
        return;
    }
    // Sections are matched to elements by index through kScriptSections, so a section's position
    // in that table decides which child fills it.
    for (std::size_t index = 0; index < kScriptSectionCount; ++index) {
        MRBXmlLib::XmlDOMNode child;
        if (sample.GetChild(kScriptSections[index].element, child, false)) {
            plx::CAStr& section = scripts.Section(index);
            MRBXmlLib::ReadXmlElementText(child, section);
            MRBXmlLib::AppendLineFeed(section);
        }
    }
}

} // namespace settings
