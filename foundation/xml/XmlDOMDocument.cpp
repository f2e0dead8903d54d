/*
 * Wraps a libxml2 document held by a reference-counted XmlDOMDocumentData, and loads and saves it
 * with error records. Load locates the path, sends web addresses through a size- and time-limited
 * download into a temporary file, and parses local files from a descriptor through
 * ParseDocumentFile, which can refuse input on its own. Each parse or save installs a
 * ScopedErrorSink so that libxml2's generic messages collect into a string for the record. Save
 * checks the tree first, writes into a replacement file and commits it only after libxml2's writer
 * succeeds.
 */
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
#include "foundation/xml/XmlFileParser.h"
#include "foundation/xml/XmlLibraryStart.h"
#include "foundation/xml/XmlMemory.h"
#include "foundation/xml/XmlReadBackCheck.h"
#include "platform/errors/ErrnoMap.h"
#include "platform/errors/SystemMessage.h"
#include "platform/errors/WinError.h"
#include "platform/files/InputUntilHostEnds.h"
#include "platform/files/UniqueFd.h"

#include <libxml/xmlerror.h>

#include <cerrno>
#include <cstddef>
#include <string>

namespace MRBXmlLib {

namespace {

// Returned for an empty path and for a local file that does not exist.
constexpr int32_t kFileNotFound = 2;
// Returned when no document results, and by Save when there is no document or the writer fails
// without recording why.
constexpr int32_t kNoDocument = -1;
// Start of the temporary file names made for downloads.
constexpr char kDownloadPrefix[] = "MXL";
constexpr auto kInvalidData = static_cast<int32_t>(platform::ERROR_INVALID_DATA);
// A document by address is small; an endless or hostile answer must not fill the disk.
constexpr std::size_t kMaxDownloadBytes = std::size_t{64} * 1024 * 1024;
// Limit on the whole download in seconds, beyond the stall rule.
constexpr long kDownloadTimeoutSeconds = 300;

// libxml2's error handler collects into text for as long as one load or save runs.
class ScopedErrorSink {
public:
    // Sinks do not nest: the destructor clears the handler outright instead of restoring an
    // earlier one.
    explicit ScopedErrorSink(plx::CAStr& text) { XmlDOMDocument::SetErrorSink(&text); }
    ~ScopedErrorSink() { XmlDOMDocument::ClearErrorSink(); }
    ScopedErrorSink(const ScopedErrorSink&) = delete;
    ScopedErrorSink& operator=(const ScopedErrorSink&) = delete;
};

// The prefix must be lower case, since only text is lowered. A text shorter than the prefix stops
// at its NUL, which never equals a prefix character.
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
    // A path with a directory part is returned as it is, even when the file is missing, so Load
    // reports it as not found.
    plx::CAStr location(path);
    if (!plx::GetDirectory(path).IsEmpty()) {
        return location;
    }
    plx::CAStr candidate = plx::GetCurrentDir() + location;
    candidate.Trim();
    if (plx::FileExists(candidate.c_str())) {
        return candidate;
    }
    // When nothing is found, ResolveFile leaves the name unchanged, and Load's existence check
    // then fails.
    plx::ResolveFile(location, true);
    return location;
}

// A failure of the file system around libxml2's writer, reported like the writer's own errors.
int32_t ReportFileError(int errnoValue, const plx::CAStr& collected, plx::CErrorInfo* record,
                        const char* path) {
    // The errno value becomes a system error code, which also selects the message text; an unknown
    // code gives an empty message.
    const auto code = static_cast<int32_t>(platform::ErrorFromErrno(errnoValue));
    if (record != nullptr) {
        const std::string message(platform::SystemMessageText(static_cast<uint32_t>(code)).value_or(""));
        FillXmlErrorRecord(*record, code, message.c_str(), path, 0, 0, collected.c_str());
    }
    return code;
}

// What the record says of a failed download.
plx::CAStr DownloadFailureText(int32_t code) {
    plx::CAStr text;
    // The limit is shown in whole MiB, e.g. 64 for the 64 MiB kMaxDownloadBytes.
    if (code == kDownloadTooLarge) {
        text.Format("The document is larger than %zu MiB and was not loaded.",
                    kMaxDownloadBytes / (1024 * 1024));
    } else {
        text.Format("The document could not be downloaded (error 0x%08X).", static_cast<unsigned>(code));
    }
    return text;
}

} // namespace

// The wrapper shares the data and takes a reference; a null pointer leaves an empty document.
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
    // The node is attached even when there is no root, so the result is false while out still
    // refers to this document's data.
    xmlNodePtr root = xmlDocGetRootElement(GetDoc());
    out.Attach(root, data_);
    return root != nullptr;
}

void XmlDOMDocument::Attach(xmlDocPtr doc) {
    if (data_ != nullptr && data_->GetDoc() == doc) {
        return;
    }
    // A sole owner keeps its data object and only swaps the document in it; shared data is
    // released instead, so other holders keep the old document.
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
    // The library is started before the first libxml2 call.
    StartXmlLibrary();
    xmlDocPtr doc = xmlNewDoc(AsXmlText("1.0"));
    Attach(doc);
    if (doc != nullptr && rootName != nullptr) {
        xmlNodePtr root = xmlNewNode(nullptr, AsXmlText(rootName));
        if (root != nullptr) {
            xmlDocSetRootElement(doc, root);
        }
    }
    // False only when xmlNewDoc failed; a root that could not be made still leaves a valid, empty
    // document.
    return IsValid();
}

int32_t XmlDOMDocument::Load(const char* path, plx::CErrorInfo* record) {
    // The old document is dropped first, so a failed load always leaves this object without one.
    Close();
    if (path == nullptr || *path == '\0') {
        return kFileNotFound;
    }
    const plx::CAStr location = LocateDocument(path);
    const bool webAddress = IsWebAddress(location.c_str());
    if (!webAddress && !plx::FileExists(location.c_str())) {
        return kFileNotFound;
    }
    // libxml2 is never given an address: its own client has no size or time limit.
    const int32_t code =
        webAddress ? LoadByDownload(location.c_str(), record) : Parse(location.c_str(), record);
    if (code != 0) {
        return code;
    }
    // A code of 0 with no document attached is still a failure.
    return IsValid() ? 0 : kNoDocument;
}

int32_t XmlDOMDocument::Parse(const char* path, plx::CErrorInfo* record) {
    StartXmlLibrary();
    plx::CAStr collected;
    ScopedErrorSink sink(collected);
    // Cleared so that an error left from an earlier call is not taken as this parse's reason.
    xmlResetLastError();
    const std::string systemPath = plx::ToSystemPath(path);
    const platform::UniqueFd file = platform::OpenInputUntilHostEnds(systemPath.c_str());
    if (!file.IsValid()) {
        // errno is read straight after the failed open.
        return ReportFileError(errno, collected, record, path);
    }
    ParseRefusal refusal;
    int readError = 0;
    // ParseDocumentFile reports three ways to fail: a read error, a refusal with its reason and
    // position, or neither, when libxml2 itself rejected the text.
    xmlDocPtr doc = ParseDocumentFile(file.Get(), systemPath.c_str(), refusal, readError);
    if (doc != nullptr) {
        Attach(doc);
        return 0;
    }
    if (readError != 0) {
        // What libxml2 made of the input cut short ("Document is empty") is not the reason.
        xmlResetLastError();
        return ReportFileError(readError, collected, record, path);
    }
    if (refusal.reason == nullptr) {
        // Neither a read error nor a refusal: libxml2's own last error is the reason.
        return GetLastError(&collected, record, path);
    }
    // Whatever libxml2 recorded after the parse was stopped is not the reason.
    xmlResetLastError();
    // The refusal is appended after whatever libxml2 had already collected.
    collected += "\n";
    collected += refusal.reason;
    if (record != nullptr) {
        FillXmlErrorRecord(*record, kInvalidData, refusal.reason, path, refusal.line, refusal.column,
                           collected.c_str());
    }
    return kInvalidData;
}

int32_t XmlDOMDocument::LoadByDownload(const char* address, plx::CErrorInfo* record) {
    plx::CAStr directory;
    plx::CAStr file;
    // Both steps set errno on failure, which is what the report then uses.
    if (!plx::GetTempDir(directory) || !plx::MakeTempFileName(directory.c_str(), kDownloadPrefix, file)) {
        return ReportFileError(errno, plx::CAStr(), record, address);
    }
    // Declared before the parse, so the temporary file goes away only after Parse has read it, on
    // every way out.
    const plx::ScopedFileRemoval removal(file);
    UrlDownloadOptions options;
    options.maxBytes = kMaxDownloadBytes;
    options.totalTimeoutSeconds = kDownloadTimeoutSeconds;
    const int32_t code = DownloadUrlToFile(address, file.c_str(), options);
    if (code != 0) {
        if (record != nullptr) {
            // The collected text is empty because libxml2 has not run.
            FillXmlErrorRecord(*record, code, DownloadFailureText(code).c_str(), address, 0, 0, "");
        }
        return code;
    }
    // Errors from parsing the download name the temporary file, not the address.
    return Parse(file.c_str(), record);
}

int32_t XmlDOMDocument::Save(const char* path, plx::CErrorInfo* record, bool bFormat) {
    if (!IsValid() || path == nullptr || *path == '\0') {
        return kNoDocument;
    }
    // The file that is there stays unless the new one will read back.
    if (const plx::CAStr problem = FindValueTheLoaderRefuses(GetDoc()); !problem.IsEmpty()) {
        // The tree is checked before any file is opened, so a refused value leaves the existing
        // file untouched.
        if (record != nullptr) {
            FillXmlErrorRecord(*record, kInvalidData, problem.c_str(), path, 0, 0, "");
        }
        return kInvalidData;
    }
    plx::CAStr collected;
    ScopedErrorSink sink(collected);
    xmlResetLastError();
    // Save writes only into the replacement's temporary file; the target is replaced at Commit.
    plx::CReplacementFile file(path);
    if (!file.IsOpen()) {
        return ReportFileError(file.GetError(), collected, record, path);
    }
    // The writer takes the temporary file's path converted to UTF-8.
    if (xmlSaveFormatFile(plx::ToSystemPath(file.GetTempPath().c_str()).c_str(), GetDoc(), bFormat ? 1 : 0) <
        0) {
        const int32_t code = GetLastError(&collected, record, path);
        // A writer that fails without recording why has still failed.
        return code != 0 ? code : kNoDocument;
    }
    // If Commit fails, its error is reported like a writer error.
    if (!file.Commit()) {
        return ReportFileError(file.GetError(), collected, record, path);
    }
    return 0;
}

void XmlDOMDocument::SetErrorSink(plx::CAStr* text) {
    // CollectXmlError receives the string as its context for every generic message.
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
    // The library's error number is mapped to this program's codes.
    const int32_t code = MapXmlErrorCode(error->code, false);
    if (record != nullptr && collected != nullptr) {
        // libxml2's message is UTF-8 and is turned into the program's ANSI text.
        const plx::CAStr message{plx::CUtf8Str(error->message)};
        // The line and column come from the error; int2 carries the column.
        FillXmlErrorRecord(*record, code, message.c_str(), fileName, error->line, error->int2,
                           collected->c_str());
    }
    // Cleared so the next load or save does not see this error again.
    xmlResetLastError();
    return code;
}

} // namespace MRBXmlLib
