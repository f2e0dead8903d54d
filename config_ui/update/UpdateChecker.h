#pragma once

#include "foundation/core/ErrorInfo.h"
#include "foundation/strings/AStr.h"

#include <atomic>
#include <cstdint>

namespace MRBXmlLib {
class XmlDOMNode;
}

namespace MRBUpdateLib {

enum UpdateState : int32_t {
    UPDATE_STATE_ERROR = 0,           // the list could not be loaded
    UPDATE_STATE_UNKNOWN_PRODUCT = 1, // product index outside the table
    UPDATE_STATE_NO_UPDATE = 2,       // no newer version listed
    UPDATE_STATE_AVAILABLE = 3,       // a newer version and its addresses were found
    UPDATE_STATE_RUNNING = 4,         // a check started; kept for a platform or language out of range
};

inline constexpr int32_t kPlatformLinux = 3;

// Fetches the maker's list of products and finds the newest entry for this product, platform and
// language that is newer than the installed version. The list's server is DRAVIK_UPDATE_SERVER
// ("http[s]://host[:port]") when set at construction, else the maker's.
class CUpdateChecker {
public:
    CUpdateChecker();
    virtual ~CUpdateChecker();
    CUpdateChecker(const CUpdateChecker&) = delete;
    CUpdateChecker& operator=(const CUpdateChecker&) = delete;

    void SetCurrentVersion(int32_t major, int32_t minor, int32_t revision, int32_t build);
    void SetProduct(int32_t index) { product_ = index; }
    void SetLanguage(int32_t index) { language_ = index; }
    void SetPlatform(int32_t index) { platform_ = index; }
    // An empty host: no proxy of the checker's own, the transfer follows the environment.
    void SetProxyHost(const char* host) { proxyHost_ = host; }
    void SetProxyPort(int32_t port) { proxyPort_ = port; }

    int32_t GetState() const { return state_; }
    const char* GetProxyHost() const { return proxyHost_.c_str(); }
    int32_t GetProxyPort() const { return proxyPort_; }
    const char* GetUpdateURL() const { return updateUrl_.c_str(); }
    const char* GetInfoURL() const { return infoUrl_.c_str(); }
    void GetNewVersion(int32_t& major, int32_t& minor, int32_t& revision, int32_t& build) const;
    const plx::CErrorInfo& GetLastError() const { return lastError_; }
    // The address of the list without the query.
    const char* GetListAddress() const { return listAddress_.c_str(); }
    bool IsHttpsList() const;

    bool IsNewerVersion(int32_t major, int32_t minor, int32_t revision, int32_t build) const;

    // Reads the list: 0 with the outcome in the state, or the failure's code (also in the last
    // error record) with the state UPDATE_STATE_ERROR.
    int32_t Check();
    // Ends a running or coming check with E_ABORT, from any thread, until ResetAbort.
    void Abort() { abort_ = true; }
    void ResetAbort() { abort_ = false; }

private:
    int32_t Fail(int32_t code, const char* message);
    void SelectEntry(const MRBXmlLib::XmlDOMNode& root);

    plx::CAStr listAddress_;
    bool listAddressValid_ = false;
    plx::CAStr proxyHost_;
    int32_t proxyPort_ = 0;
    plx::CAStr infoUrl_;
    plx::CAStr updateUrl_;
    plx::CErrorInfo lastError_;
    int32_t product_ = 0;
    int32_t language_ = 0;
    int32_t platform_ = 0;
    int32_t state_ = UPDATE_STATE_NO_UPDATE;
    int32_t installed_[4] = {0, 0, 0, 0};
    int32_t found_[4] = {-1, -1, -1, -1};
    std::atomic<bool> abort_{false};
};

// A version text as the list writes it: the parts before the first three "." are major, minor and
// revision, and what remains is the build, filled from the right ("3.1" is 3.0.0.1, "7" is
// 0.0.0.7); each part is clamped to the int range.
void ParseVersion(const char* text, int32_t (&parts)[4]);

// Whether an address from the list may be opened: an absolute http or https address without
// blanks or control characters.
bool IsWebAddress(const char* address);

} // namespace MRBUpdateLib
