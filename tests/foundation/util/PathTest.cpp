/*
 * Checks the path helpers on plain text. AppendBackslash adds a '/' only where the last char is
 * not a separator. SplitPath divides a path into directory, name and last extension. GetDirectory
 * keeps the directory with its ending slash.
 */
#include "foundation/util/Path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AppendBackslashTest, AddsOneSlashOnlyWhereTheTextLacksASeparator) {
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/data/dir", "/data/dir/"},
        {"/data/dir/", "/data/dir/"},
        {"C:\\dir\\", "C:\\dir\\"},
        {"relative", "relative/"},
    };
    // Either '/' or '\\' at the end counts as a separator, and an empty text stays empty.
    for (const auto& c : cases) {
        plx::CAStr path(c.path);
        EXPECT_STREQ(plx::AppendBackslash(path).c_str(), c.expected) << c.path;
    }
    plx::CAStr empty;
    EXPECT_TRUE(plx::AppendBackslash(empty).IsEmpty());
}

TEST(SplitPathTest, SplitsDirectoryNameAndLastExtension) {
    const struct {
        const char* path;
        const char* directory;
        const char* name;
        const char* extension;
    } cases[] = {
        {"/a/b.c.txt", "/a/", "b.c", ".txt"}, {"file:///a/b.xml", "/a/", "b", ".xml"},
        {"x.xml", "", "x", ".xml"},           {"/a.d/readme", "/a.d/", "readme", ""},
        {"dir/sub/", "dir/sub/", "", ""},     {"File:///a/b.xml", "File:///a/", "b", ".xml"},
    };
    for (const auto& c : cases) {
        plx::CSplitPath parts;
        plx::SplitPath(c.path, parts);
        EXPECT_STREQ(parts.directory.c_str(), c.directory) << c.path;
        EXPECT_STREQ(parts.name.c_str(), c.name) << c.path;
        EXPECT_STREQ(parts.extension.c_str(), c.extension) << c.path;
    }
}

TEST(SplitPathTest, NullPathLeavesThePartsAsTheyWere) {
    plx::CSplitPath parts;
    parts.name = "kept";
    // For null, SplitPath writes nothing.
    plx::SplitPath(nullptr, parts);
    EXPECT_STREQ(parts.name.c_str(), "kept");
}

TEST(GetDirectoryTest, GivesTheDirectoryWithItsSlashOrAnEmptyText) {
    EXPECT_STREQ(plx::GetDirectory("file:///data/x.xml").c_str(), "/data/");
    EXPECT_STREQ(plx::GetDirectory("/data/sub/x.xml").c_str(), "/data/sub/");
    EXPECT_STREQ(plx::GetDirectory("sub/x.xml").c_str(), "sub/");
    // A path with no slash gives an empty text.
    EXPECT_TRUE(plx::GetDirectory("x.xml").IsEmpty());
    EXPECT_TRUE(plx::GetDirectory(nullptr).IsEmpty());
    // "http://host/list.xml" has a directory part, so the XML loader never searches for an address.
    EXPECT_STREQ(plx::GetDirectory("http://host/list.xml").c_str(), "http://host/");
}

} // namespace
