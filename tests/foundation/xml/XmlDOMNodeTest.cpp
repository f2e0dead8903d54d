/*
 * Tests the XmlDOMNode handle against real libxml2 trees. The fixture creates a document whose
 * root element is "root" and gives each test a handle to it. The helpers read an attribute with a
 * marker default and serialize a node. Two cases reach past the wrapper into libxml2 directly to
 * plant a comment node or to inspect the stored bytes. The tests cover child lookup and creation,
 * the element walk, number and flag conversion, code page conversion, literal content, empty
 * handles and shared copies.
 */
#include "foundation/xml/XmlDOMNode.h"
#include "foundation/xml/XmlDOMDocument.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using MRBXmlLib::XmlDOMDocument;
using MRBXmlLib::XmlDOMNode;

class XmlDOMNodeTest : public testing::Test {
protected:
    // Every test works on root_, so a failed ASSERT here ends the test before any handle is used.
    void SetUp() override {
        ASSERT_TRUE(document_.Create("root"));
        ASSERT_TRUE(document_.GetRootElement(root_));
    }

    // Returns whatever GetAttribute returns: the stored value, or defaultValue when the attribute
    // is absent; value only serves as the buffer.
    std::string Attribute(const char* name, const char* defaultValue = "(default)") {
        plx::CAStr value;
        return root_.GetAttribute(name, defaultValue, value);
    }

    // EXPECT rather than ASSERT, so a failed GetXml still returns a string and the caller's
    // comparison fails visibly as well.
    std::string Xml(const XmlDOMNode& node) {
        plx::CAStr xml;
        EXPECT_TRUE(node.GetXml(xml));
        return xml.c_str();
    }

    XmlDOMDocument document_;
    XmlDOMNode root_;
};

// "COMMON" finds "Common" and GetName gives the stored spelling; a created child is appended after
// the existing ones, as the serialized order shows.
TEST_F(XmlDOMNodeTest, ChildrenAreFoundWithoutRegardToCaseAndCreatedOnRequest) {
    XmlDOMNode common;
    ASSERT_TRUE(root_.AddChild("Common", common));
    XmlDOMNode found;
    // The false third argument forbids creation, so a miss only reports failure.
    ASSERT_TRUE(root_.GetChild("COMMON", found, false));
    plx::CAStr name;
    EXPECT_STREQ(found.GetName(name), "Common");

    XmlDOMNode missing;
    EXPECT_FALSE(root_.GetChild("Varnex", missing, false));
    EXPECT_FALSE(missing.IsValid());
    ASSERT_TRUE(root_.GetChild("Varnex", missing, true));
    EXPECT_EQ(Xml(root_), "<root><Common/><Varnex/></root>");
}

// The loop ends when NextSiblingElement returns false, which also leaves child invalid, as the
// last check confirms.
TEST_F(XmlDOMNodeTest, WalksChildElementsAndSkipsOtherNodes) {
    XmlDOMNode child;
    EXPECT_FALSE(root_.FirstChildElement(child));
    root_.SetContent("text before");
    XmlDOMNode a;
    XmlDOMNode b;
    ASSERT_TRUE(root_.AddChild("a", a));
    ASSERT_TRUE(root_.AddChild("b", b));
    // Puts a comment node between b and c through libxml2 itself, so the walk must step over a
    // non-element sibling as well as the leading text.
    xmlAddChild(document_.GetDoc()->children, xmlNewComment(reinterpret_cast<const xmlChar*>("between")));
    ASSERT_TRUE(root_.AddChild("c", child));

    std::string names;
    plx::CAStr name;
    for (bool more = root_.FirstChildElement(child); more; more = child.NextSiblingElement(child)) {
        names += child.GetName(name);
    }
    EXPECT_EQ(names, "abc");
    EXPECT_FALSE(child.IsValid());
}

// Traced: "12abc" stops at the first non-digit and gives 12, "abc" has no digits and gives 0, yet
// an empty value gives the default 99, and values beyond int32 clamp to INT32_MAX or INT32_MIN.
TEST_F(XmlDOMNodeTest, NumbersAndFlagsReadTheLeadingNumberOrTheDefault) {
    const struct {
        const char* value;
        int32_t expected;
    } cases[] = {
        {"12abc", 12},
        {"  -7", -7},
        {"+3", 3},
        {"abc", 0},
        {"", 99},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
    };
    for (const auto& c : cases) {
        root_.SetAttribute("n", c.value);
        EXPECT_EQ(root_.GetAttributeLong("n", 99), c.expected) << c.value;
    }
    EXPECT_EQ(root_.GetAttributeLong("missing", 99), 99);
    // Any nonzero number reads as true, and "0" reads as false even when the default is true.
    root_.SetAttribute("flag", "2");
    EXPECT_TRUE(root_.GetAttributeBool("flag", false));
    root_.SetAttribute("flag", "0");
    EXPECT_FALSE(root_.GetAttributeBool("flag", true));
    EXPECT_TRUE(root_.GetAttributeBool("missing", true));
}

// Serialization keeps insertion order, which is why the expected string lists min, zero, on, off.
TEST_F(XmlDOMNodeTest, WritesNumbersAndFlagsInTheirStoredForm) {
    root_.SetAttributeLong("min", INT32_MIN);
    root_.SetAttributeLong("zero", 0);
    root_.SetAttributeBool("on", true);
    root_.SetAttributeBool("off", false);
    EXPECT_EQ(Xml(root_), "<root min=\"-2147483648\" zero=\"0\" on=\"1\" off=\"0\"/>");
}

TEST_F(XmlDOMNodeTest, AttributesAreSetReplacedRemovedAndDefaulted) {
    EXPECT_EQ(Attribute("a"), "(default)");
    plx::CAStr value("old");
    // With a null default the call still returns non-null, while the out value is reset to null
    // and its earlier "old" text is dropped.
    EXPECT_TRUE(root_.GetAttribute("a", nullptr, value) != nullptr);
    EXPECT_TRUE(value.IsNull());

    EXPECT_TRUE(root_.SetAttribute("a", "one"));
    // A second set replaces the value rather than adding a duplicate attribute.
    EXPECT_TRUE(root_.SetAttribute("a", "two"));
    EXPECT_EQ(Attribute("a"), "two");
    // A null value stores an empty attribute, whereas a null name is refused.
    EXPECT_TRUE(root_.SetAttribute("empty", nullptr));
    EXPECT_EQ(Attribute("empty"), "");
    EXPECT_FALSE(root_.SetAttribute(nullptr, "x"));
    EXPECT_TRUE(root_.RemoveAttribute("a"));
    EXPECT_EQ(Attribute("a"), "(default)");
    // Attribute names are exact, unlike element names.
    root_.SetAttribute("Name", "v");
    EXPECT_EQ(Attribute("name"), "(default)");
}

// The wrapper takes and returns ANSI text but stores UTF-8 inside libxml2; both attributes and
// element content convert.
TEST_F(XmlDOMNodeTest, ValuesConvertBetweenWindows1252AndUtf8) {
    // "Grüße €" in the ANSI code page.
    const char ansi[] = "Gr\xFC\xDF"
                        "e \x80";
    root_.SetAttribute("v", ansi);
    // xmlGetProp bypasses the wrapper to see the stored bytes, and its result must be released
    // with xmlFree.
    xmlChar* stored = xmlGetProp(document_.GetDoc()->children, reinterpret_cast<const xmlChar*>("v"));
    EXPECT_STREQ(reinterpret_cast<const char*>(stored), "Gr\xC3\xBC\xC3\x9F"
                                                        "e \xE2\x82\xAC");
    xmlFree(stored);
    EXPECT_EQ(Attribute("v"), ansi);

    XmlDOMNode text;
    ASSERT_TRUE(root_.AddChild("text", text));
    text.SetContent(ansi);
    plx::CAStr content;
    EXPECT_STREQ(text.GetContent("", content), ansi);
}

// A UTF-8 character with no ANSI equivalent comes back as '?', so "a" + it + "z" reads "a?z".
TEST_F(XmlDOMNodeTest, ACharacterOutsideTheAnsiCodePageReadsBackReplaced) {
    xmlSetProp(document_.GetDoc()->children, reinterpret_cast<const xmlChar*>("v"),
               reinterpret_cast<const xmlChar*>("a\xCE\xA9z"));
    EXPECT_EQ(Attribute("v"), "a?z");
}

// Markup characters and entity text go in and come out unchanged; the serialization at the end
// shows that SetContent also drops the child added just before it.
TEST_F(XmlDOMNodeTest, ContentIsStoredLiterally) {
    const char* texts[] = {"a < b & c", "&amp; stays &amp;", "<x/>", "line\r\nnext", ""};
    for (const char* text : texts) {
        ASSERT_TRUE(root_.SetContent(text));
        plx::CAStr content;
        EXPECT_STREQ(root_.GetContent("(none)", content), text);
    }
    XmlDOMNode child;
    root_.AddChild("child", child);
    root_.SetContent("only");
    EXPECT_EQ(Xml(root_), "<root>only</root>");
}

// A default-constructed handle refers to no node: each mutator and GetXml return false, and
// readers return the given default.
TEST_F(XmlDOMNodeTest, AnEmptyHandleFailsEveryOperation) {
    XmlDOMNode empty;
    XmlDOMNode out;
    plx::CAStr text("x");
    EXPECT_FALSE(empty.GetChild("a", out, true));
    EXPECT_FALSE(empty.AddChild("a", out));
    EXPECT_FALSE(empty.SetAttribute("a", "b"));
    EXPECT_FALSE(empty.SetContent("b"));
    EXPECT_FALSE(empty.GetXml(text));
    EXPECT_EQ(empty.GetAttributeLong("a", 5), 5);
    EXPECT_STREQ(empty.GetContent("dflt", text), "dflt");
}

// Copy construction and assignment both refer to the same element, and Reset clears only the
// handle it is called on.
TEST_F(XmlDOMNodeTest, CopiesShareTheElement) {
    XmlDOMNode copy(root_);
    copy.SetAttribute("a", "1");
    XmlDOMNode assigned;
    assigned = copy;
    EXPECT_EQ(Xml(assigned), "<root a=\"1\"/>");
    assigned.Reset();
    EXPECT_FALSE(assigned.IsValid());
    EXPECT_TRUE(copy.IsValid());
}

} // namespace
