/*
 * Downloads the maker's update list and picks the newest entry that fits the installed program.
 * The constructor fixes the list address from the environment or the built-in server. The members
 * set before a check supply the version, product, platform, language and proxy. Check downloads
 * the list to a temporary file, parses it and calls SelectEntry, which records the newest version
 * and its web addresses. state_, found_, updateUrl_, infoUrl_ and lastError_ hold the outcome for
 * the getters, and Check resets the first three at its start.
 */
#include "config_ui/update/UpdateChecker.h"

#include "config_ui/update/SystemProxy.h"
#include "foundation/strings/AsciiText.h"
#include "foundation/util/FileSystem.h"
#include "foundation/util/ScopedFileRemoval.h"
#include "foundation/xml/UrlDownload.h"
#include "foundation/xml/XmlDOMDocument.h"
#include "foundation/xml/XmlDOMNode.h"
#include "platform/system/TickCount.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace MRBUpdateLib {

namespace {

constexpr char kListPath[] = "/download/update-file-list.xml";
constexpr char kDownloadPrefix[] = "MXL";
// The size and time limits keep a large or slow reply from stalling the check's worker.
constexpr std::size_t kMaxListBytes = 1024 * 1024;
constexpr long kListTimeoutSeconds = 60;

constexpr int32_t kInvalidUrl = static_cast<int32_t>(0x800C0002u);      // INET_E_INVALID_URL
constexpr int32_t kInvalidArgument = static_cast<int32_t>(0x80070057u); // E_INVALIDARG
constexpr int32_t kAborted = static_cast<int32_t>(0x80004004u);         // E_ABORT
constexpr int32_t kFailed = static_cast<int32_t>(0x80004005u);          // E_FAIL

constexpr int32_t kProductCount = 6;
constexpr int32_t kProductIndexDravik = 4;
constexpr const char* kPlatforms[] = {"WIN32", "WIN64", "MACOS", "LINUX"};
// platform_ and language_ index these tables. Check refuses indexes outside them before
// SelectEntry reads them.
constexpr const char* kLanguages[] = {"DE", "EN", "ES", "RU", "IT", "ZH"};

// The list's server: the environment's test or mirror server, else the maker's.
plx::CAStr ServerAddress() {
    const char* server = std::getenv("DRAVIK_UPDATE_SERVER");
    // An empty variable counts as unset, so the built-in server is used.
    return server != nullptr && *server != '\0' ? server : DRAVIK_VENDOR_UPDATE_SERVER;
}

// "http[s]://host[:port]" with an optional final "/" and nothing else.
bool IsServerAddress(std::string_view text) {
    std::size_t start = 0;
    if (text.rfind("http://", 0) == 0) {
        start = 7;
    } else if (text.rfind("https://", 0) == 0) {
        start = 8;
    } else {
        return false;
    }
    std::string_view authority = text.substr(start);
    if (!authority.empty() && authority.back() == '/') {
        authority.remove_suffix(1);
    }
    return !authority.empty() && std::none_of(authority.begin(), authority.end(), [](char c) {
        return static_cast<unsigned char>(c) <= ' ' || std::strchr("/?#@\\", c) != nullptr;
    });
}

int32_t ClampedPart(std::string_view text) {
    const std::string part(text);
    // strtoll reads the leading number and gives 0 for none. Clamping keeps "99999999999" at
    // INT_MAX instead of wrapping.
    const long long value = std::strtoll(part.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

bool IsUpperEqual(const char* text, const char* code) {
    plx::CAStr upper(text);
    upper.MakeUpper();
    return upper == code;
}

bool LanguageMatches(const char* lang, const char* code) {
    plx::CAStr upper(lang);
    upper.MakeUpper();
    // An empty or "*" attribute matches every language. Otherwise the code is searched as a
    // substring, so "DE,EN" matches "EN".
    return upper.IsEmpty() || upper.Find("*") != nullptr || upper.Find(code) != nullptr;
}

bool IsOlder(const int32_t (&version)[4], const int32_t (&than)[4]) {
    return std::lexicographical_compare(std::begin(version), std::end(version), std::begin(than),
                                        std::end(than));
}

} // namespace

void ParseVersion(const char* text, int32_t (&parts)[4]) {
    std::string_view rest(text != nullptr ? text : "");
    for (int i = 0; i < 3; ++i) {
        const std::size_t dot = rest.find('.');
        if (dot == std::string_view::npos) {
            parts[i] = 0;
            continue;
        }
        parts[i] = ClampedPart(rest.substr(0, dot));
        rest.remove_prefix(dot + 1);
    }
    parts[3] = ClampedPart(rest);
}

bool IsWebAddress(const char* address) {
    const std::string_view text(address != nullptr ? address : "");
    std::size_t start = 0;
    if (text.rfind("http://", 0) == 0) {
        start = 7;
    } else if (text.rfind("https://", 0) == 0) {
        start = 8;
    } else {
        return false;
    }
    const bool clean = std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= ' ' || byte == 0x7F;
    });
    return clean && text.size() > start && text[start] != '/';
}

CUpdateChecker::CUpdateChecker() : listAddress_(ServerAddress()) {
    // Validity is judged on the server as configured, before the list path is appended.
    listAddressValid_ = IsServerAddress(listAddress_.c_str());
    if (listAddress_.EndsWith("/")) {
        // Dropping one trailing '/' keeps the appended path from doubling its slash.
        listAddress_ = listAddress_.Left(listAddress_.GetLength() - 1);
    }
    listAddress_ += kListPath;
}

CUpdateChecker::~CUpdateChecker() = default;

void CUpdateChecker::SetCurrentVersion(int32_t major, int32_t minor, int32_t revision, int32_t build) {
    installed_[0] = major;
    installed_[1] = minor;
    installed_[2] = revision;
    installed_[3] = build;
}

void CUpdateChecker::GetNewVersion(int32_t& major, int32_t& minor, int32_t& revision, int32_t& build) const {
    const bool available = state_ == UPDATE_STATE_AVAILABLE;
    // Each part is -1 unless the last check found an update.
    major = available ? found_[0] : -1;
    minor = available ? found_[1] : -1;
    revision = available ? found_[2] : -1;
    build = available ? found_[3] : -1;
}

bool CUpdateChecker::IsHttpsList() const {
    return listAddress_.CompareN("https://", 8) == 0;
}

bool CUpdateChecker::IsNewerVersion(int32_t major, int32_t minor, int32_t revision, int32_t build) const {
    const int32_t version[4] = {major, minor, revision, build};
    // True only when the given version is strictly newer than the installed one. An equal version
    // is not newer.
    return IsOlder(installed_, version);
}

int32_t CUpdateChecker::Fail(int32_t code, const char* message) {
    state_ = UPDATE_STATE_ERROR;
    // The list address goes into the error record alongside the code and message.
    lastError_.Set(code, message, listAddress_.c_str(), nullptr);
    return code;
}

int32_t CUpdateChecker::Check() {
    state_ = UPDATE_STATE_RUNNING;
    // With found_ at -1 in every part, the first matching newer entry whose parts are not negative
    // replaces it in SelectEntry.
    std::fill(std::begin(found_), std::end(found_), -1);
    // Addresses come only from the entry this check chooses, never from an earlier one.
    updateUrl_.Empty();
    infoUrl_.Empty();
    if (!listAddressValid_) {
        return Fail(kInvalidUrl, "The update server's address is not an http or https address.");
    }
    MRBXmlLib::UrlDownloadOptions options;
    if (!proxyHost_.IsEmpty()) {
        // An empty proxyHost_ sets no proxy option. A non-empty host that ProxyUrl rejects ends
        // the check before any transfer.
        options.proxy = ProxyUrl(proxyHost_.c_str(), proxyPort_);
        if (!options.proxy) {
            return Fail(kInvalidArgument, "The proxy's address or port is not valid.");
        }
    }
    options.maxBytes = kMaxListBytes;
    options.totalTimeoutSeconds = kListTimeoutSeconds;
    // Passing the flag's address lets Abort from another thread stop a download already under way.
    options.abort = &abort_;
    // An Abort before this point ends the check without any network access.
    if (abort_) {
        return Fail(kAborted, "The update check was cancelled.");
    }

    plx::CAStr address;
    // The tick count makes each request address differ, so a cache on the way cannot answer with
    // an earlier list.
    address.Format("%s?NoCache=%u", listAddress_.c_str(), platform::GetTickCount());
    plx::CAStr directory;
    plx::CAStr file;
    if (!plx::GetTempDir(directory) || !plx::MakeTempFileName(directory.c_str(), kDownloadPrefix, file)) {
        return Fail(kFailed, "No temporary file for the update list.");
    }
    const plx::ScopedFileRemoval removal(file);
    const int32_t downloaded = MRBXmlLib::DownloadUrlToFile(address.c_str(), file.c_str(), options);
    if (downloaded != 0) {
        return Fail(downloaded, "The update list could not be downloaded.");
    }
    MRBXmlLib::XmlDOMDocument list;
    plx::CErrorInfo record;
    if (const int32_t code = list.Load(file.c_str(), &record); code != 0) {
        state_ = UPDATE_STATE_ERROR;
        lastError_ = record;
        // The loader's own record is kept when it carries the same code. Otherwise a generic
        // message with the returned code replaces it.
        if (lastError_.GetCode() != code) {
            lastError_.Set(code, "The update list could not be read.", listAddress_.c_str(), nullptr);
        }
        return code;
    }
    MRBXmlLib::XmlDOMNode root;
    list.GetRootElement(root);

    if (product_ < 0 || product_ >= kProductCount) {
        // An unknown product still counts as a successful check. The dialog shows it as no update.
        state_ = UPDATE_STATE_UNKNOWN_PRODUCT;
        return 0;
    }
    if (platform_ < 0 || platform_ >= static_cast<int32_t>(std::size(kPlatforms)) || language_ < 0 ||
        language_ >= static_cast<int32_t>(std::size(kLanguages))) {
        // Here Check returns 0 while state_ stays at running.
        return 0;
    }
    SelectEntry(root);
    if (state_ != UPDATE_STATE_AVAILABLE) {
        // Every outcome other than an available update, including another product's check, ends as
        // no update.
        state_ = UPDATE_STATE_NO_UPDATE;
    }
    return 0;
}

void CUpdateChecker::SelectEntry(const MRBXmlLib::XmlDOMNode& root) {
    // Only this program has a code; the table's other rows belong to other products.
    if (product_ != kProductIndexDravik) {
        return;
    }
    MRBXmlLib::XmlDOMNode chosen;
    MRBXmlLib::XmlDOMNode entry;
    for (bool more = root.FirstChildElement(entry); more; more = entry.NextSiblingElement(entry)) {
        plx::CAStr text;
        if (std::strcmp(entry.GetName(text), "product") != 0 ||
            !IsUpperEqual(entry.GetAttribute("name", "", text), "DRAVIK") ||
            !IsUpperEqual(entry.GetAttribute("platform", "", text), kPlatforms[platform_]) ||
            !LanguageMatches(entry.GetAttribute("lang", "", text), kLanguages[language_])) {
            continue;
        }
        int32_t version[4];
        ParseVersion(entry.GetAttribute("version", "", text), version);
        // An entry must be newer than the installed version and not older than the best so far. Of
        // two entries listing the same version, the later one is chosen.
        if (IsNewerVersion(version[0], version[1], version[2], version[3]) && !IsOlder(version, found_)) {
            std::copy(std::begin(version), std::end(version), std::begin(found_));
            chosen = entry;
            state_ = UPDATE_STATE_AVAILABLE;
        }
    }
    if (state_ != UPDATE_STATE_AVAILABLE) {
        return;
    }
    MRBXmlLib::XmlDOMNode child;
    // Only the chosen entry's children are read. A child with no valid web address is skipped,
    // which leaves its link hidden, and a repeated name keeps its last valid value.
    for (bool more = chosen.FirstChildElement(child); more; more = child.NextSiblingElement(child)) {
        plx::CAStr name;
        plx::CAStr content;
        child.GetName(name);
        child.GetContent("", content);
        content.Trim();
        if (!IsWebAddress(content.c_str())) {
            continue;
        }
        if (name == "UpdateURL") {
            updateUrl_ = content;
        } else if (name == "InfoURL") {
            infoUrl_ = content;
        }
    }
}

} // namespace MRBUpdateLib
