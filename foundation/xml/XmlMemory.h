#pragma once

#include <libxml/tree.h>
#include <libxml/xmlmemory.h>

#include <memory>

namespace MRBXmlLib {

// Owners of what libxml2 hands out, so every way out of a function gives it back.
struct XmlCharDeleter {
    void operator()(xmlChar* text) const { xmlFree(text); }
};
using XmlCharPtr = std::unique_ptr<xmlChar, XmlCharDeleter>;

struct XmlBufferDeleter {
    void operator()(xmlBuffer* buffer) const { xmlBufferFree(buffer); }
};
using XmlBufferPtr = std::unique_ptr<xmlBuffer, XmlBufferDeleter>;

inline const char* AsText(const xmlChar* text) {
    return reinterpret_cast<const char*>(text);
}

inline const xmlChar* AsXmlText(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

} // namespace MRBXmlLib
