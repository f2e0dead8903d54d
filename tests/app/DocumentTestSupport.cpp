/*
 * Helpers shared by the document tests: byte-exact file reading and writing, golden-file lookup, a
 * populated reference document and a field-by-field comparison of two documents. Strings pass
 * through Text, so gtest compares and prints their contents rather than pointers. GoldenDocument
 * and ExpectSameSettings cover the same named fields, so a document built by one and read back can
 * be checked by the other.
 */
#include "tests/app/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace app_test {

// Built from the pointer and the length, so text after an embedded NUL still counts in
// comparisons.
std::string Text(const plx::CAStr& text) {
    return std::string(text.c_str(), static_cast<std::size_t>(text.GetLength()));
}

std::string ReadFileText(const std::filesystem::path& path) {
    // Binary mode keeps carriage returns as stored; a missing file yields an empty string rather
    // than an error.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

void WriteFileText(const std::filesystem::path& path, const std::string& text) {
    // Truncation replaces any earlier content; on a failed write the assertion ends only this
    // helper, so a caller that must stop should check HasFatalFailure.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    ASSERT_TRUE(file.good()) << path;
}

std::filesystem::path GoldenPath(const char* name) {
    // Golden files resolve under the directory named by APP_TEST_GOLDEN_DIR, whatever the working
    // directory is.
    return std::filesystem::path(APP_TEST_GOLDEN_DIR) / name;
}

std::string GoldenText(const char* name) {
    return ReadFileText(GoldenPath(name));
}

// Sets each field that ExpectSameSettings reads by name, with password as the only input, so the
// same document can be built protected or not.
CDocumentSettings GoldenDocument(const char* password) {
    CDocumentSettings document;
    CCommonSettings& common = document.Common;
    common.AutoStart = 1;
    common.StartMinimized = 0;
    common.ShowSimulateData = 1;
    common.SystemTray = 1;
    common.DisplayData = 1;
    common.DisplayHexData = 0;
    common.Password = password;
    // Set in both: an unprotected document must not store them.
    common.LockInterfaceSettings = 1;
    common.LockPreferences = 0;

    CVarnexSettings& varnex = document.Varnex;
    varnex.Baud = "19200";
    varnex.IOType = 5;
    varnex.COMPort = 2;
    varnex.Data = "7";
    varnex.Stop = "2";
    varnex.Parity = "E";
    varnex.Host = "192.168.1.20";
    varnex.Service = "4001";
    varnex.KeepAlive = 1;
    varnex.KeepAliveTime = 30000;
    varnex.BTHHost = "00:11:22:AA:BB:CC";
    varnex.BTHService = "3";
    varnex.XOnXOff = 0;
    varnex.RtsCts = 1;
    varnex.DtrDsr = 0;
    varnex.Recover = 1;
    varnex.NoOfBytes = 64;
    varnex.Timeout = 250;
    varnex.Timeout_Infinite = 0;
    varnex.UseDelimiter = 1;
    varnex.IncludeDelimiter = 0;
    // The doubled backslashes mean the setting holds the escape text itself as characters, not the
    // control bytes.
    varnex.Delimiter = "\\x0d\\x0a";
    varnex.ConnectionRetries = 3;
    varnex.ConnectionRetryDelay = 2000;
    varnex.TraceLevel = 5;

    CFileSettings& file = document.File;
    file.Enabled = 1;
    file.Path = "/var/log/dravik/";
    file.Name = "scan_%mm";
    file.Extension = "TXT";
    file.Interval = 600;

    document.HotKey.Enabled = 1;
    document.HotKey.VKey = 120;
    document.HotKey.KeyModifierFlags = 9;

    CJavaScriptSettings& scripts = document.JavaScript;
    scripts.Enabled = 1;
    scripts.TraceLevel = 1;
    // Some sections are empty and some hold one line ending in a line feed, so both forms are
    // compared.
    scripts.Global = "var n = 0;\n";
    scripts.OnStart = "";
    scripts.OnData = "SendKeyStrokes(DATA + \"{ENTER}\");\n";
    scripts.OnStop = "";
    scripts.OnHotkey = "n = 0;\n";
    scripts.OnTimer = "";
    return document;
}

// Uses EXPECT rather than ASSERT, so every differing field is reported in one run, not just the
// first.
void ExpectSameSettings(const CDocumentSettings& expected, const CDocumentSettings& actual) {
    const CCommonSettings& ec = expected.Common;
    const CCommonSettings& ac = actual.Common;
    EXPECT_EQ(ec.AutoStart, ac.AutoStart);
    EXPECT_EQ(ec.StartMinimized, ac.StartMinimized);
    EXPECT_EQ(ec.SystemTray, ac.SystemTray);
    EXPECT_EQ(ec.ShowSimulateData, ac.ShowSimulateData);
    EXPECT_EQ(Text(ec.Password), Text(ac.Password));
    EXPECT_EQ(ec.DisplayData, ac.DisplayData);
    EXPECT_EQ(ec.DisplayHexData, ac.DisplayHexData);
    EXPECT_EQ(ec.LockInterfaceSettings, ac.LockInterfaceSettings);
    EXPECT_EQ(ec.LockPreferences, ac.LockPreferences);

    const CVarnexSettings& ev = expected.Varnex;
    const CVarnexSettings& av = actual.Varnex;
    EXPECT_EQ(Text(ev.Baud), Text(av.Baud));
    EXPECT_EQ(ev.IOType, av.IOType);
    EXPECT_EQ(ev.COMPort, av.COMPort);
    EXPECT_EQ(Text(ev.Data), Text(av.Data));
    EXPECT_EQ(Text(ev.Stop), Text(av.Stop));
    EXPECT_EQ(Text(ev.Parity), Text(av.Parity));
    EXPECT_EQ(Text(ev.Host), Text(av.Host));
    EXPECT_EQ(Text(ev.Service), Text(av.Service));
    EXPECT_EQ(ev.KeepAlive, av.KeepAlive);
    EXPECT_EQ(ev.KeepAliveTime, av.KeepAliveTime);
    EXPECT_EQ(Text(ev.BTHHost), Text(av.BTHHost));
    EXPECT_EQ(Text(ev.BTHService), Text(av.BTHService));
    EXPECT_EQ(ev.XOnXOff, av.XOnXOff);
    EXPECT_EQ(ev.RtsCts, av.RtsCts);
    EXPECT_EQ(ev.DtrDsr, av.DtrDsr);
    EXPECT_EQ(ev.Recover, av.Recover);
    EXPECT_EQ(ev.NoOfBytes, av.NoOfBytes);
    EXPECT_EQ(ev.Timeout, av.Timeout);
    EXPECT_EQ(ev.Timeout_Infinite, av.Timeout_Infinite);
    EXPECT_EQ(ev.UseDelimiter, av.UseDelimiter);
    EXPECT_EQ(ev.IncludeDelimiter, av.IncludeDelimiter);
    EXPECT_EQ(Text(ev.Delimiter), Text(av.Delimiter));
    EXPECT_EQ(ev.ConnectionRetries, av.ConnectionRetries);
    EXPECT_EQ(ev.ConnectionRetryDelay, av.ConnectionRetryDelay);
    EXPECT_EQ(ev.TraceLevel, av.TraceLevel);

    const CFileSettings& ef = expected.File;
    const CFileSettings& af = actual.File;
    EXPECT_EQ(ef.Enabled, af.Enabled);
    EXPECT_EQ(Text(ef.Path), Text(af.Path));
    EXPECT_EQ(Text(ef.Extension), Text(af.Extension));
    EXPECT_EQ(Text(ef.Name), Text(af.Name));
    EXPECT_EQ(ef.Interval, af.Interval);

    EXPECT_EQ(expected.HotKey.Enabled, actual.HotKey.Enabled);
    EXPECT_EQ(expected.HotKey.VKey, actual.HotKey.VKey);
    EXPECT_EQ(expected.HotKey.KeyModifierFlags, actual.HotKey.KeyModifierFlags);

    EXPECT_EQ(expected.JavaScript.Enabled, actual.JavaScript.Enabled);
    EXPECT_EQ(expected.JavaScript.TraceLevel, actual.JavaScript.TraceLevel);
    // Walks the script sections by index and tags each mismatch with its name from
    // settings::kScriptSections, so a newly added section is compared without any change here.
    for (std::size_t index = 0; index < settings::kScriptSectionCount; ++index) {
        EXPECT_EQ(Text(expected.JavaScript.Section(index)), Text(actual.JavaScript.Section(index)))
            << settings::kScriptSections[index].name;
    }
}

} // namespace app_test
