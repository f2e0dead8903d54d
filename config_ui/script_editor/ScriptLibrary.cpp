/*
 * Reads the snippet and sample library from XML: Load parses the file into the held document and
 * returns a message for the operator, and Parse then walks root, category and entry elements,
 * turning each entry into a ListItem through ReadEntry. Snippets get one code text and up to six
 * description blocks; samples get one script per section and up to three blocks. Parse reads the
 * document loaded before it and leaves no categories when there is no root.
 */
#include "config_ui/script_editor/ScriptLibrary.h"

#include "app/document/ScriptSections.h"
#include "foundation/core/ErrorInfo.h"
#include "foundation/xml/XmlText.h"

#include <memory>

namespace {

using MRBXmlLib::ReadXmlChildText;
using MRBXmlLib::XmlDOMNode;

// Turns the out-parameter reader into a value, so children can be read inside expressions.
plx::CAStr ChildText(XmlDOMNode& node, const char* name) {
    plx::CAStr text;
    ReadXmlChildText(node, name, text);
    return text;
}

std::unique_ptr<ListItem> ReadEntry(XmlDOMNode& element, int order) {
    auto item = std::make_unique<ListItem>();
    plx::CAStr elementName;
    element.GetName(elementName);
    // Any element not named Snippet, in any case, is read as a sample.
    item->isSnippet = elementName.CompareNoCase("Snippet") == 0;
    item->order = order;
    element.GetAttribute("name", "", item->name);
    item->shortDescription = ChildText(element, "ShortDesc");
    const plx::CAStr longDescription = ChildText(element, "LongDesc");
    const plx::CAStr remarks = ChildText(element, "Remarks");
    const plx::CAStr seeAlso = ChildText(element, "SeeAlso");

    auto block = CScriptLibrary::FormatDescriptionField;
    if (item->isSnippet) {
        item->Code = ChildText(element, "Code");
        // Only the code is unescaped here; description texts are unescaped inside
        // FormatDescriptionField.
        item->Code.Unescape();
        item->description =
            block("Desc", longDescription.c_str()) + block("Params", ChildText(element, "Params").c_str()) +
            block("Returns", ChildText(element, "Returns").c_str()) + block("Remarks", remarks.c_str()) +
            block("Example", ChildText(element, "Example").c_str()) + block("SeeAlso", seeAlso.c_str());
    } else {
        for (std::size_t index = 0; index < settings::kScriptSectionCount; ++index) {
            plx::CAStr& script = item->Script(index);
            ReadXmlChildText(element, settings::kScriptSections[index].element, script);
            MRBXmlLib::AppendLineFeed(script);
        }
        item->description = block("Desc", longDescription.c_str()) + block("Remarks", remarks.c_str()) +
                            block("SeeAlso", seeAlso.c_str());
    }
    return item;
}

} // namespace

plx::CAStr CScriptLibrary::Load(const char* fileName) {
    plx::CErrorInfo error;
    const int32_t result = document_.Load(fileName, &error);
    plx::CAStr message;
    // A load result of 2 gets the missing-file message; any other result falls through to the
    // validity check, which adds the error details.
    if (result == 2) {
        message.Format(
            "Configuration file %s is missing.\nScript documentation and code samples are not available.",
            fileName);
    } else if (!document_.IsValid()) {
        message.Format("Configuration file %s is invalid.\nScript documentation and code samples are not "
                       "available.\n\nDetailed information:\n%s",
                       fileName, error.GetDetails().c_str());
    }
    // An empty message means the file was read.
    return message;
}

void CScriptLibrary::Parse() {
    // Clearing first keeps a repeated Parse from adding the categories again.
    categories_.clear();
    XmlDOMNode root;
    if (!document_.GetRootElement(root)) {
        return;
    }
    XmlDOMNode categoryElement;
    for (bool more = root.FirstChildElement(categoryElement); more;
         more = categoryElement.NextSiblingElement(categoryElement)) {
        auto category = std::make_unique<CategoryItem>();
        categoryElement.GetAttribute("name", "", category->path);
        XmlDOMNode entryElement;
        // order counts from 0 within each category and rises once for every entry element.
        int order = 0;
        for (bool entry = categoryElement.FirstChildElement(entryElement); entry;
             entry = entryElement.NextSiblingElement(entryElement)) {
            category->entries.push_back(ReadEntry(entryElement, order++).release());
        }
        // A category without entries is not kept; its unique_ptr deletes it.
        if (!category->entries.empty()) {
            categories_.push_back(category.release());
        }
    }
}

plx::CAStr CScriptLibrary::FormatDescriptionField(const char* label, const char* text) {
    plx::CAStr content(text);
    content.Unescape();
    // Continuation lines are indented by a tab: "a\nb" becomes "a\r\n\tb", and the block
    // "Desc:\ta\r\n\tb\r\n\r\n".
    content.Replace("\n", "\r\n\t");
    plx::CAStr block;
    // A text that is empty after unescaping gives an empty block, so missing fields leave no
    // label.
    if (!content.IsEmpty()) {
        block.Format("%s:\t%s\r\n\r\n", label, content.c_str());
    }
    return block;
}
