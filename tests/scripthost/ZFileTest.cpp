/*
 * Runs scripts that use the ZFile class through the ScriptHostTest fixture, then checks the joined
 * result, the bytes on disk and the errors logged. Each fixture owns a temporary folder. Its
 * helpers write and read files there and put a file's path into a script as `var path = '...'`.
 * Descriptors under /proc/self/fd show whether streams were closed. The last test builds its own
 * global object so that it can check what releasing the context does to files still open.
 */
#include "tests/scripthost/ScriptTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace scripthost_test {
namespace {

// Fixture for scripts that work on files in a folder of their own, made new for each test.
class ZFileTest : public ScriptHostTest {
protected:
    // The path of a file in the test's folder, as a script string literal.
    std::string PathOf(const char* name) const { return (folder_.Path() / name).string(); }

    // The stream is a temporary, so it is closed and the file is complete before the script that
    // reads it runs. Binary mode writes the bytes as given, CRs included.
    void WriteFile(const char* name, const std::string& content) const {
        std::ofstream(PathOf(name), std::ios::binary) << content;
    }
    // Reads the whole file in binary, so a check sees each byte the script wrote, with no line-end
    // translation.
    std::string ReadFile(const char* name) const {
        std::ifstream in(PathOf(name), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }
    // Runs script with `path` defined as the path of the named file.
    std::string ResultWithPath(const char* name, const std::string& script) {
        // The path goes between single quotes unescaped, so a name must hold no quote or
        // backslash. With the name "" the path ends in a separator and names the folder itself.
        return ResultOf(("var path = '" + PathOf(name) + "';\n" + script).c_str());
    }

    // The folder every PathOf result lies in.
    testing_support::ScopedTempDir folder_;
};

// The descriptors of this process open on files in folder (the engine keeps descriptors of its own).
size_t OpenDescriptorsUnder(const std::filesystem::path& folder) {
    // Counts only descriptors whose link target sits directly in folder, so files in subfolders
    // and the engine's own descriptors elsewhere are not counted.
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // The error_code overload keeps a descriptor that closes during the listing from throwing;
        // such an entry is skipped.
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
        if (!error && target.parent_path() == folder) {
            ++count;
        }
    }
    return count;
}

// The constructor's arguments are ignored. A new object starts closed, not at end of file, with
// "Success." as its last error.
TEST_F(ZFileTest, ANewObjectIsClosedWithoutError) {
    EXPECT_EQ(
        ResultOf("var f = new ZFile('ignored', 1); var result = [f.IsOpen, f.EOF, f.LastError].join();"),
        "false,false,Success.");
}

// Write returns the count written: 8 for "one\ntwo\n" and 0 for "".
TEST_F(ZFileTest, WritesAndReadsLinesWithTheEndOfFileProtocol) {
    EXPECT_EQ(ResultWithPath("lines.txt",
                             "var f = new ZFile();\n"
                             "var result = [f.Open(path, 'w'), f.IsOpen, f.Write('one\\ntwo\\n'),"
                             " f.Write(''), f.Close(), f.IsOpen].join();"),
              "true,true,8,0,true,false");
    EXPECT_EQ(ReadFile("lines.txt"), "one\ntwo\n");

    // ReadLine keeps the line feed. After the last line EOF is still false. The next read returns
    // "" and sets EOF, and a read after that returns null with "End of file.". JSON.stringify
    // shows "" apart from null.
    EXPECT_EQ(ResultWithPath("lines.txt",
                             "var f = new ZFile(); f.Open(path, 'r');\n"
                             "var result = [f.ReadLine(), f.ReadLine(), f.EOF].join('|');\n"
                             "var end = f.ReadLine(); result += '|' + JSON.stringify(end) + '|' + f.EOF;\n"
                             "end = f.ReadLine(); result += '|' + end + '|' + f.LastError;"),
              "one\n|two\n|false|\"\"|true|null|End of file.");
    // Only the read past the end is logged; the "" read is not.
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"End of file."});
}

// Mode 'a' keeps the existing content and adds after it.
TEST_F(ZFileTest, AppendsToAnExistingFile) {
    WriteFile("log.txt", "first\n");
    EXPECT_EQ(ResultWithPath("log.txt",
                             "var f = new ZFile();"
                             "var result = f.Open(path, 'a') && f.Write('second\\n') && f.Close();"),
              "true");
    EXPECT_EQ(ReadFile("log.txt"), "first\nsecond\n");
}

// 'W+' is taken as 'w+': the old content is cut away, and Seek(0) lets the same stream read back
// what it wrote.
TEST_F(ZFileTest, ModesMatchWithoutRegardToCaseAndWPlusTruncates) {
    WriteFile("data.txt", "old content\n");
    EXPECT_EQ(ResultWithPath("data.txt", "var f = new ZFile(); f.Open(path, 'W+'); f.Write('new\\n');"
                                         "f.Seek(0); var result = f.ReadLine(); f.Close();"),
              "new\n");
    EXPECT_EQ(ReadFile("data.txt"), "new\n");
}

// The script string is "100%s " (6), the byte E4 (1), a backslash (1) and 'n' (1), 9 in all. So %s
// is not treated as a format, E4 is written as one byte, and the backslash stays literal.
TEST_F(ZFileTest, WritesTextByteForByte) {
    EXPECT_EQ(ResultWithPath("bytes.txt", "var f = new ZFile(); f.Open(path, 'w');"
                                          "var result = f.Write('100%s \\xE4\\\\n'); f.Close();"),
              "9");
    EXPECT_EQ(ReadFile("bytes.txt"), "100%s \xE4\\n");
}

// A failed open returns false, leaves the object closed and keeps the system's message, which is
// also logged once.
TEST_F(ZFileTest, AFailedOpenKeepsTheRuntimeError) {
    EXPECT_EQ(ResultWithPath("missing.txt",
                             "var f = new ZFile();"
                             "var result = [f.Open(path, 'r'), f.IsOpen, f.LastError].join();"),
              std::string("false,false,") + strerror(ENOENT));
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{strerror(ENOENT)});
}

// Both failures come back as return values and LastError rather than script exceptions, and each
// is logged in order.
TEST_F(ZFileTest, StreamErrorsAreReportedNotThrown) {
    // /dev/full takes the write but fails it when the stream is flushed.
    EXPECT_EQ(ResultOf("var f = new ZFile(); f.Open('/dev/full', 'w');"
                       "var result = [f.Write('lost'), f.LastError, f.IsOpen].join('|');"),
              std::string("-1|") + strerror(ENOSPC) + "|true");
    // A folder opens as a stream but cannot be read.
    EXPECT_EQ(ResultWithPath("", "var f = new ZFile(); f.Open(path, 'r');"
                                 "var result = [f.ReadLine(), f.LastError].join('|');"),
              "|File read error.");
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{strerror(ENOSPC), "File read error."}));
}

// On a closed file Seek and Close give false, Write gives -1, and ReadLine gives nothing, each
// with "File not open.". After an Open, the first Close succeeds and the second fails. That makes
// five failures, and each is logged.
TEST_F(ZFileTest, OperationsOnAClosedFileFail) {
    WriteFile("closed.txt", "x\n");
    EXPECT_EQ(ResultWithPath("closed.txt",
                             "var f = new ZFile(); var result = [f.Seek(0), f.LastError,"
                             " f.ReadLine(), f.Write('x'), f.Close(), f.LastError];"
                             "f.Open(path, 'r'); result.push(f.Close(), f.Close(), f.LastError);"
                             "result = result.join('|');"),
              "false|File not open.||-1|false|File not open.|true|false|File not open.");
    EXPECT_EQ(LoggedErrors().size(), 5u);
}

// The default maximum gives 254 characters of the 300, then the other 46 plus the line feed (47).
// Maximums of 0 and -4 read nothing and leave the position alone, so ReadLine(99) goes on from
// "sho" and returns "rt\n".
TEST_F(ZFileTest, ReadLineReadsLongLinesInPieces) {
    WriteFile("long.txt", std::string(300, 'x') + "\nshort\n");
    EXPECT_EQ(ResultWithPath("long.txt",
                             "var f = new ZFile(); f.Open(path, 'r');"
                             "var result = [f.ReadLine().length, f.ReadLine().length,"
                             " f.ReadLine(3), f.ReadLine(0), f.ReadLine(-4), f.ReadLine(99)].join('|');"),
              "254|47|sho|||rt\n");
}

// In "abc\r\nd\re\r\nlast\r" only a CR right before an LF is dropped. The lone CR inside a line
// and the CR at the end of the file, with no LF after it, are kept.
TEST_F(ZFileTest, ReadLineDropsTheCarriageReturnOfWindowsLineEnds) {
    WriteFile("windows.txt", "abc\r\nd\re\r\nlast\r");
    // The helper shows CR and LF as visible tags. It stays defined in the context for the later
    // runs of this test.
    ASSERT_TRUE(Run("function show(lines) { return lines.map(function (line) {"
                    " return line.replace(/\\r/g, '<CR>').replace(/\\n/g, '<LF>'); }).join('|'); }")
                    .succeeded);
    EXPECT_EQ(ResultWithPath("windows.txt", "var f = new ZFile(); f.Open(path, 'r');"
                                            "var result = show([f.ReadLine(), f.ReadLine(), f.ReadLine()]);"),
              "abc<LF>|d<CR>e<LF>|last<CR>");
    // A line cut by the maximum right before its line feed loses the CR as well.
    EXPECT_EQ(ResultWithPath("windows.txt",
                             "var f = new ZFile(); f.Open(path, 'r');"
                             "var result = show([f.ReadLine(3), f.ReadLine(4), String(f.EOF)]);"),
              "abc|<LF>|false");
    // With a maximum of 4, "abc\r\n" still comes back whole as "abc\n".
    EXPECT_EQ(ResultWithPath("windows.txt", "var f = new ZFile(); f.Open(path, 'r');"
                                            "var result = show([f.ReadLine(4), f.ReadLine()]);"),
              "abc<LF>|d<CR>e<LF>");
}

// Assigning to IsOpen or LastError and deleting EOF are silently ignored, and the property stays
// on the object.
TEST_F(ZFileTest, PropertiesAreReadOnly) {
    EXPECT_EQ(ResultOf("var f = new ZFile(); f.IsOpen = true; f.LastError = 'x'; delete f.EOF;"
                       "var result = [f.IsOpen, f.LastError, f.EOF, 'IsOpen' in f].join();"),
              "false,Success.,false,true");
}

// Open and Close taken off a ZFile and called on a plain object return false, and no file is made.
TEST_F(ZFileTest, MethodsCalledOnOtherObjectsDoNothing) {
    EXPECT_EQ(ResultWithPath("other.txt", "var other = { Open: new ZFile().Open, Close: new ZFile().Close };"
                                          "var result = [other.Open(path, 'w'), other.Close()].join();"),
              "false,false");
    EXPECT_FALSE(std::filesystem::exists(PathOf("other.txt")));
}

TEST_F(ZFileTest, FileNamesCrossToLinuxAsUtf8) {
    // The script names the file in the ANSI code page (0xE4 is a-umlaut).
    EXPECT_EQ(ResultWithPath("\xE4.txt", "var f = new ZFile(); var result = f.Open(path, 'w') && f.Close();"),
              "true");
    // On disk the name is the UTF-8 form of the same letter, C3 A4.
    EXPECT_TRUE(std::filesystem::exists(folder_.Path() / "\xC3\xA4.txt"));
}

// `kept` is defined by one run and used by the next, since the context keeps its globals between
// runs.
TEST_F(ZFileTest, OpeningAnOpenFileClosesThePreviousStream) {
    WriteFile("a.txt", "a\n");
    WriteFile("b.txt", "b\n");
    ASSERT_TRUE(
        Run(("var kept = new ZFile(); kept.Open('" + PathOf("a.txt") + "', 'r');").c_str()).succeeded);
    EXPECT_EQ(
        ResultOf(("var result = kept.Open('" + PathOf("b.txt") + "', 'r') && kept.ReadLine();").c_str()),
        "b\n");
    // Only b.txt is still open, so opening again released a.txt.
    EXPECT_EQ(OpenDescriptorsUnder(folder_.Path()), 1u);
}

// Needs no fixture: a global object is created inside the block so that leaving the block destroys
// it while three files are still open.
TEST(ZFileLifetimeTest, ReleasingTheContextClosesOpenFiles) {
    testing_support::ScopedTempDir folder;
    const std::string path = (folder.Path() / "left-open.txt").string();
    {
        CZJSGlobalObject global;
        global.Init(std::make_unique<CZJSGlobalObjectPrivate>());
        int line = 0;
        plx::CAStr text;
        const std::string script = "var files = []; for (var i = 0; i < 3; ++i) { var f = new ZFile();"
                                   " f.Open('" +
                                   path + "', 'a'); f.Write('line\\n'); files.push(f); }";
        ASSERT_TRUE(global.Evaluate(script.c_str(), line, text)) << text.c_str();
        // Each of the three objects holds its own descriptor on the same file.
        EXPECT_EQ(OpenDescriptorsUnder(folder.Path()), 3u);
    }
    // Leaving the block released the context, and with it every descriptor under the folder.
    EXPECT_EQ(OpenDescriptorsUnder(folder.Path()), 0u);
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    // Each stream's write is in the file after the release, in the order the objects were made.
    EXPECT_EQ(content.str(), "line\nline\nline\n");
}

} // namespace
} // namespace scripthost_test
