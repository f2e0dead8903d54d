/*
 * Parses the shipped library XML into a model of categories, entries and fields, and indexes the
 * entries by name for the tests. Load reads the file at DRAVIK_LIBRARY_PATH into document_, then
 * ParseLibrary walks the root's element children as categories, theirs as entries and theirs as
 * fields. ReadField turns each field into the text ReadXmlElementText gives plus a list of
 * storage-rule problems. The name index holds pointers into categories_, so it is built only after
 * the parse result is stored and stays valid while that vector is left unchanged. Load's
 * assertions return early on failure, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
 */
#include "tests/app/resources/SampleLibraryModel.h"

#include "foundation/core/ErrorInfo.h"
#include "foundation/xml/XmlText.h"
#include "tests/app/DocumentTestSupport.h"

#include <gtest/gtest.h>

namespace library_test {
namespace {

using app_test::Text;

std::string NameOf(const MRBXmlLib::XmlDOMNode& node) {
    plx::CAStr name;
    node.GetName(name);
    return Text(name);
}

// A problem is recorded for each child element that is not a line, or is a line with element
// children of its own; plain text content alone records none.
Field ReadField(MRBXmlLib::XmlDOMNode& element) {
    Field field;
    plx::CAStr text;
    MRBXmlLib::ReadXmlElementText(element, text);
    field.text = Text(text);
    MRBXmlLib::XmlDOMNode line;
    field.hasLines = element.GetChild("line", line, false);
    MRBXmlLib::XmlDOMNode child;
    if (element.FirstChildElement(child)) {
        do {
            MRBXmlLib::XmlDOMNode grandChild;
            if (NameOf(child) != "line" || child.FirstChildElement(grandChild)) {
                field.problems.push_back("holds <" + NameOf(child) + ">, not only plain <line> elements");
            }
        } while (child.NextSiblingElement(child));
    }
    // Text with a line feed but no line element means the lines were written as raw multi-line
    // content.
    if (!field.hasLines && field.text.find('\n') != std::string::npos) {
        field.problems.push_back("has several lines that are not <line> elements");
    }
    return field;
}

// Gives an empty list when the document has no root or the root has no element children.
std::vector<Category> ParseLibrary(MRBXmlLib::XmlDOMDocument& library) {
    std::vector<Category> categories;
    MRBXmlLib::XmlDOMNode root;
    MRBXmlLib::XmlDOMNode categoryNode;
    if (!library.GetRootElement(root) || !root.FirstChildElement(categoryNode)) {
        return categories;
    }
    do {
        Category category{NameOf(categoryNode), "", {}};
        plx::CAStr path;
        categoryNode.GetAttribute("name", "", path);
        category.path = Text(path);
        MRBXmlLib::XmlDOMNode entryNode;
        if (categoryNode.FirstChildElement(entryNode)) {
            do {
                Entry entry{NameOf(entryNode), "", {}};
                plx::CAStr name;
                entryNode.GetAttribute("name", "", name);
                entry.name = Text(name);
                MRBXmlLib::XmlDOMNode fieldNode;
                if (entryNode.FirstChildElement(fieldNode)) {
                    do {
                        // Fields are keyed by element name, so a repeated field element keeps only
                        // the last one read.
                        entry.fields[NameOf(fieldNode)] = ReadField(fieldNode);
                    } while (fieldNode.NextSiblingElement(fieldNode));
                }
                category.entries.push_back(std::move(entry));
            } while (entryNode.NextSiblingElement(entryNode));
        }
        categories.push_back(std::move(category));
    } while (categoryNode.NextSiblingElement(categoryNode));
    return categories;
}

} // namespace

void ShippedLibrary::Load() {
    plx::CErrorInfo error;
    ASSERT_EQ(0, document_.Load(DRAVIK_LIBRARY_PATH, &error))
        << error.GetMessage() << error.GetDetails().c_str();
    // The index must be built from categories_ itself, after this assignment, or its pointers
    // would point into a discarded temporary.
    categories_ = ParseLibrary(document_);
    ASSERT_FALSE(categories_.empty());
    for (const Category& category : categories_) {
        for (const Entry& entry : category.entries) {
            // An entry name used in two categories keeps only the later entry in the index.
            entries_[entry.name] = &entry;
        }
    }
}

const Entry* ShippedLibrary::Find(const std::string& name) const {
    const auto found = entries_.find(name);
    // Gives null for an unknown name.
    return found != entries_.end() ? found->second : nullptr;
}

} // namespace library_test
