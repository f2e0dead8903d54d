/*
 * Loads documents through XmlDOMDocument::Load from a local HTTP server. The fixture clears proxy
 * use and points TMPDIR at a scratch folder, so every download lands where the tests can see it.
 * Each case checks Load's result, the root or the error record, and that no temporary file is left
 * behind.
 */
#include "foundation/xml/XmlDOMDocument.h"

#include "foundation/xml/UrlDownload.h"

#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using MRBXmlLib::XmlDOMDocument;
using MRBXmlLib::XmlDOMNode;
using testing_support::ClosedPort;
using testing_support::LocalHttpServer;
using testing_support::ScopedEnv;
using testing_support::ScopedTempDir;

constexpr char kList[] = "<?xml version=\"1.0\"?>\n<Products><Product code=\"DRAVIK\"/></Products>\n";
// Results Load returns for a missing resource and for a refused connection.
constexpr int32_t kObjectNotFound = static_cast<int32_t>(0x800C0006u);
constexpr int32_t kCannotConnect = static_cast<int32_t>(0x800C0004u);

class XmlHttpLoadTest : public testing::Test {
protected:
    // Returns an empty string when the document has no root element.
    std::string RootName() const {
        XmlDOMNode root;
        plx::CAStr name;
        return document_.GetRootElement(root) ? root.GetName(name) : "";
    }

    // Downloads land in the temporary folder and must be gone afterwards.
    bool TemporaryFolderIsEmpty() const { return std::filesystem::is_empty(temporary_.Path()); }

    // Requests to 127.0.0.1 never go through a proxy the environment may name.
    ScopedEnv noProxy_{"no_proxy", "*"};
    ScopedEnv noProxyUpper_{"NO_PROXY", "*"};
    ScopedTempDir temporary_;
    // Members are constructed in declaration order, so temporary_ already exists when its path is
    // put into TMPDIR.
    ScopedEnv tmpdir_{"TMPDIR", temporary_.Path().string()};
    LocalHttpServer server_;
    XmlDOMDocument document_;
    plx::CErrorInfo record_;
};

// Runs once with a sized body and once chunked; a request count of 1 shows each Load downloads
// only once.
TEST_F(XmlHttpLoadTest, AnAddressIsDownloadedOnceAndLoaded) {
    for (const bool chunked : {false, true}) {
        SCOPED_TRACE(chunked ? "chunked" : "sized");
        const std::string path = chunked ? "/chunked.xml" : "/sized.xml";
        server_.Serve(path, kList, chunked);
        EXPECT_EQ(document_.Load(server_.Url(path).c_str(), &record_), 0);
        EXPECT_EQ(RootName(), "Products");
        EXPECT_EQ(server_.RequestCount(path), 1);
        EXPECT_TRUE(TemporaryFolderIsEmpty());
    }
}

// The record's details must begin with "Filename: " followed by the address and a space.
TEST_F(XmlHttpLoadTest, AMissingResourceGivesTheDownloadsResult) {
    EXPECT_EQ(document_.Load(server_.Url("/missing.xml").c_str(), &record_), kObjectNotFound);
    EXPECT_FALSE(document_.IsValid());
    EXPECT_EQ(record_.GetCode(), kObjectNotFound);
    EXPECT_EQ(
        std::string(record_.GetDetails().c_str()).rfind("Filename: " + server_.Url("/missing.xml") + " ", 0),
        0U);
    EXPECT_TRUE(TemporaryFolderIsEmpty());
}

// The server never ends the body, so the download stops at its limit, returns kDownloadTooLarge
// after one request, and discards the partial file.
TEST_F(XmlHttpLoadTest, ABodyWithoutEndIsCutAtItsLimitAndLeavesNoFile) {
    server_.ServeEndless("/endless.xml");
    EXPECT_EQ(document_.Load(server_.Url("/endless.xml").c_str(), &record_), MRBXmlLib::kDownloadTooLarge);
    EXPECT_FALSE(document_.IsValid());
    EXPECT_EQ(record_.GetCode(), MRBXmlLib::kDownloadTooLarge);
    EXPECT_STREQ(record_.GetMessage(), "The document is larger than 64 MiB and was not loaded.");
    EXPECT_EQ(server_.RequestCount("/endless.xml"), 1);
    EXPECT_TRUE(TemporaryFolderIsEmpty());
}

// A document declaring an entity is refused with code 13 before the entity is expanded.
TEST_F(XmlHttpLoadTest, ADownloadedDocumentDeclaringEntitiesIsRefused) {
    server_.Serve("/entities.xml", "<!DOCTYPE r [<!ENTITY e \"x\">]><r a=\"&e;\"/>");
    EXPECT_EQ(document_.Load(server_.Url("/entities.xml").c_str(), &record_), 13);
    EXPECT_STREQ(record_.GetMessage(), "entity declarations are not allowed");
    EXPECT_TRUE(TemporaryFolderIsEmpty());
}

// The upper-case scheme still leads to a connection attempt, and the closed port yields
// kCannotConnect.
TEST_F(XmlHttpLoadTest, AnHttpsAddressNobodyAnswersFailsToConnect) {
    const std::string address = "HTTPS://127.0.0.1:" + std::to_string(ClosedPort()) + "/products.xml";
    EXPECT_EQ(document_.Load(address.c_str(), &record_), kCannotConnect);
    EXPECT_FALSE(document_.IsValid());
    EXPECT_TRUE(TemporaryFolderIsEmpty());
}

} // namespace
