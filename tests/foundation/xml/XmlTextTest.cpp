/*
 * Tests reading element text. ReadXmlElementText joins "line" children, matched without regard to
 * case, and every element after the first of them with line feeds, skipping earlier elements. An
 * element without line children gives its own content. ReadXmlChildText finds a child without
 * regard to case and yields an empty string when it is missing, replacing any earlier text in the
 * buffer.
 */
#include "foundation/xml/XmlText.h"
#include "foundation/xml/XmlDOMDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using MRBXmlLib::XmlDOMDocument;
using MRBXmlLib::XmlDOMNode;

class XmlTextTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(document_.Create("Sample"));
        ASSERT_TRUE(document_.GetRootElement(root_));
    }

    // Adds a named child with the given content and returns its handle, so tests can build nested
    // elements in one call.
    XmlDOMNode AddChild(XmlDOMNode& parent, const char* name, const char* content) {
        XmlDOMNode child;
        EXPECT_TRUE(parent.AddChild(name, child));
        child.SetContent(content);
        return child;
    }

    XmlDOMDocument document_;
    XmlDOMNode root_;
};

// "comment" precedes the first line and is skipped; "a", "" and "b" join to "a\n\nb", and the
// result replaces "previous".
TEST_F(XmlTextTest, LineChildrenAndTheElementsAfterThemAreJoined) {
    XmlDOMNode script;
    ASSERT_TRUE(root_.AddChild("ScriptOnData", script));
    AddChild(script, "comment", "skipped: before the first line");
    AddChild(script, "line", "a");
    AddChild(script, "LINE", "");
    AddChild(script, "other", "b");
    plx::CAStr text("previous");
    EXPECT_STREQ(MRBXmlLib::ReadXmlElementText(script, text), "a\n\nb");
}

// A single line child gives its text with no line feed added.
TEST_F(XmlTextTest, WithoutLineChildrenTheContentIsTaken) {
    XmlDOMNode code = AddChild(root_, "Code", "xyz");
    plx::CAStr text;
    EXPECT_STREQ(MRBXmlLib::ReadXmlElementText(code, text), "xyz");
    XmlDOMNode single;
    ASSERT_TRUE(root_.AddChild("Single", single));
    AddChild(single, "line", "only");
    EXPECT_STREQ(MRBXmlLib::ReadXmlElementText(single, text), "only");
}

TEST_F(XmlTextTest, ChildTextIsEmptyWhenTheChildIsMissing) {
    AddChild(root_, "ShortDesc", "Types each packet.");
    plx::CAStr text("previous");
    EXPECT_STREQ(MRBXmlLib::ReadXmlChildText(root_, "shortdesc", text), "Types each packet.");
    EXPECT_STREQ(MRBXmlLib::ReadXmlChildText(root_, "Remarks", text), "");
    EXPECT_STREQ(MRBXmlLib::AppendLineFeed(text), "\n");
}

} // namespace
