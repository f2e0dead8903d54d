#pragma once

#include "foundation/xml/XmlDOMDocument.h"

#include <map>
#include <string>
#include <vector>

// The shipped library as the script editor reads it, with how each text was stored, so that
// tests can check the authoring rules and the scripts.
namespace library_test {

// One field of an entry as the script editor reads it, with how it was stored.
struct Field {
    std::string text;      // ReadXmlElementText: the "line" children joined, or the content
    bool hasLines = false; // stored as "line" elements
    std::vector<std::string> problems;
};

struct Entry {
    std::string element;
    std::string name;
    std::map<std::string, Field> fields;
};

struct Category {
    std::string element;
    std::string path;
    std::vector<Entry> entries;
};

// The library file of the source tree, parsed; a failed load fails the calling test.
class ShippedLibrary {
public:
    void Load();

    const std::vector<Category>& Categories() const { return categories_; }
    // The entry of that name in any category, or none.
    const Entry* Find(const std::string& name) const;
    const std::map<std::string, const Entry*>& Entries() const { return entries_; }

private:
    MRBXmlLib::XmlDOMDocument document_;
    std::vector<Category> categories_;
    std::map<std::string, const Entry*> entries_;
};

} // namespace library_test
