/*
 * Exercises XmlDOMDocument and XmlDOMNode end to end. It covers creating documents and sharing one
 * document record between handles, and loading files with the result codes and details a
 * CErrorInfo record receives. It checks that documents whose declarations or attribute counts
 * could blow up are refused. It also covers saving with escaping, size limits and failures that
 * keep the old file. Load and Save return 0 on success; refusals, parse errors and missing files
 * give nonzero codes, and each check pins the code and the record contents it expects.
 */
#include "foundation/xml/XmlDOMDocument.h"

#include "tests/foundation/util/FileTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using foundation_test::ReadWholeFile;
using foundation_test::ScopedCurrentDir;
using foundation_test::ScopedFile;
using MRBXmlLib::XmlDOMDocument;
using MRBXmlLib::XmlDOMNode;
using testing_support::ScopedTempDir;

constexpr char kMalformed[] = "<?xml version=\"1.0\"?>\n<root>\n  <a>x</b>\n</root>\n";
// The code Load returns and records for kMalformed.
constexpr int32_t kTagMismatch = 76;

std::string RootName(const XmlDOMDocument& document) {
    XmlDOMNode root;
    plx::CAStr name;
    // An empty name stands for a document without a root element.
    return document.GetRootElement(root) ? root.GetName(name) : "";
}

std::string Path(const ScopedTempDir& folder, const char* name) {
    return folder.PathWithSlash() + name;
}

TEST(XmlDOMDocumentTest, CreateMakesADocumentWithTheRootElement) {
    XmlDOMDocument document;
    // A default-constructed handle holds no document and finds no root.
    EXPECT_FALSE(document.IsValid());
    XmlDOMNode root;
    EXPECT_FALSE(document.GetRootElement(root));
    ASSERT_TRUE(document.Create("root"));
    EXPECT_EQ(RootName(document), "root");
    EXPECT_STREQ(reinterpret_cast<const char*>(document.GetDoc()->version), "1.0");
    document.Close();
    // Close drops the document and the record, leaving GetData() null.
    EXPECT_FALSE(document.IsValid());
    EXPECT_EQ(document.GetData(), nullptr);
}

TEST(XmlDOMDocumentTest, AttachingToASharedHandleLeavesTheOtherWithTheOldDocument) {
    XmlDOMDocument first;
    ASSERT_TRUE(first.Create("old"));
    {
        // second shares first's record and therefore the same document.
        XmlDOMDocument second(first.GetData());
        EXPECT_EQ(second.GetDoc(), first.GetDoc());
        // Create on a handle that shares its record moves that handle to a new record, so second
        // keeps the old document.
        ASSERT_TRUE(first.Create("new"));
        EXPECT_EQ(RootName(first), "new");
        EXPECT_EQ(RootName(second), "old");
        EXPECT_NE(first.GetData(), second.GetData());
    }
    // Alone on its record, a handle replaces the document in place.
    MRBXmlLib::XmlDOMDocumentData* record = first.GetData();
    ASSERT_TRUE(first.Create("newer"));
    EXPECT_EQ(first.GetData(), record);
    EXPECT_EQ(RootName(first), "newer");
}

TEST(XmlDOMDocumentTest, TheDocumentLivesAsLongAsAnyHandle) {
    auto first = std::make_unique<XmlDOMDocument>();
    ASSERT_TRUE(first->Create("shared"));
    XmlDOMDocument second(first->GetData());
    // With first gone, second alone keeps the document alive.
    first.reset();
    EXPECT_EQ(RootName(second), "shared");
}

class XmlLoadTest : public testing::Test {
protected:
    ScopedTempDir folder_;
    ScopedCurrentDir current_{folder_.Path()};
    // Shared across Load calls so each test can check what a Load wrote into it, or left alone.
    plx::CErrorInfo record_;
    XmlDOMDocument document_;
};

TEST_F(XmlLoadTest, MissingFilesGiveTwoAndLeaveTheRecordAlone) {
    // Seeds the record so the test can tell that a missing file leaves it untouched.
    record_.Set(7, "earlier", "", "kept");
    // A bare name, a relative path, an absolute path and an empty path; none of them exists.
    const char* missing[] = {"settings.xml", "sub/settings.xml", "/nowhere/settings.xml", ""};
    for (const char* path : missing) {
        EXPECT_EQ(document_.Load(path, &record_), 2) << path;
        EXPECT_FALSE(document_.IsValid());
    }
    EXPECT_EQ(record_.GetCode(), 7);
    EXPECT_STREQ(record_.GetDetails().c_str(), "kept");
}

TEST_F(XmlLoadTest, ABareNameIsTakenFromTheCurrentDirectory) {
    const ScopedFile file(folder_.Path() / "settings.xml", "<settings/>");
    // The bare name resolves against the current directory, which the fixture made the temporary
    // folder.
    EXPECT_EQ(document_.Load("settings.xml", &record_), 0);
    EXPECT_EQ(RootName(document_), "settings");
}

TEST_F(XmlLoadTest, ABareNameIsSearchedForNextToTheProgram) {
    // The process id keeps the name apart from other runs sharing the program folder.
    const std::string name = "xml-probe-" + std::to_string(getpid()) + ".xml";
    const ScopedFile file(foundation_test::ProgramFolder() / name, "<probe/>");
    EXPECT_EQ(document_.Load(name.c_str(), &record_), 0);
    EXPECT_EQ(RootName(document_), "probe");
}

TEST_F(XmlLoadTest, NamesWithBlanksPercentSignsAndNonAsciiLettersLoadAndSave) {
    // "d ä%20" in the ANSI code page, and as the UTF-8 name the file system holds.
    std::filesystem::create_directory(folder_.Path() / "d \xC3\xA4%20");
    const std::string path = folder_.PathWithSlash() + "d \xE4%20/a b.xml";
    ASSERT_TRUE(document_.Create("saved"));
    ASSERT_EQ(document_.Save(path.c_str(), &record_, true), 0);
    // The file lands in the folder with the UTF-8 name, so the path was converted from the code
    // page and "%20" stayed literal rather than being decoded to a blank.
    EXPECT_TRUE(std::filesystem::exists(folder_.Path() / "d \xC3\xA4%20" / "a b.xml"));
    XmlDOMDocument reloaded;
    EXPECT_EQ(reloaded.Load(path.c_str(), &record_), 0);
    EXPECT_EQ(RootName(reloaded), "saved");
}

TEST_F(XmlLoadTest, AMalformedFileGivesTheParserErrorWithItsPlace) {
    const ScopedFile file(folder_.Path() / "bad.xml", kMalformed);
    const std::string path = Path(folder_, "bad.xml");
    EXPECT_EQ(document_.Load(path.c_str(), &record_), kTagMismatch);
    EXPECT_FALSE(document_.IsValid());
    EXPECT_EQ(record_.GetCode(), kTagMismatch);
    EXPECT_STREQ(record_.GetMessage(), "Opening and ending tag mismatch: a line 3 and b\n");
    const std::string details = record_.GetDetails().c_str();
    EXPECT_EQ(details.rfind("Filename: " + path + " Line: 3 Column: ", 0), 0U) << details;
    EXPECT_NE(details.find("\nExtra Info: \n"), std::string::npos) << details;
    // The collected messages show the line and where in it the parser stopped.
    EXPECT_NE(details.find("\n  <a>x</b>\n"), std::string::npos) << details;
    EXPECT_EQ(details.substr(details.size() - 5), "\nEND\n");
}

TEST_F(XmlLoadTest, UnrecordedOrMappedFailuresGiveTheirCodes) {
    const ScopedFile empty(folder_.Path() / "empty.xml", "");
    // An empty file fails with 4306, and the record receives the same code.
    EXPECT_EQ(document_.Load(Path(folder_, "empty.xml").c_str(), &record_), 4306);
    EXPECT_EQ(record_.GetCode(), 4306);
}

// An internal subset that declares a 100 kB entity, and a value that refers to it 2,000 times:
// 106 kB on disk, 200 MB at every read of the value.
std::string EntityExpansionDocument() {
    std::string references;
    for (int i = 0; i < 2000; ++i) {
        references += "&e;";
    }
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE root [\n<!ENTITY e \"" + std::string(100000, 'A') +
           "\">\n]>\n<root><Configuration><Varnex Host=\"" + references + "\"/></Configuration></root>\n";
}

// count attributes "a0=\"1\" a1=\"1\" ...", or count attribute definitions "a0 CDATA \"1\" ...".
std::string ManyAttributes(int count, const char* form) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += " a" + std::to_string(i) + form;
    }
    return text;
}

// Each costs the parser or the reads of its values minutes and gigabytes in 1 MB or less.
TEST_F(XmlLoadTest, HostileDocumentsAreRefusedBeforeTheyCostAnything) {
    constexpr char kEntities[] = "entity declarations are not allowed";
    const struct {
        const char* name;
        std::string content;
        const char* reason;
        int line;
    } cases[] = {
        {"expansion in an attribute", EntityExpansionDocument(), kEntities, 3},
        {"nested in content",
         "<!DOCTYPE r [\n<!ENTITY a \"xxxxxxxxxx\">\n<!ENTITY b "
         "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n]>\n<r>&b;</r>",
         kEntities, 2},
        {"parameter entity", "<!DOCTYPE r [\n<!ENTITY % p \"<!ELEMENT r ANY>\">\n%p;\n]>\n<r/>", kEntities,
         2},
        {"external entity", "<!DOCTYPE r [\n<!ENTITY x SYSTEM \"file:///etc/passwd\">\n]>\n<r>&x;</r>",
         kEntities, 2},
        {"unparsed entity",
         "<!DOCTYPE r [\n<!NOTATION n SYSTEM \"n\">\n<!ENTITY u SYSTEM \"u.bin\" NDATA n>\n]>\n<r/>",
         kEntities, 3},
        {"attribute defaults",
         "<!DOCTYPE r [\n<!ATTLIST r" + ManyAttributes(60000, " CDATA \"1\"") + ">\n]>\n<r/>",
         "attribute-list declarations are not allowed", 2},
        {"attributes of one tag", "<r>\n<s" + ManyAttributes(110000, "=\"1\"") + "/>\n</r>",
         "elements with more than 1000 attributes are not allowed", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedFile file(folder_.Path() / "hostile.xml", c.content);
        const std::string path = Path(folder_, "hostile.xml");
        // Every refusal gives code 13, both as the result and in the record, and leaves no
        // document.
        EXPECT_EQ(document_.Load(path.c_str(), &record_), 13);
        EXPECT_FALSE(document_.IsValid());
        EXPECT_EQ(record_.GetCode(), 13);
        EXPECT_STREQ(record_.GetMessage(), c.reason);
        const std::string details = record_.GetDetails().c_str();
        const std::string place = "Filename: " + path + " Line: " + std::to_string(c.line) + " Column: ";
        EXPECT_EQ(details.rfind(place, 0), 0U) << details;
        // The reason appears again as the last line before END.
        EXPECT_NE(details.find("\n" + std::string(c.reason) + "\nEND\n"), std::string::npos) << details;
    }
}

// What only looks like a hostile document loads: a declaration of no entity or attribute list,
// the predefined entities and character references, and a tag of 1000 attributes beside
// comments and CDATA sections that hold quotes, equals signs and what looks like tags.
TEST_F(XmlLoadTest, WhatOnlyLooksHostileStillLoads) {
    // The comment holds an unclosed tag and a quote, and the CDATA section holds an unclosed tag,
    // quotes and equals signs; none of these may count as markup or attributes. The tag many has
    // exactly 1000 attributes, the most the refusal above lets through.
    const ScopedFile file(
        folder_.Path() / "typed.xml",
        "<!DOCTYPE root [\n<!ELEMENT root ANY>\n]>\n<!-- <x a=\"1 --><root a=\"&lt;&#65;&amp;\">"
        "&gt;&#x42;<![CDATA[<y b=' = = ]]><many" +
            ManyAttributes(1000, "=\"=\"") + "/></root>");
    ASSERT_EQ(document_.Load("typed.xml", &record_), 0) << record_.GetMessage();
    XmlDOMNode root;
    XmlDOMNode many;
    ASSERT_TRUE(document_.GetRootElement(root));
    plx::CAStr text;
    // The expected value shows the predefined entities and character references resolved.
    EXPECT_STREQ(root.GetAttribute("a", "", text), "<A&");
    // The text before it and the CDATA section join into one content string.
    EXPECT_STREQ(root.GetContent("", text), ">B<y b=' = = ");
    ASSERT_TRUE(root.GetChild("many", many, false));
    EXPECT_STREQ(many.GetAttribute("a999", "", text), "=");
}

TEST_F(XmlLoadTest, ALoadReplacesTheDocumentAndAFailedOneLeavesNone) {
    const ScopedFile good(folder_.Path() / "good.xml", "<good/>");
    const ScopedFile bad(folder_.Path() / "bad.xml", kMalformed);
    ASSERT_TRUE(document_.Create("created"));
    EXPECT_EQ(document_.Load("good.xml", &record_), 0);
    EXPECT_EQ(RootName(document_), "good");
    // A null record is accepted; the failed Load drops the document loaded just before it.
    EXPECT_NE(document_.Load("bad.xml", nullptr), 0);
    EXPECT_FALSE(document_.IsValid());
}

TEST_F(XmlLoadTest, ThreadsLoadingAtOnceEachGetTheirOwnErrors) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 25;
    std::vector<std::unique_ptr<ScopedFile>> files;
    for (int i = 0; i < kThreads; ++i) {
        files.push_back(
            std::make_unique<ScopedFile>(folder_.Path() / ("bad" + std::to_string(i) + ".xml"), kMalformed));
    }
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            const std::string path = files[static_cast<std::size_t>(i)]->Path().string();
            for (int round = 0; round < kRounds; ++round) {
                XmlDOMDocument document;
                plx::CErrorInfo record;
                // own holds only when the code is the mismatch and the details name this thread's
                // own file, so an error from another thread's parse would count against this one.
                const bool own =
                    document.Load(path.c_str(), &record) == kTagMismatch &&
                    std::string(record.GetDetails().c_str()).rfind("Filename: " + path + " ", 0) == 0;
                // Each thread writes only its own element of mismatches, so the vector needs no
                // lock.
                mismatches[static_cast<std::size_t>(i)] += own ? 0 : 1;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
}

// Runs in the death test's child process, so the limit reaches nothing else. Exits with 0 when
// the save failed.
[[noreturn]] void SaveUnderFileSizeLimit(XmlDOMDocument& document, const std::string& path) {
    // Ignoring SIGXFSZ turns a write past the limit into a failed write instead of a killed
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    limit.rlim_cur = 4096;
    limit.rlim_max = 4096;
    setrlimit(RLIMIT_FSIZE, &limit);
    plx::CErrorInfo record;
    // _Exit ends the child without running destructors or atexit handlers, so nothing in the child
    // tears down the fixture's folder.
    std::_Exit(document.Save(path.c_str(), &record, true) != 0 ? 0 : 1);
}

class XmlSaveTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(document_.Create("root"));
        ASSERT_TRUE(document_.GetRootElement(root_));
        ASSERT_TRUE(root_.AddChild("Configuration", configuration_));
        XmlDOMNode common;
        ASSERT_TRUE(configuration_.AddChild("Common", common));
        // The value mixes single bytes above 0x7F, the characters XML must escape, quotes, a
        // newline and a tab.
        common.SetAttribute("Name", "Gr\xFC\xDF"
                                    "e <&> \"q\"\n\t");
        common.SetAttributeLong("Port", -5);
        XmlDOMNode script;
        ASSERT_TRUE(configuration_.AddChild("ScriptOnDataV2", script));
        // The text ends in a carriage return, which the saved file must keep.
        script.SetContent("a < b & c \xE4\r");
    }

    ScopedTempDir folder_;
    XmlDOMDocument document_;
    XmlDOMNode root_;
    XmlDOMNode configuration_;
    plx::CErrorInfo record_;
};

TEST_F(XmlSaveTest, SavesIndentedAndReloadsToTheSameSerialisation) {
    plx::CAStr before;
    ASSERT_TRUE(configuration_.GetXml(before));
    const std::string path = Path(folder_, "doc.dki");
    ASSERT_EQ(document_.Save(path.c_str(), &record_, true), 0);
    // Bytes above 0x7F are written as character references. The newline and tab in the attribute
    // and the carriage return in the text also become references, because a parser normalises
    // those characters when they appear literally.
    EXPECT_EQ(ReadWholeFile(path),
              "<?xml version=\"1.0\"?>\n"
              "<root>\n"
              "  <Configuration>\n"
              "    <Common Name=\"Gr&#xFC;&#xDF;e &lt;&amp;&gt; &quot;q&quot;&#10;&#9;\" Port=\"-5\"/>\n"
              "    <ScriptOnDataV2>a &lt; b &amp; c &#xE4;&#xD;</ScriptOnDataV2>\n"
              "  </Configuration>\n"
              "</root>\n");

    XmlDOMDocument reloaded;
    ASSERT_EQ(reloaded.Load(path.c_str(), &record_), 0);
    XmlDOMNode root;
    XmlDOMNode configuration;
    ASSERT_TRUE(reloaded.GetRootElement(root));
    ASSERT_TRUE(root.GetChild("Configuration", configuration, false));
    plx::CAStr after;
    ASSERT_TRUE(configuration.GetXml(after));
    EXPECT_STREQ(after.c_str(), before.c_str());
    // GetXml writes the byte above 0x7F in the text raw but escapes the carriage return, so the
    // in-memory form differs from the file while matching before and after the reload.
    EXPECT_EQ(
        std::string(before.c_str()),
        "<Configuration><Common Name=\"Gr&#xFC;&#xDF;e &lt;&amp;&gt; &quot;q&quot;&#10;&#9;\" Port=\"-5\"/>"
        "<ScriptOnDataV2>a &lt; b &amp; c \xE4&#13;</ScriptOnDataV2></Configuration>");
}

TEST_F(XmlSaveTest, AValueXmlCannotHoldRefusesTheSaveAndKeepsTheFile) {
    const std::string path = Path(folder_, "doc.dki");
    std::ofstream(path) << "previous content";
    XmlDOMNode common;
    ASSERT_TRUE(configuration_.GetChild("Common", common, false));
    // C0 control characters other than tab, newline and carriage return, which XML 1.0 forbids
    // even as references.
    for (const char control : {'\x01', '\x08', '\x0B', '\x0C', '\x0E', '\x1F'}) {
        SCOPED_TRACE(static_cast<int>(control));
        common.SetAttribute("Host", (std::string("a") + control + "b").c_str());
        EXPECT_EQ(document_.Save(path.c_str(), &record_, true), 13);
        EXPECT_EQ(record_.GetCode(), 13);
        char expected[256];
        std::snprintf(expected, sizeof expected,
                      "The value of \"Host\" in \"Common\" holds the character U+%04X, which an XML "
                      "document cannot store, not even as a character reference.",
                      static_cast<unsigned>(control));
        EXPECT_STREQ(record_.GetMessage(), expected);
        // A refused save leaves the earlier file content as it was.
        EXPECT_EQ(ReadWholeFile(path), "previous content");
    }
    common.SetAttribute("Host", "a\tb");
    EXPECT_EQ(document_.Save(path.c_str(), &record_, true), 0);
    // Only doc.dki remains, so the accepted save left no other file in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

// The largest values the save accepts read back, and one character more is refused, naming it.
TEST_F(XmlSaveTest, ValuesUpToTheLoadersLimitsRoundTripAndLongerOnesAreRefused) {
    // A text node holds 10,000,000 bytes; the values of one element, each character possibly
    // written as a reference such as "&#x20AC;", must fit half the parser's look-ahead.
    constexpr std::size_t kTextBytes = 10000000;
    // (5000000 - 3 - 3 - 1 - 4) / 10 = 499998 characters: 499998 must read back, and the refusal
    // names 499999.
    const std::size_t attributeCharacters = (5000000 - std::strlen("Big") - 3 - std::strlen("V") - 4) / 10;
    const struct {
        const char* name;
        std::string longest;
        std::function<void(XmlDOMNode&, const std::string&)> set;
        std::function<std::string(XmlDOMNode&)> get;
        std::string refusal;
    } cases[] = {
        {"text", std::string(kTextBytes, 'x'),
         [](XmlDOMNode& node, const std::string& v) { node.SetContent(v.c_str()); },
         [](XmlDOMNode& node) {
             plx::CAStr out;
             return std::string(node.GetContent("", out));
         },
         "The text of \"Big\" is too long to be stored: 10000001 bytes, at most 10000000."},
        {"attribute", std::string(attributeCharacters, '\x80'),
         [](XmlDOMNode& node, const std::string& v) { node.SetAttribute("V", v.c_str()); },
         [](XmlDOMNode& node) {
             plx::CAStr out;
             return std::string(node.GetAttribute("V", "", out));
         },
         "The values of \"Big\" are too long to be stored; its longest is \"V\" with " +
             std::to_string(attributeCharacters + 1) + " characters."},
    };
    const std::string path = Path(folder_, "big.xml");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XmlDOMDocument document;
        XmlDOMNode root;
        XmlDOMNode big;
        ASSERT_TRUE(document.Create("root") && document.GetRootElement(root) && root.AddChild("Big", big));
        c.set(big, c.longest);
        ASSERT_EQ(document.Save(path.c_str(), &record_, true), 0) << record_.GetMessage();
        XmlDOMDocument reloaded;
        XmlDOMNode reloadedRoot;
        XmlDOMNode reloadedBig;
        ASSERT_EQ(reloaded.Load(path.c_str(), &record_), 0) << record_.GetMessage();
        ASSERT_TRUE(reloaded.GetRootElement(reloadedRoot) &&
                    reloadedRoot.GetChild("Big", reloadedBig, false));
        EXPECT_TRUE(c.get(reloadedBig) == c.longest);

        // One more copy of the last character passes the limit by exactly one, for example
        // 10000001 text bytes.
        c.set(big, c.longest + c.longest.back());
        EXPECT_EQ(document.Save(path.c_str(), &record_, true), 13);
        EXPECT_EQ(std::string(record_.GetMessage()), c.refusal);
    }
}

TEST_F(XmlSaveTest, SavesUnindentedWithoutFormat) {
    const std::string path = Path(folder_, "flat.xml");
    ASSERT_EQ(document_.Save(path.c_str(), &record_, false), 0);
    const std::string text = ReadWholeFile(path);
    // Without format, only the declaration ends its line; no newline or indentation separates the
    // elements.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?>\n<root><Configuration><Common ", 0), 0U) << text;
}

TEST_F(XmlSaveTest, ASaveIntoAMissingFolderFailsWithTheFileInTheRecord) {
    const std::string path = Path(folder_, "missing/doc.dki");
    // A folder that does not exist makes the save fail; the record carries the same code and its
    // details start with the file name.
    const int32_t code = document_.Save(path.c_str(), &record_, true);
    EXPECT_NE(code, 0);
    EXPECT_EQ(record_.GetCode(), code);
    EXPECT_EQ(std::string(record_.GetDetails().c_str()).rfind("Filename: " + path + " ", 0), 0U);
    // A handle that never created a document saves nothing and returns -1.
    EXPECT_EQ(XmlDOMDocument().Save(Path(folder_, "none.xml").c_str(), &record_, true), -1);
}

TEST_F(XmlSaveTest, AWriteThatFailsLeavesTheOldFileIntact) {
    const std::string path = Path(folder_, "doc.dki");
    std::ofstream(path) << "previous content";
    XmlDOMNode big;
    ASSERT_TRUE(root_.AddChild("Big", big));
    // 256 KB of text, far past the 4096-byte limit the child sets.
    big.SetContent(std::string(256 * 1024, 'x').c_str());
    // The file-size limit makes the write fail part way, like a full disk.
    EXPECT_EXIT(SaveUnderFileSizeLimit(document_, path), testing::ExitedWithCode(0), "");
    // The parent still reads the old content, and the folder holds only doc.dki afterwards.
    EXPECT_EQ(ReadWholeFile(path), "previous content");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace
