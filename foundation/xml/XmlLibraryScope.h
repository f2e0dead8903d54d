#pragma once

namespace MRBXmlLib {

// Starts libxml2 for the process and cleans it up again; the program's main holds one for its
// whole run, around everything that uses the XML library. Both steps run under the library's
// one lock, which nothing else takes: loading and saving need none.
class XmlLibraryScope {
public:
    XmlLibraryScope();
    ~XmlLibraryScope();
    XmlLibraryScope(const XmlLibraryScope&) = delete;
    XmlLibraryScope& operator=(const XmlLibraryScope&) = delete;
};

} // namespace MRBXmlLib
