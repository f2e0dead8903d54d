/*
 * Tests configuration_file::Write and Read, which store a CDocumentSettings as XML: a root element
 * holds a Configuration element with one child for each of the five settings records. The fixture
 * writes to a fresh temporary folder and reads back from text placed there, and golden files pin
 * the exact bytes of an unprotected document and of one protected by a password. A protected
 * document carries a scrambled password and a checksum over its Configuration element, so a
 * hand-edited protected file is Refused, while an edited unprotected one still loads. Refused and
 * Unreadable reads leave the passed document as it was. When a setting cannot be held in XML,
 * Write returns 13 with a message naming the field and keeps the old file.
 */
#include "app/document/ConfigurationFile.h"

#include "foundation/util/Base64.h"
#include "foundation/util/TextScrambler.h"
#include "foundation/xml/XmlDOMDocument.h"
#include "tests/app/DocumentTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using app_test::ExpectSameSettings;
using app_test::GoldenDocument;
using app_test::GoldenText;
using app_test::Text;
using configuration_file::ReadResult;

// The key the writer scrambles the password with; the test scrambles with it too and searches the
// file for the result.
constexpr const char* kPasswordKey = "(Q) 1987-2003 Pellucid Amber Lantern Forges";

class ConfigurationFileTest : public testing::Test {
protected:
    // Every file of a test lives in folder_, a folder of its own for each test.
    std::string PathOf(const char* name) const { return (folder_.Path() / name).string(); }

    std::string WriteDocument(const CDocumentSettings& document, const char* name = "written.DKI") {
        plx::CErrorInfo error;
        const std::string path = PathOf(name);
        // Write returns 0 on success; the bytes written are returned so they can be compared.
        EXPECT_EQ(0, configuration_file::Write(path.c_str(), document, error)) << error.GetMessage();
        return app_test::ReadFileText(path);
    }

    ReadResult ReadText(const std::string& text, CDocumentSettings& document) {
        const std::string path = PathOf("read.DKI");
        // Read takes a path, so the text goes through read.DKI, which each call overwrites.
        app_test::WriteFileText(path, text);
        plx::CErrorInfo error;
        return configuration_file::Read(path.c_str(), document, error);
    }

    // A document file whose "Configuration" holds the given elements.
    static std::string DocumentWith(const std::string& elements) {
        // The minimal document shape Read accepts, with no checksum and so unprotected.
        return "<?xml version=\"1.0\"?>\n<root><Configuration>" + elements + "</Configuration></root>\n";
    }

    // Gives an edited protected file the checksum of its new content, as the writer would.
    static void ResignDocument(const std::string& path) {
        MRBXmlLib::XmlDOMDocument file;
        plx::CErrorInfo error;
        MRBXmlLib::XmlDOMNode root;
        MRBXmlLib::XmlDOMNode configuration;
        ASSERT_EQ(0, file.Load(path.c_str(), &error)) << error.GetMessage();
        ASSERT_TRUE(file.GetRootElement(root));
        ASSERT_TRUE(root.GetChild("Configuration", configuration, false));
        // Removed first, so ComputeChecksum sees the element as the writer did before it added the
        // attribute.
        configuration.RemoveAttribute("Checksum");
        plx::CAStr checksum;
        ASSERT_TRUE(configuration_file::ComputeChecksum(configuration, checksum));
        ASSERT_TRUE(configuration.SetAttribute("Checksum", checksum.c_str()));
        ASSERT_EQ(0, file.Save(path.c_str(), &error, true));
    }

    testing_support::ScopedTempDir folder_;
};

struct GoldenCase {
    const char* password;
    const char* file;
};

// Each test below runs once for the unprotected golden file and once for the protected one.
class GoldenFileTest : public ConfigurationFileTest, public testing::WithParamInterface<GoldenCase> {};

INSTANTIATE_TEST_SUITE_P(Documents, GoldenFileTest,
                         testing::Values(GoldenCase{"", "unprotected.DKI"},
                                         GoldenCase{"secret", "protected.DKI"}));

// The attribute order, "1"/"0", the password and locks only when protected, the scrambled or
// Base64 scripts, empty V2 children for empty sections and the checksum over the compact
// serialisation are all pinned by the bytes.
TEST_P(GoldenFileTest, WritesTheGoldenBytes) {
    // Writing the golden document must give the golden file byte for byte.
    EXPECT_EQ(GoldenText(GetParam().file), WriteDocument(GoldenDocument(GetParam().password)));
}

TEST_P(GoldenFileTest, ReadsTheGoldenFile) {
    CDocumentSettings document;
    ASSERT_EQ(ReadResult::Loaded, ReadText(GoldenText(GetParam().file), document));

    CDocumentSettings expected = GoldenDocument(GetParam().password);
    // An empty password selects the unprotected case.
    if (*GetParam().password == '\0') {
        expected.Common.LockInterfaceSettings = 0; // stored only with a password
    }
    ExpectSameSettings(expected, document);
}

TEST_F(ConfigurationFileTest, PasswordIsStoredScrambledWithTheFixedKey) {
    const std::string written = WriteDocument(GoldenDocument("secret"));
    plx::CAStr scrambled;
    // The password is scrambled with the fixed key, not with itself, and the plain word must
    // appear nowhere in the file.
    plx::ScrambleText("secret", kPasswordKey, scrambled);
    EXPECT_NE(std::string::npos, written.find(" Password=\"" + Text(scrambled) + "\""));
    EXPECT_EQ(std::string::npos, written.find("secret"));
}

TEST_F(ConfigurationFileTest, ReadsScriptsFromTheOlderChildren) {
    CDocumentSettings document;
    // The file holds script children without the V2 suffix; sections it lacks read back as empty.
    ASSERT_EQ(ReadResult::Loaded, ReadText(GoldenText("old-children.DKI"), document));
    const CJavaScriptSettings& scripts = document.JavaScript;
    EXPECT_EQ("var count = 0;", Text(scripts.Global));
    EXPECT_EQ("count = 0;", Text(scripts.OnStart));
    EXPECT_EQ("count++;\nSendKeyStrokes(DATA + \"{ENTER}\");", Text(scripts.OnData));
    EXPECT_EQ("NotifyInfo(count + \" packets & done\");", Text(scripts.OnStop));
    EXPECT_EQ("", Text(scripts.OnHotkey));
    EXPECT_EQ("", Text(scripts.OnTimer));
}

TEST_F(ConfigurationFileTest, OlderChildrenOfAProtectedDocumentAreScrambledWithThePassword) {
    plx::CAStr scrambled;
    // In a protected file, an older child is scrambled with the document's password, here pw,
    // instead of being Base64-encoded.
    plx::ScrambleText("old = 1;", "pw", scrambled);
    std::string text = WriteDocument(GoldenDocument("pw"));
    // Replaces everything from the first V2 child up to the end of JavaScript with a single older
    // ScriptOnStart child.
    const auto begin = text.find("<ScriptGlobalV2>");
    text.replace(begin, text.find("</JavaScript>") - begin,
                 "<ScriptOnStart>" + Text(scrambled) + "</ScriptOnStart>");
    const std::string path = PathOf("edited.DKI");
    app_test::WriteFileText(path, text);
    // Re-signed so that the edit is not refused as a changed protected file.
    ResignDocument(path);

    CDocumentSettings document;
    plx::CErrorInfo error;
    ASSERT_EQ(ReadResult::Loaded, configuration_file::Read(path.c_str(), document, error));
    EXPECT_EQ("old = 1;", Text(document.JavaScript.OnStart));
    // Global's V2 child was removed with the rest, so it reads as empty.
    EXPECT_EQ("", Text(document.JavaScript.Global));
}

struct ChildrenCase {
    const char* name;
    std::string children;
    std::string expectedOnData;
};

TEST_F(ConfigurationFileTest, TheCurrentChildWinsOverTheOlderOne) {
    plx::CAStr encoded;
    // A V2 child holds the script in Base64, here of the three bytes new.
    plx::Base64Encode("new", 3, encoded);
    // The V2 child wins in whichever order the two appear, an empty V2 child still wins with an
    // empty script, and child names match regardless of case.
    const ChildrenCase cases[] = {
        {"only old", "<ScriptOnData>old</ScriptOnData>", "old"},
        {"both", "<ScriptOnData>old</ScriptOnData><ScriptOnDataV2>" + Text(encoded) + "</ScriptOnDataV2>",
         "new"},
        {"new before old",
         "<ScriptOnDataV2>" + Text(encoded) + "</ScriptOnDataV2><ScriptOnData>old</ScriptOnData>", "new"},
        {"empty new", "<ScriptOnData>old</ScriptOnData><ScriptOnDataV2/>", ""},
        {"neither", "", ""},
        {"name in other case", "<scriptondatav2>" + Text(encoded) + "</scriptondatav2>", "new"},
    };
    for (const ChildrenCase& c : cases) {
        // Starts from the golden document, so only the handling of OnData varies from case to
        // case.
        CDocumentSettings document = GoldenDocument("");
        ASSERT_EQ(ReadResult::Loaded,
                  ReadText(DocumentWith("<JavaScript>" + c.children + "</JavaScript>"), document))
            << c.name;
        EXPECT_EQ(c.expectedOnData, Text(document.JavaScript.OnData)) << c.name;
    }
}

// Two documents between them give every flag both values, and every number and text a value
// that is neither of its defaults, so a field that is not written or not read shows up.
CDocumentSettings EveryFieldSet(int32_t flag, const char* password) {
    CDocumentSettings document;
    CCommonSettings& common = document.Common;
    // flag is 0 or 1, so every flag takes the value under test.
    common.AutoStart = common.StartMinimized = common.SystemTray = common.ShowSimulateData = flag;
    common.DisplayData = common.DisplayHexData = common.LockInterfaceSettings = common.LockPreferences = flag;
    common.Password = password;

    CVarnexSettings& varnex = document.Varnex;
    varnex.SetBaud("115200");
    varnex.IOType = 6;
    varnex.COMPort = 17;
    varnex.SetData("5");
    varnex.SetStop("1.5");
    varnex.SetParity("O");
    // Characters that XML must escape inside an attribute.
    varnex.SetHost("scanner & <gate> \"7\"");
    varnex.SetService("telnet");
    varnex.SetBTHHost("01:23:45:67:89:AB");
    varnex.SetBTHService("12");
    varnex.SetDelimiter("\\x03");
    varnex.KeepAlive = varnex.XOnXOff = varnex.RtsCts = varnex.DtrDsr = varnex.Recover = flag;
    varnex.Timeout_Infinite = varnex.UseDelimiter = varnex.IncludeDelimiter = flag;
    varnex.KeepAliveTime = 1234;
    // A negative count and the largest int32 show that these fields are stored as they are,
    // without a range being imposed.
    varnex.NoOfBytes = -7;
    varnex.Timeout = 2147483647;
    varnex.ConnectionRetries = 0;
    varnex.ConnectionRetryDelay = 42;
    varnex.TraceLevel = 3;

    CFileSettings& file = document.File;
    file.Enabled = flag;
    file.SetPath("/srv/scans with blanks/");
    file.SetName("day_%dd");
    file.SetExtension("csv");
    // The smallest int32, written as -2147483647 - 1 because the literal 2147483648 does not fit
    // an int.
    file.Interval = -2147483647 - 1;

    document.HotKey.Enabled = flag;
    document.HotKey.VKey = 145;
    document.HotKey.KeyModifierFlags = 15;

    document.JavaScript.Enabled = flag;
    document.JavaScript.TraceLevel = flag;
    // Quotes, angle brackets, an ampersand and CR LF inside a script.
    document.JavaScript.Global = "var quote = \"<&>\";\r\n";
    document.JavaScript.OnStart = "NotifyInfo('start');\n";
    document.JavaScript.OnData = "SendKeyStrokes(DATA + \"\\\\{ENTER}\");\n";
    document.JavaScript.OnStop = "\n";
    // An empty script, which is still written as an empty V2 child.
    document.JavaScript.OnHotkey = "";
    document.JavaScript.OnTimer = "KillTimer();";
    return document;
}

TEST_F(ConfigurationFileTest, EveryFieldSurvivesARoundTrip) {
    // The third variant has no password, so it is stored unprotected.
    const CDocumentSettings variants[] = {EveryFieldSet(1, "Geheim 42"), EveryFieldSet(0, "x9"),
                                          EveryFieldSet(1, "")};
    for (const CDocumentSettings& original : variants) {
        WriteDocument(original);
        CDocumentSettings reread;
        plx::CErrorInfo error;
        ASSERT_EQ(ReadResult::Loaded, configuration_file::Read(PathOf("written.DKI").c_str(), reread, error));
        CDocumentSettings expected = original;
        if (!original.IsProtected()) {
            // An unprotected file stores no locks, so both read back as 0.
            expected.Common.LockInterfaceSettings = expected.Common.LockPreferences = 0;
        }
        ExpectSameSettings(expected, reread);
    }
}

// Texts are ANSI (Windows-1252) in memory and UTF-8 in the file; the checksum is taken over the
// ANSI form, so a protected document with such texts must still verify.
TEST_F(ConfigurationFileTest, TextsBeyondAsciiSurviveAProtectedRoundTrip) {
    CDocumentSettings original = EveryFieldSet(1, "K\xE4se");
    // 0x80 is the euro sign in Windows-1252, and the file must hold it as U+20AC.
    original.Varnex.Host = "M\xFCller \x80";
    original.File.Path = "/srv/\xE9t\xE9/";
    original.JavaScript.OnData = "NotifyInfo(\"\xDF\");\n";
    const std::string written = WriteDocument(original);
    // Characters beyond ASCII appear as hexadecimal character references in the written file.
    EXPECT_NE(std::string::npos, written.find("M&#xFC;ller &#x20AC;")) << written;

    CDocumentSettings reread;
    plx::CErrorInfo error;
    ASSERT_EQ(ReadResult::Loaded, configuration_file::Read(PathOf("written.DKI").c_str(), reread, error));
    ExpectSameSettings(original, reread);
}

TEST_F(ConfigurationFileTest, UnprotectedScriptsKeepEveryByte) {
    CDocumentSettings document = GoldenDocument("");
    // Seven bytes, among them a NUL, a backslash followed by 0, 0x01 and 0xFF; passing the length
    // keeps the bytes after the NUL.
    document.JavaScript.OnData.Assign("a\0b\\0\x01\xff", 7);
    WriteDocument(document);
    CDocumentSettings reread;
    plx::CErrorInfo error;
    ASSERT_EQ(ReadResult::Loaded, configuration_file::Read(PathOf("written.DKI").c_str(), reread, error));
    EXPECT_EQ(std::string("a\0b\\0\x01\xff", 7), Text(reread.JavaScript.OnData));
}

TEST_F(ConfigurationFileTest, SavingAReopenedProtectedDocumentGivesTheSameChecksum) {
    const std::string first = WriteDocument(GoldenDocument("secret"), "first.DKI");
    CDocumentSettings reopened;
    plx::CErrorInfo error;
    ASSERT_EQ(ReadResult::Loaded, configuration_file::Read(PathOf("first.DKI").c_str(), reopened, error));
    // Reopening and saving again reproduces the file byte for byte, checksum included.
    EXPECT_EQ(first, WriteDocument(reopened, "second.DKI"));
    EXPECT_NE(std::string::npos, first.find("Checksum=\""));
}

TEST_F(ConfigurationFileTest, MissingAttributesTakeTheirDefaults) {
    const std::string files[] = {
        DocumentWith("<Common/><Varnex/><Logfile/><Hotkey/><JavaScript/>"),
        // A missing element gives the same defaults rather than keeping the previous document's values.
        DocumentWith(""),
    };
    for (const std::string& text : files) {
        // Starts from values other than the defaults, so a field that kept its old value fails.
        CDocumentSettings document = EveryFieldSet(1, "old");
        ASSERT_EQ(ReadResult::Loaded, ReadText(text, document));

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

        const CVarnexSettings& varnex = document.Varnex;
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
        EXPECT_EQ(0, varnex.XOnXOff);
        EXPECT_EQ(0, varnex.RtsCts);
        EXPECT_EQ(0, varnex.DtrDsr);
        EXPECT_EQ(0, varnex.Recover);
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
        EXPECT_EQ(1, file.Enabled);
        // The folder of the running program, here the test's.
        EXPECT_EQ(std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/", Text(file.Path));
        EXPECT_EQ("DKE", Text(file.Extension));
        EXPECT_EQ("%mm", Text(file.Name));
        EXPECT_EQ(0, file.Interval);

        EXPECT_EQ(0, document.HotKey.Enabled);
        EXPECT_EQ(107, document.HotKey.VKey);
        EXPECT_EQ(2, document.HotKey.KeyModifierFlags);

        EXPECT_EQ(1, document.JavaScript.Enabled);
        EXPECT_EQ(0, document.JavaScript.TraceLevel);
        // Every script section reads as empty, however many sections there are.
        for (std::size_t index = 0; index < settings::kScriptSectionCount; ++index) {
            EXPECT_EQ("", Text(document.JavaScript.Section(index))) << settings::kScriptSections[index].name;
        }
    }
}

struct LoadCheckCase {
    const char* element;
    const char* attributes;
    // Picks out of the loaded document the field the case checks.
    int32_t (*field)(const CDocumentSettings&);
    int32_t expected;
};

int32_t VKey(const CDocumentSettings& d) {
    return d.HotKey.VKey;
}
int32_t Modifiers(const CDocumentSettings& d) {
    return d.HotKey.KeyModifierFlags;
}
int32_t ConnectorTrace(const CDocumentSettings& d) {
    return d.Varnex.TraceLevel;
}
int32_t AutoStart(const CDocumentSettings& d) {
    return d.Common.AutoStart;
}
int32_t ShowSimulateData(const CDocumentSettings& d) {
    return d.Common.ShowSimulateData;
}
int32_t XOnXOff(const CDocumentSettings& d) {
    return d.Varnex.XOnXOff;
}
int32_t Interval(const CDocumentSettings& d) {
    return d.File.Interval;
}
int32_t ScriptTrace(const CDocumentSettings& d) {
    return d.JavaScript.TraceLevel;
}

TEST_F(ConfigurationFileTest, LoadChecks) {
    // VKey outside 1 to 145, or not a number, becomes 1, while an empty or missing VKey gives the
    // default 107. Modifiers outside 0 to 15 become 0, and a connector trace level outside 0 to 5
    // becomes 0. Any nonzero AutoStart number gives 1, while text gives 0. An empty
    // ShowSimulateData keeps its default of 1. Interval takes the leading number, after leading
    // blanks, and clamps to int32. A script trace level of 3 reads as 1.
    const LoadCheckCase cases[] = {
        {"Hotkey", "VKey=\"0\"", VKey, 1},
        {"Hotkey", "VKey=\"146\"", VKey, 1},
        {"Hotkey", "VKey=\"abc\"", VKey, 1},
        {"Hotkey", "VKey=\"-3\"", VKey, 1},
        {"Hotkey", "VKey=\"1\"", VKey, 1},
        {"Hotkey", "VKey=\"145\"", VKey, 145},
        {"Hotkey", "VKey=\"\"", VKey, 107},
        {"Hotkey", "", VKey, 107},
        {"Hotkey", "KeyModifierFlags=\"8\"", Modifiers, 8},
        {"Hotkey", "KeyModifierFlags=\"9\"", Modifiers, 9},
        {"Hotkey", "KeyModifierFlags=\"15\"", Modifiers, 15},
        {"Hotkey", "KeyModifierFlags=\"16\"", Modifiers, 0},
        {"Hotkey", "KeyModifierFlags=\"-1\"", Modifiers, 0},
        {"Hotkey", "", Modifiers, 2},
        {"Varnex", "TraceLevel=\"5\"", ConnectorTrace, 5},
        {"Varnex", "TraceLevel=\"6\"", ConnectorTrace, 0},
        {"Varnex", "TraceLevel=\"-1\"", ConnectorTrace, 0},
        {"Common", "AutoStart=\"2\"", AutoStart, 1},
        {"Common", "AutoStart=\"-1\"", AutoStart, 1},
        {"Common", "AutoStart=\"yes\"", AutoStart, 0},
        {"Common", "AutoStart=\"\"", AutoStart, 0},
        {"Common", "", ShowSimulateData, 1},
        {"Common", "ShowSimulateData=\"0\"", ShowSimulateData, 0},
        {"Common", "ShowSimulateData=\"\"", ShowSimulateData, 1},
        {"Varnex", "", XOnXOff, 0},
        {"Logfile", "Interval=\"12abc\"", Interval, 12},
        {"Logfile", "Interval=\" -40\"", Interval, -40},
        {"Logfile", "Interval=\"x1\"", Interval, 0},
        // Numbers beyond 32 bits saturate instead of wrapping.
        {"Logfile", "Interval=\"4294967297\"", Interval, 2147483647},
        {"Logfile", "Interval=\"-99999999999\"", Interval, -2147483647 - 1},
        {"JavaScript", "TraceLevel=\"3\"", ScriptTrace, 1},
    };
    for (const LoadCheckCase& c : cases) {
        CDocumentSettings document;
        // A single element carries the attributes, so every other record takes its defaults.
        const std::string element = std::string("<") + c.element + " " + c.attributes + "/>";
        ASSERT_EQ(ReadResult::Loaded, ReadText(DocumentWith(element), document)) << element;
        EXPECT_EQ(c.expected, c.field(document)) << element;
    }
}

TEST_F(ConfigurationFileTest, TextAttributes) {
    CDocumentSettings document;
    ASSERT_EQ(
        ReadResult::Loaded,
        ReadText(DocumentWith("<Varnex Host=\"\" Service=\"a &amp; b\"/><Logfile Path=\"\"/>"), document));
    EXPECT_EQ("", Text(document.Varnex.Host));
    EXPECT_EQ("a & b", Text(document.Varnex.Service));
    EXPECT_EQ("9600", Text(document.Varnex.Baud));
    EXPECT_EQ("", Text(document.File.Path));
}

TEST_F(ConfigurationFileTest, AnUnprotectedDocumentEditedByHandLoads) {
    std::string text = GoldenText("unprotected.DKI");
    // 12 is the length of the Baud attribute text being replaced.
    text.replace(text.find("Baud=\"19200\""), 12, "Baud=\"38400\"");
    CDocumentSettings document;
    ASSERT_EQ(ReadResult::Loaded, ReadText(text, document));
    EXPECT_EQ("38400", Text(document.Varnex.Baud));
}

struct Edit {
    const char* description;
    std::string from;
    std::string to;
};

TEST_F(ConfigurationFileTest, RefusedFilesChangeNothing) {
    const std::string protectedText = GoldenText("protected.DKI");
    const std::string checksum = " Checksum=\"65EC071AE0111D1285CEF4CFC6535B63\"";
    // Makes sure protected.DKI holds this exact text, so the edits below find their targets.
    ASSERT_NE(std::string::npos, protectedText.find(checksum));
    // Each edit either makes the content no longer match the checksum or removes what protection
    // needs; a checksum in lower case and an extra attribute are refused as well.
    const Edit edits[] = {
        {"checksum removed", checksum, ""},
        {"password removed", " Password=\"SydXRyEw\"", ""},
        {"attribute edited", "Baud=\"19200\"", "Baud=\"19201\""},
        {"lock edited", "LockPreferences=\"0\"", "LockPreferences=\"1\""},
        {"script edited", "W2V/ZQIJMw==", "W2V/ZQIJMA=="},
        {"checksum in lower case", "65EC071AE0111D1285CEF4CFC6535B63", "65ec071ae0111d1285cef4cfc6535b63"},
        {"attribute added", "<Hotkey ", "<Hotkey Extra=\"1\" "},
    };
    for (const Edit& edit : edits) {
        std::string text = protectedText;
        text.replace(text.find(edit.from), edit.from.size(), edit.to);
        // A refused read must leave the unprotected golden document exactly as it was.
        CDocumentSettings document = GoldenDocument("");
        ASSERT_EQ(ReadResult::Refused, ReadText(text, document)) << edit.description;
        ExpectSameSettings(GoldenDocument(""), document);
    }

    std::string unprotected = GoldenText("unprotected.DKI");
    // 15 is the length of "<Configuration>", which gains the protected file's checksum here.
    unprotected.replace(unprotected.find("<Configuration>"), 15, "<Configuration" + checksum + ">");
    CDocumentSettings document = GoldenDocument("other");
    // A checksum on a document without a password is refused as well.
    EXPECT_EQ(ReadResult::Refused, ReadText(unprotected, document)) << "checksum without password";
    ExpectSameSettings(GoldenDocument("other"), document);
}

TEST_F(ConfigurationFileTest, UnreadableFilesChangeNothing) {
    // A truncated file, text that is not XML, an empty file, a root without Configuration and a
    // document with a DTD entity are each Unreadable.
    const std::string texts[] = {
        "<?xml version=\"1.0\"?>\n<root><Configuration>",
        "not xml at all",
        "",
        "<?xml version=\"1.0\"?>\n<root><Settings/></root>",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE root [<!ENTITY e \"x\">]>\n"
        "<root><Configuration><Varnex Host=\"&e;\"/></Configuration></root>",
    };
    for (const std::string& text : texts) {
        CDocumentSettings document = GoldenDocument("");
        EXPECT_EQ(ReadResult::Unreadable, ReadText(text, document)) << text;
        ExpectSameSettings(GoldenDocument(""), document);
    }

    plx::CErrorInfo error;
    CDocumentSettings document = GoldenDocument("");
    EXPECT_EQ(ReadResult::Unreadable,
              configuration_file::Read(PathOf("missing.DKI").c_str(), document, error));
    // The error of the failed open is passed on with code 2 for the missing file.
    EXPECT_EQ(2, error.GetCode());
    ExpectSameSettings(GoldenDocument(""), document);
}

TEST_F(ConfigurationFileTest, AnUnparsableFileReportsTheParser) {
    app_test::WriteFileText(PathOf("broken.DKI"), "<?xml version=\"1.0\"?>\n<root><Configuration>\n");
    CDocumentSettings document;
    plx::CErrorInfo error;
    EXPECT_EQ(ReadResult::Unreadable,
              configuration_file::Read(PathOf("broken.DKI").c_str(), document, error));
    EXPECT_NE(0, error.GetCode());
    EXPECT_STRNE("", error.GetMessage());
    // The error details name the file that failed to parse.
    EXPECT_NE(nullptr, error.GetDetails().Find("broken.DKI"));
}

// A save never leaves a file the program cannot open again: what XML cannot hold is refused, naming
// the field, and the file that was there stays.
TEST_F(ConfigurationFileTest, SettingsTheFileCannotHoldRefuseTheSaveAndKeepTheFile) {
    // Scripts are stored in Base64, four characters for three bytes, and one text holds at most
    // 10,000,000 bytes.
    constexpr int kLongestScript = 7500000;
    // Each case puts into one field a character that XML cannot hold, or makes a script too long,
    // and expects a message that names the field.
    const struct {
        const char* field;
        std::function<void(CDocumentSettings&)> set;
        const char* message;
    } cases[] = {
        {"Host", [](CDocumentSettings& d) { d.Varnex.SetHost("local\x01host"); },
         "The value of \"Host\" in \"Varnex\" holds the character U+0001"},
        {"Path", [](CDocumentSettings& d) { d.File.SetPath("/var/\x1Flog/"); },
         "The value of \"Path\" in \"Logfile\" holds the character U+001F"},
        {"Delimiter", [](CDocumentSettings& d) { d.Varnex.SetDelimiter("\x0C"); },
         "The value of \"Delimiter\" in \"Varnex\" holds the character U+000C"},
        {"OnData",
         [](CDocumentSettings& d) {
             // One byte over the limit: 7,500,001 bytes need 2,500,001 groups of four, so
             // 10,000,004 Base64 characters.
             d.JavaScript.OnData = plx::CAStr(std::string(kLongestScript + 1, ';').c_str());
         },
         "The text of \"ScriptOnDataV2\" is too long to be stored"},
    };
    // The file that every refused write must leave untouched.
    const std::string before = WriteDocument(GoldenDocument(""));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        CDocumentSettings document = GoldenDocument("");
        c.set(document);
        plx::CErrorInfo error;
        // Write returns 13 for each of these refusals.
        EXPECT_EQ(13, configuration_file::Write(PathOf("written.DKI").c_str(), document, error));
        // rfind(message, 0) returning 0 means the message begins with the expected text.
        EXPECT_EQ(0U, std::string(error.GetMessage()).rfind(c.message, 0)) << error.GetMessage();
        EXPECT_EQ(before, app_test::ReadFileText(PathOf("written.DKI")));
    }

    CDocumentSettings longest = GoldenDocument("");
    // Exactly at the limit, 7,500,000 bytes encode to 10,000,000 characters, and this is still
    // saved and read back.
    longest.JavaScript.OnData = plx::CAStr(std::string(kLongestScript, ';').c_str());
    WriteDocument(longest);
    CDocumentSettings reread;
    plx::CErrorInfo error;
    ASSERT_EQ(ReadResult::Loaded, configuration_file::Read(PathOf("written.DKI").c_str(), reread, error))
        << error.GetMessage();
    EXPECT_EQ(kLongestScript, reread.JavaScript.OnData.GetLength());
}

} // namespace
