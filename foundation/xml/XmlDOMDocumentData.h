#pragma once

#include "foundation/core/RefCounted.h"

#include <libxml/tree.h>

namespace MRBXmlLib {

// The libxml2 document that one or more XmlDOMDocument handles share. It starts with the one
// reference of the handle that makes it and frees the document with its last reference.
class XmlDOMDocumentData : public plx::CRefCounted {
public:
    explicit XmlDOMDocumentData(xmlDocPtr doc);
    ~XmlDOMDocumentData() override;
    XmlDOMDocumentData(const XmlDOMDocumentData&) = delete;
    XmlDOMDocumentData& operator=(const XmlDOMDocumentData&) = delete;

    xmlDocPtr GetDoc() const { return doc_; }
    // Replaces the held document, freeing the previous one; the same pointer changes nothing.
    void SetDoc(xmlDocPtr doc);

private:
    xmlDocPtr doc_;
};

} // namespace MRBXmlLib
