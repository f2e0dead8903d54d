#include "config_ui/update/UpdateChecker.h"
#include "config_ui/update/SystemProxy.h"
#include "foundation/xml/UrlDownload.h"
#include "platform/errors/WinError.h"

#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using MRBUpdateLib::CUpdateChecker;
using testing_support::ClosedPort;
using testing_support::LocalHttpServer;
using testing_support::ScopedEnv;
using testing_support::ScopedProxyVariablesUnset;
using testing_support::ScopedTempDir;

constexpr char kListPath[] = "/download/update-file-list.xml";
constexpr int32_t kCannotConnect = static_cast<int32_t>(0x800C0004u);
constexpr int32_t kObjectNotFound = static_cast<int32_t>(0x800C0006u);
constexpr int32_t kInvalidUrl = static_cast<int32_t>(0x800C0002u);
constexpr int32_t kAborted = static_cast<int32_t>(0x80004004u);
constexpr int32_t kInvalidArgument = static_cast<int32_t>(0x80070057u);

std::string Entry(const std::string& attributes, const std::string& children = "") {
    return "<product " + attributes + ">" + children + "</product>";
}

std::string Dravik(const std::string& version, const std::string& children = "",
                   const std::string& lang = "lang=\"*\"") {
    return Entry("name=\"DRAVIK\" platform=\"LINUX\" version=\"" + version + "\" " + lang, children);
}

std::string List(const std::vector<std::string>& entries) {
    std::string list = "<?xml version=\"1.0\"?>\n<products>";
    for (const std::string& entry : entries) {
        list += entry;
    }
    return list + "</products>\n";
}

std::string Urls(const std::string& name) {
    return "<UpdateURL>http://dl.example/" + name + "</UpdateURL><InfoURL>https://info.example/" + name +
           "</InfoURL>";
}

// Every check talks to 127.0.0.1 only: no proxy from the environment, the list's server local,
// and downloads into a temporary folder of the test's own.
class UpdateCheckerTest : public testing::Test {
protected:
    UpdateCheckerTest() { NewChecker(server_.Url("")); }

    void NewChecker(const std::string& server) {
        const ScopedEnv address("DRAVIK_UPDATE_SERVER", server);
        checker_ = std::make_unique<CUpdateChecker>();
        checker_->SetCurrentVersion(2, 4, 6, 19577);
        checker_->SetProduct(4);
        checker_->SetLanguage(1);
        checker_->SetPlatform(MRBUpdateLib::kPlatformLinux);
    }

    std::vector<int32_t> NewVersion() const {
        std::vector<int32_t> version(4);
        checker_->GetNewVersion(version[0], version[1], version[2], version[3]);
        return version;
    }

    bool TemporaryFolderIsEmpty() const { return std::filesystem::is_empty(temporary_.Path()); }

    ScopedProxyVariablesUnset noProxies_;
    ScopedTempDir temporary_;
    ScopedEnv tmpdir_{"TMPDIR", temporary_.Path().string()};
    LocalHttpServer server_;
    std::unique_ptr<CUpdateChecker> checker_;
};

struct SelectionCase {
    const char* name;
    std::vector<std::string> entries;
    int32_t product;
    int32_t language;
    int32_t state;
    std::vector<int32_t> version;
    const char* updateUrl;
    const char* infoUrl;
};

TEST_F(UpdateCheckerTest, ChoosesTheNewestMatchingEntry) {
    const std::vector<int32_t> none{-1, -1, -1, -1};
    const SelectionCase cases[] = {
        {"equal version",
         {Dravik("2.4.6.19577", Urls("same"))},
         4,
         1,
         MRBUpdateLib::UPDATE_STATE_NO_UPDATE,
         none,
         "",
         ""},
        {"lower first",
         {Dravik("3.0.5.0", Urls("305")), Dravik("3.1.0.0", Urls("310"))},
         4,
         1,
         MRBUpdateLib::UPDATE_STATE_AVAILABLE,
         {3, 1, 0, 0},
         "http://dl.example/310",
         "https://info.example/310"},
        {"higher first",
         {Dravik("3.1.0.0", Urls("310")), Dravik("3.0.5.0", Urls("305"))},
         4,
         1,
         MRBUpdateLib::UPDATE_STATE_AVAILABLE,
         {3, 1, 0, 0},
         "http://dl.example/310",
         "https://info.example/310"},
        {"lang * for DE",
         {Dravik("3.0.0.0", Urls("a"))},
         4,
         0,
         MRBUpdateLib::UPDATE_STATE_AVAILABLE,
         {3, 0, 0, 0},
         "http://dl.example/a",
         "https://info.example/a"},
        {"lang EN for DE",
         {Dravik("3.0.0.0", Urls("a"), "lang=\"EN\"")},
         4,
         0,
         MRBUpdateLib::UPDATE_STATE_NO_UPDATE,
         none,
         "",
         ""},
        {"lang EN for EN",
         {Dravik("3.0.0.0", Urls("a"), "lang=\"EN\"")},
         4,
         1,
         MRBUpdateLib::UPDATE_STATE_AVAILABLE,
         {3, 0, 0, 0},
         "http://dl.example/a",
         "https://info.example/a"},
        {"lang de,en for DE",
         {Dravik("3.0.0.0", Urls("a"), "lang=\"de,en\"")},
         4,
         0,
         MRBUpdateLib::UPDATE_STATE_AVAILABLE,
         {3, 0, 0, 0},
         "http://dl.example/a",
         "https://info.example/a"},
        {"lang de,en for EN",
         {Dravik("3.0.0.0", Urls("a"), "lang=\"de,en\"")},
         4,
         1,
         MRBUpdateLib::UPDATE_STATE_AVAILABLE,
         {3, 0, 0, 0},
         "http://dl.example/a",
         "https://info.example/a"},
        {"lang empty",
         {Dravik("3.0.0.0", Urls("a"), "lang=\"\"")},
         4,
         0,
         MRBUpdateLib::UPDATE_STATE_AVAILABLE,
         {3, 0, 0, 0},
         "http://dl.example/a",
         "https://info.example/a"},
        {"lang absent",
         {Dravik("3.0.0.0", Urls("a"), "")},
         4,
         1,
         MRBUpdateLib::UPDATE_STATE_AVAILABLE,
         {3, 0, 0, 0},
         "http://dl.example/a",
         "https://info.example/a"},
        {"lower-case name and platform",
         {Entry("name=\"dravik\" platform=\"linux\" version=\"3.0.0.0\"", Urls("a"))},
         4,
         1,
         MRBUpdateLib::UPDATE_STATE_AVAILABLE,
         {3, 0, 0, 0},
         "http://dl.example/a",
         "https://info.example/a"},
        {"Product element and WIN32 skipped",
         {"<Product name=\"DRAVIK\" platform=\"LINUX\" version=\"9.0.0.0\"/>",
          Entry("name=\"DRAVIK\" platform=\"WIN32\" version=\"8.0.0.0\"", Urls("win"))},
         4,
         1,
         MRBUpdateLib::UPDATE_STATE_NO_UPDATE,
         none,
         "",
         ""},
        {"an earlier entry's InfoURL is not kept",
         {Dravik("3.0.0.0", Urls("old")), Dravik("3.1.0.0", "<UpdateURL>http://dl.example/new</UpdateURL>")},
         4,
         1,
         MRBUpdateLib::UPDATE_STATE_AVAILABLE,
         {3, 1, 0, 0},
         "http://dl.example/new",
         ""},
        {"unsafe addresses dropped",
         {Dravik("3.0.0.0", "<UpdateURL>file:///bin/sh</UpdateURL><InfoURL>http://a b/</InfoURL>")},
         4,
         1,
         MRBUpdateLib::UPDATE_STATE_AVAILABLE,
         {3, 0, 0, 0},
         "",
         ""},
        {"unknown product",
         {Dravik("3.0.0.0", Urls("a"))},
         6,
         1,
         MRBUpdateLib::UPDATE_STATE_UNKNOWN_PRODUCT,
         none,
         "",
         ""},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        server_.Serve(kListPath, List(c.entries));
        checker_->SetProduct(c.product);
        checker_->SetLanguage(c.language);
        EXPECT_EQ(checker_->Check(), 0);
        EXPECT_EQ(checker_->GetState(), c.state);
        EXPECT_EQ(NewVersion(), c.version);
        EXPECT_STREQ(checker_->GetUpdateURL(), c.updateUrl);
        EXPECT_STREQ(checker_->GetInfoURL(), c.infoUrl);
    }
    EXPECT_THAT(server_.RequestLines(),
                testing::Each(testing::MatchesRegex(
                    R"(GET /download/update-file-list\.xml\?NoCache=[0-9]+ HTTP/1\.1)")));
    EXPECT_TRUE(TemporaryFolderIsEmpty());
}

TEST_F(UpdateCheckerTest, APlatformOutOfRangeLeavesTheCheckRunning) {
    server_.Serve(kListPath, List({Dravik("3.0.0.0", Urls("a"))}));
    checker_->SetPlatform(4);
    EXPECT_EQ(checker_->Check(), 0);
    EXPECT_EQ(checker_->GetState(), MRBUpdateLib::UPDATE_STATE_RUNNING);
}

TEST_F(UpdateCheckerTest, AddressesOfAnEarlierCheckAreNotKept) {
    server_.Serve(kListPath, List({Dravik("3.0.0.0", Urls("first"))}));
    ASSERT_EQ(checker_->Check(), 0);
    ASSERT_STREQ(checker_->GetInfoURL(), "https://info.example/first");
    server_.Serve(kListPath, List({Dravik("3.0.0.0", "<UpdateURL>http://dl.example/second</UpdateURL>")}));
    ASSERT_EQ(checker_->Check(), 0);
    EXPECT_STREQ(checker_->GetUpdateURL(), "http://dl.example/second");
    EXPECT_STREQ(checker_->GetInfoURL(), "");
}

TEST(UpdateVersionTest, PartsFillFromTheRightAndClamp) {
    const struct {
        const char* text;
        std::vector<int32_t> parts;
    } cases[] = {
        {"2.4.6.19577", {2, 4, 6, 19577}},
        {"3.1", {3, 0, 0, 1}},
        {"7", {0, 0, 0, 7}},
        {"", {0, 0, 0, 0}},
        {"1.2.3.4.5", {1, 2, 3, 4}},
        {"99999999999.0.0.-99999999999", {INT32_MAX, 0, 0, INT32_MIN}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t parts[4];
        MRBUpdateLib::ParseVersion(c.text, parts);
        EXPECT_EQ(std::vector<int32_t>(std::begin(parts), std::end(parts)), c.parts);
    }
}

TEST_F(UpdateCheckerTest, FailuresReportTheirCodeAndLeaveNoFile) {
    const std::string closed = "http://127.0.0.1:" + std::to_string(ClosedPort());
    const struct {
        const char* name;
        std::string server;
        std::optional<std::string> body;
        bool chunked;
        std::optional<int32_t> code;
    } cases[] = {
        {"404", server_.Url(""), std::nullopt, false, kObjectNotFound},
        {"refused", closed, std::nullopt, false, kCannotConnect},
        {"malformed", server_.Url(""), std::string("<products><product>"), false, std::nullopt},
        {"empty", server_.Url(""), std::string(), false, std::nullopt},
        {"entity declarations", server_.Url(""),
         std::string("<!DOCTYPE products [<!ENTITY e \"x\">]><products><product lang=\"&e;\"/></products>"),
         false, static_cast<int32_t>(platform::ERROR_INVALID_DATA)},
        {"over the cap, sized", server_.Url(""), std::string(1024 * 1024 + 1, ' '), false,
         MRBXmlLib::kDownloadTooLarge},
        {"over the cap, unsized", server_.Url(""), std::string(1024 * 1024 + 1, ' '), true,
         MRBXmlLib::kDownloadTooLarge},
        {"ftp", "ftp://127.0.0.1:" + std::to_string(ClosedPort()), std::nullopt, false, kInvalidUrl},
    };
    // The 404 comes first, while nothing is registered under the list's path.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.body) {
            server_.Serve(kListPath, *c.body, c.chunked);
        }
        NewChecker(c.server);
        const int32_t code = checker_->Check();
        if (c.code) {
            EXPECT_EQ(code, *c.code);
        } else {
            EXPECT_NE(code, 0);
        }
        EXPECT_EQ(checker_->GetLastError().GetCode(), code);
        EXPECT_EQ(checker_->GetState(), MRBUpdateLib::UPDATE_STATE_ERROR);
        EXPECT_EQ(NewVersion(), (std::vector<int32_t>{-1, -1, -1, -1}));
        EXPECT_TRUE(TemporaryFolderIsEmpty());
    }
}

// The origin listens nowhere, so only a check that goes through the proxy can succeed.
class UpdateCheckerProxyTest : public UpdateCheckerTest {
protected:
    UpdateCheckerProxyTest() {
        NewChecker(origin_);
        proxy_.Serve(kListPath, List({Dravik("3.0.0.0", Urls("a"))}));
    }

    std::string origin_ = "http://127.0.0.1:" + std::to_string(ClosedPort());
    LocalHttpServer proxy_;
};

TEST_F(UpdateCheckerProxyTest, AnEnteredProxyGetsTheAbsoluteAddressEvenUnderNoProxy) {
    const ScopedEnv noProxy("no_proxy", "*");
    const ScopedEnv noProxyUpper("NO_PROXY", "*");
    checker_->SetProxyHost("127.0.0.1");
    checker_->SetProxyPort(proxy_.Port());
    EXPECT_EQ(checker_->Check(), 0);
    EXPECT_EQ(checker_->GetState(), MRBUpdateLib::UPDATE_STATE_AVAILABLE);
    ASSERT_EQ(proxy_.RequestLines().size(), 1u);
    EXPECT_THAT(proxy_.RequestLines()[0],
                testing::StartsWith("GET " + origin_ + "/download/update-file-list.xml?NoCache="));

    // No host: the next check goes to the origin directly and finds it closed.
    checker_->SetProxyHost("");
    EXPECT_EQ(checker_->Check(), kCannotConnect);
    EXPECT_EQ(proxy_.RequestLines().size(), 1u);
}

TEST_F(UpdateCheckerProxyTest, TheSystemProxyComesFromTheEnvironment) {
    const ScopedEnv httpProxy("http_proxy", "http://127.0.0.1:" + std::to_string(proxy_.Port()) + "/");
    int32_t port = 0;
    plx::CAStr host;
    ASSERT_EQ(MRBUpdateLib::GetSystemProxy(port, host), 0);
    checker_->SetProxyHost(host.c_str());
    checker_->SetProxyPort(port);
    EXPECT_EQ(checker_->Check(), 0);
    EXPECT_EQ(proxy_.RequestLines().size(), 1u);
}

TEST_F(UpdateCheckerProxyTest, ABadProxyHostIsRefusedBeforeConnecting) {
    checker_->SetProxyHost("127.0.0.1/evil");
    checker_->SetProxyPort(proxy_.Port());
    EXPECT_EQ(checker_->Check(), kInvalidArgument);
    checker_->SetProxyHost("127.0.0.1");
    checker_->SetProxyPort(99999);
    EXPECT_EQ(checker_->Check(), kInvalidArgument);
    EXPECT_TRUE(proxy_.RequestLines().empty());
}

TEST_F(UpdateCheckerTest, AHeldAnswerIsAbortedPromptly) {
    server_.Serve(kListPath, List({}));
    server_.Hold();
    auto result = std::async(std::launch::async, [this] { return checker_->Check(); });
    while (server_.RequestLines().empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const auto start = std::chrono::steady_clock::now();
    checker_->Abort();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_EQ(result.get(), kAborted);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    server_.Release();
}

TEST(SystemProxyTest, ReadsTheEnvironmentAsAddresses) {
    const struct {
        std::optional<std::string> lower;
        std::optional<std::string> upper;
        int32_t result;
        const char* host;
        int32_t port;
    } cases[] = {
        {"http://proxy.local:3128/", std::nullopt, 0, "proxy.local", 3128},
        {"proxy.local:8080", std::nullopt, 0, "proxy.local", 8080},
        {"HTTP://proxy.local", std::nullopt, 0, "proxy.local", 0},
        {"http://[::1]:3128", std::nullopt, 0, "[::1]", 3128},
        {std::nullopt, "http://upper.local:81", 0, "upper.local", 81},
        {"http://lower.local:1", "http://upper.local:2", 0, "lower.local", 1},
        {"http://user:secret@proxy.local:3128/", std::nullopt, 1359, "", 0},
        {"socks5://proxy.local:1080", std::nullopt, 1359, "", 0},
        {"http://proxy.local:99999", std::nullopt, 1359, "", 0},
        {"http://proxy.local:3128/path", std::nullopt, 1359, "", 0},
        {std::nullopt, std::nullopt, 1359, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lower.value_or("-") + " " + c.upper.value_or("-"));
        const ScopedEnv lower("http_proxy", c.lower);
        const ScopedEnv upper("HTTP_PROXY", c.upper);
        int32_t port = -1;
        plx::CAStr host("stale");
        EXPECT_EQ(MRBUpdateLib::GetSystemProxy(port, host), c.result);
        EXPECT_STREQ(host.c_str(), c.host);
        EXPECT_EQ(port, c.port);
    }
    const ScopedEnv http("http_proxy", "http://plain.local:1");
    const ScopedEnv https("https_proxy", "http://secure.local:2");
    int32_t port = 0;
    plx::CAStr host;
    EXPECT_EQ(MRBUpdateLib::GetSystemProxy(port, host, true), 0);
    EXPECT_STREQ(host.c_str(), "secure.local");
}

TEST(SystemProxyTest, ProxyAddressForOneCheck) {
    const struct {
        const char* host;
        int32_t port;
        std::optional<std::string> url;
    } cases[] = {
        {"proxy.local", 3128, "http://proxy.local:3128/"},
        {"proxy.local", 0, "http://proxy.local:80/"},
        {"[::1]", 8080, "http://[::1]:8080/"},
        {"", 3128, std::nullopt},
        {"a b", 1, std::nullopt},
        {"h:1", 1, std::nullopt},
        {"user@h", 1, std::nullopt},
        {"h#x", 1, std::nullopt},
        {"proxy.local", 65536, std::nullopt},
        {"proxy.local", -1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(MRBUpdateLib::ProxyUrl(c.host, c.port), c.url);
    }
}

} // namespace
