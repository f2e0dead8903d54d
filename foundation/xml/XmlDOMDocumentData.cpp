/*
 * Owns one libxml2 document for the handles that share it, freeing it when it is replaced or the
 * record is destroyed.
 */
#include "foundation/xml/XmlDOMDocumentData.h"

namespace MRBXmlLib {

XmlDOMDocumentData::XmlDOMDocumentData(xmlDocPtr doc) : plx::CRefCounted(1), doc_(doc) {}

XmlDOMDocumentData::~XmlDOMDocumentData() {
    SetDoc(nullptr);
}

void XmlDOMDocumentData::SetDoc(xmlDocPtr doc) {
    if (doc == doc_) {
        return;
    }
    if (doc_ != nullptr) {
        xmlFreeDoc(doc_);
    }
    doc_ = doc;
}

} // namespace MRBXmlLib
