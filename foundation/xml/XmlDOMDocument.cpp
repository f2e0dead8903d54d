#include "foundation/xml/XmlDOMDocument.h"

#include "foundation/strings/AsciiText.h"
#include "foundation/strings/Utf8Str.h"
#include "foundation/util/FileSystem.h"
#include "foundation/util/Path.h"
#include "foundation/util/ReplacementFile.h"
#include "foundation/util/ResolveFile.h"
#include "foundation/util/ScopedFileRemoval.h"
#include "foundation/util/SystemPath.h"
#include "foundation/xml/UrlDownload.h"
#include "foundation/xml/XmlErrorCapture.h"
#include "foundation/xml/XmlErrorMap.h"
#include "foundation/xml/XmlMemory.h"
#include "platform/errors/ErrnoMap.h"
#include "platform/errors/SystemMessage.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <string>

namespace MRBXmlLib {

namespace {

constexpr int32_t kFileNotFound = 2;
constexpr int32_t kNoDocument = -1;
constexpr char kDownloadPrefix[] = "MXL";

// libxml2's error handler collects into text for as long as one load or save runs.
class ScopedErrorSink {
public:
    explicit ScopedErrorSink(plx::CAStr& text) { XmlDOMDocument::SetErrorSink(&text); }
    ~ScopedErrorSink() { XmlDOMDocument::ClearErrorSink(); }
    ScopedErrorSink(const ScopedErrorSink&) = delete;
    ScopedErrorSink& operator=(const ScopedErrorSink&) = delete;
};

bool StartsWithNoCase(const char* text, const char* prefix) {
    for (; *prefix != '\0'; ++text, ++prefix) {
        if (plx::ToAsciiLower(*text) != *prefix) {
            return false;
        }
    }
    return true;
}

bool IsWebAddress(const char* path) {
    return StartsWithNoCase(path, "http:") || StartsWithNoCase(path, "https:");
}

// A bare file name is taken from the current directory when it is there, else searched for.
plx::CAStr LocateDocument(const char* path) {
    plx::CAStr location(path);
    if (!plx::GetDirectory(path).IsEmpty()) {
        return location;
    }
    plx::CAStr candidate = plx::GetCurrentDir() + location;
    candidate.Trim();
    if (plx::FileExists(candidate.c_str())) {
        return candidate;
    }
    plx::ResolveFile(location, true);
    return location;
}

// A failure of the file system around libxml2's writer, reported like the writer's own errors.
int32_t ReportFileError(int errnoValue, const plx::CAStr& collected, plx::CErrorInfo* record,
                        const char* path) {
    const auto code = static_cast<int32_t>(platform::ErrorFromErrno(errnoValue));
    if (record != nullptr) {
        const std::string message(platform::SystemMessageText(static_cast<uint32_t>(code)).value_or(""));
        FillXmlErrorRecord(*record, code, message.c_str(), path, 0, 0, collected.c_str());
    }
    return code;
}

} // namespace

XmlDOMDocument::XmlDOMDocument(XmlDOMDocumentData* data) : data_(data) {
    if (data_ != nullptr) {
        data_->AddRef();
    }
}

XmlDOMDocument::~XmlDOMDocument() {
    Close();
}

bool XmlDOMDocument::GetRootElement(XmlDOMNode& out) const {
    if (!IsValid()) {
        return false;
    }
    xmlNodePtr root = xmlDocGetRootElement(GetDoc());
    out.Attach(root, data_);
    return root != nullptr;
}

void XmlDOMDocument::Attach(xmlDocPtr doc) {
    if (data_ != nullptr && data_->GetDoc() == doc) {
        return;
    }
    if (data_ != nullptr && doc != nullptr && data_->GetRefCount() <= 1) {
        data_->SetDoc(doc);
        return;
    }
    if (data_ != nullptr) {
        data_->Release();
        data_ = nullptr;
    }
    if (doc != nullptr) {
        data_ = new XmlDOMDocumentData(doc);
    }
}

bool XmlDOMDocument::Create(const char* rootName) {
    xmlDocPtr doc = xmlNewDoc(AsXmlText("1.0"));
    Attach(doc);
    if (doc != nullptr && rootName != nullptr) {
        xmlNodePtr root = xmlNewNode(nullptr, AsXmlText(rootName));
        if (root != nullptr) {
            xmlDocSetRootElement(doc, root);
        }
    }
    return IsValid();
}

int32_t XmlDOMDocument::Load(const char* path, plx::CErrorInfo* record) {
    Close();
    if (path == nullptr || *path == '\0') {
        return kFileNotFound;
    }
    const plx::CAStr location = LocateDocument(path);
    const bool webAddress = IsWebAddress(location.c_str());
    if (!webAddress && !plx::FileExists(location.c_str())) {
        return kFileNotFound;
    }
    int32_t code = Parse(location.c_str(), record);
    if (code != 0 && webAddress) {
        code = LoadByDownload(location.c_str(), record, code);
    }
    if (code != 0) {
        return code;
    }
    return IsValid() ? 0 : kNoDocument;
}

int32_t XmlDOMDocument::Parse(const char* path, plx::CErrorInfo* record) {
    plx::CAStr collected;
    ScopedErrorSink sink(collected);
    xmlResetLastError();
    // NOBLANKS drops the whitespace-only text between elements (the indentation of a saved file)
    // for this parse only, where xmlKeepBlanksDefault would change the thread's defaults.
    xmlDocPtr doc = xmlReadFile(plx::ToSystemPath(path).c_str(), nullptr, XML_PARSE_NOBLANKS);
    if (doc != nullptr) {
        Attach(doc);
        return 0;
    }
    return GetLastError(&collected, record, path);
}

int32_t XmlDOMDocument::LoadByDownload(const char* address, plx::CErrorInfo* record, int32_t parseCode) {
    plx::CAStr directory;
    plx::CAStr file;
    if (!plx::GetTempDir(directory) || !plx::MakeTempFileName(directory.c_str(), kDownloadPrefix, file)) {
        return parseCode;
    }
    const plx::ScopedFileRemoval removal(file);
    const int32_t code = DownloadUrlToFile(address, file.c_str());
    return code != 0 ? code : Load(file.c_str(), record);
}

int32_t XmlDOMDocument::Save(const char* path, plx::CErrorInfo* record, bool bFormat) {
    if (!IsValid() || path == nullptr || *path == '\0') {
        return kNoDocument;
    }
    plx::CAStr collected;
    ScopedErrorSink sink(collected);
    xmlResetLastError();
    plx::CReplacementFile file(path);
    if (!file.IsOpen()) {
        return ReportFileError(file.GetError(), collected, record, path);
    }
    if (xmlSaveFormatFile(plx::ToSystemPath(file.GetTempPath().c_str()).c_str(), GetDoc(), bFormat ? 1 : 0) <
        0) {
        const int32_t code = GetLastError(&collected, record, path);
        // A writer that fails without recording why has still failed.
        return code != 0 ? code : kNoDocument;
    }
    if (!file.Commit()) {
        return ReportFileError(file.GetError(), collected, record, path);
    }
    return 0;
}

void XmlDOMDocument::SetErrorSink(plx::CAStr* text) {
    xmlSetGenericErrorFunc(text, CollectXmlError);
}

void XmlDOMDocument::ClearErrorSink() {
    // Resetting the context too matters: libxml2's default handler writes to its context as a FILE*.
    xmlSetGenericErrorFunc(nullptr, nullptr);
}

int32_t XmlDOMDocument::GetLastError(const plx::CAStr* collected, plx::CErrorInfo* record,
                                     const char* fileName) {
    xmlErrorPtr error = xmlGetLastError();
    if (error == nullptr) {
        return 0;
    }
    const int32_t code = MapXmlErrorCode(error->code, false);
    if (record != nullptr && collected != nullptr) {
        const plx::CAStr message{plx::CUtf8Str(error->message)};
        FillXmlErrorRecord(*record, code, message.c_str(), fileName, error->line, error->int2,
                           collected->c_str());
    }
    xmlResetLastError();
    return code;
}

} // namespace MRBXmlLib
