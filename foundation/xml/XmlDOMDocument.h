#pragma once

#include "foundation/core/ErrorInfo.h"
#include "foundation/strings/AStr.h"
#include "foundation/xml/XmlDOMDocumentData.h"
#include "foundation/xml/XmlDOMNode.h"

#include <libxml/tree.h>

#include <cstdint>

namespace MRBXmlLib {

// A handle on a libxml2 document: empty, or holding one reference on the shared record, so the
// document lives as long as any handle refers to it. A handle is used by one thread at a time;
// loading and saving take no lock and may run on any thread.
class XmlDOMDocument {
public:
    XmlDOMDocument() = default;
    // A second handle on the document of data.
    explicit XmlDOMDocument(XmlDOMDocumentData* data);
    virtual ~XmlDOMDocument();
    XmlDOMDocument(const XmlDOMDocument&) = delete;
    XmlDOMDocument& operator=(const XmlDOMDocument&) = delete;

    xmlDocPtr GetDoc() const { return data_ != nullptr ? data_->GetDoc() : nullptr; }
    // The shared record, from which another handle on the same document can be made.
    XmlDOMDocumentData* GetData() const { return data_; }
    bool IsValid() const { return GetDoc() != nullptr; }
    bool GetRootElement(XmlDOMNode& out) const;

    // Makes the handle hold doc (null: nothing). Other handles sharing the record keep the
    // document they had.
    void Attach(xmlDocPtr doc);
    void Close() { Attach(nullptr); }
    // A new document of version "1.0" whose root element has the given name.
    bool Create(const char* rootName);

    // Loads a local file, a bare file name found in the current directory or by plx::ResolveFile,
    // or an HTTP or HTTPS address (downloaded once, at most 64 MiB, into the temporary folder
    // and parsed from there). A document that declares entities or attribute lists, or has an
    // element of more than 1000 attributes, is refused with ERROR_INVALID_DATA.
    // Returns 0, 2 for a missing local file, the mapped parser code, the download's HRESULT, or
    // -1; a parser or download error fills the record.
    int32_t Load(const char* path, plx::CErrorInfo* record);
    // Writes the document, indented with bFormat. The file is replaced only by a complete new
    // one, and only when Load will read it back: a value XML cannot hold, or one past the
    // parser's limits, refuses the save with ERROR_INVALID_DATA and a message naming it.
    // Returns 0 or an error code, with the record filled.
    int32_t Save(const char* path, plx::CErrorInfo* record, bool bFormat);

    // Installs CollectXmlError as this thread's libxml2 error handler, collecting into text.
    static void SetErrorSink(plx::CAStr* text);
    // Gives this thread's libxml2 its default error handler back.
    static void ClearErrorSink();
    // The mapped code of libxml2's last error on this thread (0: none), which is then reset.
    // With both a record and the collected text, the record is filled with the error.
    static int32_t GetLastError(const plx::CAStr* collected, plx::CErrorInfo* record, const char* fileName);

private:
    int32_t Parse(const char* path, plx::CErrorInfo* record);
    int32_t LoadByDownload(const char* address, plx::CErrorInfo* record);

    XmlDOMDocumentData* data_ = nullptr;
};

} // namespace MRBXmlLib
