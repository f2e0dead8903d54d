/*
 * Checks what a new CDocumentSettings holds, both after construction and after SetDefaults resets
 * a filled document. It also checks how the log folder is derived. ExpectNewDocumentDefaults holds
 * the shared expectations. Each test sets HOME first, because a file record takes its path from
 * the home folder when it is constructed.
 */
#include "app/document/DocumentSettings.h"
#include "app/document/FileSettings.h"
#include "foundation/util/Path.h"
#include "foundation/util/SystemPath.h"

#include "tests/app/DocumentTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

using app_test::Text;

// The new-document defaults: where they differ from a file's missing-attribute defaults
// (handshakes, log file) is where a mix-up would show.
void ExpectNewDocumentDefaults(const CDocumentSettings& document) {
    const CCommonSettings& common = document.Common;
    EXPECT_EQ(0, common.AutoStart);
    EXPECT_EQ(0, common.StartMinimized);
    EXPECT_EQ(0, common.SystemTray);
    EXPECT_EQ(1, common.ShowSimulateData);
    EXPECT_EQ("", Text(common.Password));
    EXPECT_EQ(1, common.DisplayData);
    EXPECT_EQ(0, common.DisplayHexData);
    EXPECT_EQ(0, common.LockInterfaceSettings);
    EXPECT_EQ(0, common.LockPreferences);
    // Checked because the SetDefaults test starts from a document with a password, which must come
    // back unprotected.
    EXPECT_FALSE(document.IsProtected());

    const CVarnexSettings& varnex = document.Varnex;
    // Baud, data and stop bits, parity, host and service are held as text. The other fields are
    // numbers.
    EXPECT_EQ("9600", Text(varnex.Baud));
    EXPECT_EQ(3, varnex.IOType);
    EXPECT_EQ(1, varnex.COMPort);
    EXPECT_EQ("8", Text(varnex.Data));
    EXPECT_EQ("1", Text(varnex.Stop));
    EXPECT_EQ("N", Text(varnex.Parity));
    EXPECT_EQ("localhost", Text(varnex.Host));
    EXPECT_EQ("80", Text(varnex.Service));
    EXPECT_EQ(1, varnex.KeepAlive);
    EXPECT_EQ(60000, varnex.KeepAliveTime);
    EXPECT_EQ("00:00:00:00:00:00", Text(varnex.BTHHost));
    EXPECT_EQ("0", Text(varnex.BTHService));
    EXPECT_EQ(1, varnex.XOnXOff);
    EXPECT_EQ(1, varnex.RtsCts);
    EXPECT_EQ(1, varnex.DtrDsr);
    EXPECT_EQ(1, varnex.Recover);
    EXPECT_EQ(100, varnex.NoOfBytes);
    EXPECT_EQ(100, varnex.Timeout);
    EXPECT_EQ(0, varnex.Timeout_Infinite);
    EXPECT_EQ(0, varnex.UseDelimiter);
    EXPECT_EQ(0, varnex.IncludeDelimiter);
    EXPECT_EQ("", Text(varnex.Delimiter));
    EXPECT_EQ(5, varnex.ConnectionRetries);
    EXPECT_EQ(1000, varnex.ConnectionRetryDelay);
    EXPECT_EQ(0, varnex.TraceLevel);

    const CFileSettings& file = document.File;
    EXPECT_EQ(0, file.Enabled);
    EXPECT_EQ("/home/operator/", Text(file.Path)); // the user's home folder
    EXPECT_EQ("LOG", Text(file.Extension));
    EXPECT_EQ("%mm", Text(file.Name));
    EXPECT_EQ(300, file.Interval);

    EXPECT_EQ(0, document.HotKey.Enabled);
    EXPECT_EQ(120, document.HotKey.VKey);
    EXPECT_EQ(0, document.HotKey.KeyModifierFlags);

    EXPECT_EQ(1, document.JavaScript.Enabled);
    EXPECT_EQ(0, document.JavaScript.TraceLevel);
}

TEST(NewDocumentDefaultsTest, ConstructionGivesTheNewDocumentDefaultsWithoutScripts) {
    // With HOME fixed, the log path checked below is known.
    testing_support::ScopedEnv home("HOME", "/home/operator");
    const CDocumentSettings document;
    ExpectNewDocumentDefaults(document);
    // Construction alone reads no library, so every section stays empty.
    for (std::size_t index = 0; index < settings::kScriptSectionCount; ++index) {
        EXPECT_EQ("", Text(document.JavaScript.Section(index)));
    }
}

TEST(NewDocumentDefaultsTest, SetDefaultsResetsEveryRecordAndTakesTheDefaultSample) {
    testing_support::ScopedEnv home("HOME", "/home/operator");
    // Starts from a document with values everywhere, so a record that SetDefaults skipped would
    // show.
    CDocumentSettings document = app_test::GoldenDocument("secret");
    // Off, against the default of 1.
    document.Varnex.XOnXOff = 0;
    document.SetDefaults();
    ExpectNewDocumentDefaults(document);
    // The shipped library next to the test program.
    EXPECT_EQ("// OnStart runs once when the acquisition has started.\n", Text(document.JavaScript.OnStart));
}

// A new document logs into the home folder the configuration folder is found in, held like every
// other file name in the program's ANSI text.
TEST(NewDocumentDefaultsTest, TheLogFolderIsTheHomeFolder) {
    // The home folder from the password database is the expected answer when HOME is empty or
    // unset.
    const passwd* account = getpwuid(geteuid());
    ASSERT_NE(account, nullptr);
    plx::CAStr accountFolder = plx::FromSystemPath(account->pw_dir);
    // Converted as the program converts system paths and given a trailing separator, so it
    // compares with the record's text.
    const std::string accountHome = Text(plx::AppendBackslash(accountFolder));
    const struct {
        std::optional<std::string> home;
        std::string path;
    } cases[] = {
        {"/home/operator", "/home/operator/"},
        {"/home/operator/", "/home/operator/"},
        {"/home/j\xC3\xBCrgen", "/home/j\xFCrgen/"}, // UTF-8 from the system, Windows-1252 in the record
        {"", accountHome},
        {std::nullopt, accountHome},
    };
    // A HOME with or without its trailing slash gives the same folder. An empty HOME behaves as
    // unset.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home.value_or("<unset>"));
        const testing_support::ScopedEnv home("HOME", c.home);
        // A fresh record on each pass, since its path is taken at construction.
        EXPECT_EQ(Text(CFileSettings().Path), c.path);
    }
}

} // namespace
