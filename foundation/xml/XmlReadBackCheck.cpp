/*
 * Walks a document's elements depth first, before a save, looking for the first value the loader
 * would refuse when reading the file back. Each element's attributes are checked before its
 * children. Values are decoded as UTF-8 one character at a time and tested against XML's character
 * set, and their written sizes are estimated against libxml2's parser limits. The first problem
 * stops the walk and comes back as a message; an empty message means none.
 */
#include "foundation/xml/XmlReadBackCheck.h"

#include "foundation/strings/Utf8Str.h"
#include "foundation/xml/XmlMemory.h"

#include <libxml/chvalid.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlstring.h>

#include <algorithm>
#include <cstddef>

namespace MRBXmlLib {

namespace {

// The loader keeps libxml2's limits, which also hold off hostile input: one text node takes at
// most XML_MAX_TEXT_LENGTH bytes, and a whole start tag must fit the parser's look-ahead of
// XML_MAX_LOOKUP_LIMIT bytes. The writer may spell each character of an attribute value as a
// reference of up to 10 bytes ("&#x10FFFF;"); half the look-ahead is left to the parser's own
// buffering.
constexpr std::size_t kMaxTextBytes = XML_MAX_TEXT_LENGTH;
constexpr std::size_t kMaxWrittenCharacterBytes = 10;
constexpr std::size_t kMaxStartTagBytes = XML_MAX_LOOKUP_LIMIT / 2;
// Marks undecodable bytes; it is negative, so it never equals a code point.
constexpr int kNotUtf8 = -1;

// A value: how many characters it has, and the first one XML cannot hold (0: none).
struct TextScan {
    std::size_t characters = 0;
    int refused = 0;
};

TextScan ScanText(const xmlChar* text) {
    TextScan scan;
    if (text == nullptr) {
        return scan;
    }
    const std::size_t total = static_cast<std::size_t>(xmlStrlen(text));
    for (std::size_t offset = 0; offset < total; ++scan.characters) {
        // At most 4 bytes are offered and never past the end, so a sequence cut off at the end
        // counts as not UTF-8.
        int length = static_cast<int>(std::min<std::size_t>(4, total - offset));
        const int character = xmlGetUTF8Char(text + offset, &length);
        if (character < 0) {
            scan.refused = kNotUtf8;
            return scan;
        }
        // xmlIsCharQ accepts tab, line feed, carriage return and XML 1.0's Char ranges, so U+0001
        // is refused.
        if (!xmlIsCharQ(character)) {
            scan.refused = character;
            return scan;
        }
        offset += static_cast<std::size_t>(length);
    }
    return scan;
}

plx::CAStr NameOf(const xmlChar* name) {
    return plx::CAStr(plx::CUtf8Str(AsText(name)));
}

plx::CAStr RefusedCharacterText(const char* where, int character) {
    plx::CAStr text;
    if (character == kNotUtf8) {
        text.Format("%s holds bytes that are not UTF-8 text, which an XML document cannot store.", where);
    } else {
        text.Format("%s holds the character U+%04X, which an XML document cannot store, not even as a "
                    "character reference.",
                    where, static_cast<unsigned>(character));
    }
    return text;
}

plx::CAStr CheckAttributes(xmlNodePtr element) {
    const plx::CAStr elementName = NameOf(element->name);
    // Estimates the written start tag: the name plus 3 bytes, then per attribute its name plus 4
    // bytes and 10 bytes a character. E.g. element "a" with id="xyz": 1+3 plus 2+4+30 gives 40
    // bytes.
    std::size_t tagBytes = static_cast<std::size_t>(xmlStrlen(element->name)) + 3;
    std::size_t longest = 0;
    plx::CAStr longestName;
    for (xmlAttrPtr attribute = element->properties; attribute != nullptr; attribute = attribute->next) {
        TextScan scan;
        // A value may be split over several child nodes; their character counts add up and the
        // first refused character stops the loop.
        for (xmlNodePtr part = attribute->children; part != nullptr && scan.refused == 0; part = part->next) {
            const TextScan partScan = ScanText(part->content);
            scan.characters += partScan.characters;
            scan.refused = partScan.refused;
        }
        if (scan.refused != 0) {
            plx::CAStr where;
            where.Format("The value of \"%s\" in \"%s\"", NameOf(attribute->name).c_str(),
                         elementName.c_str());
            return RefusedCharacterText(where.c_str(), scan.refused);
        }
        tagBytes += static_cast<std::size_t>(xmlStrlen(attribute->name)) + 4 +
                    scan.characters * kMaxWrittenCharacterBytes;
        // Using >= makes the last of several equally long attributes the one named.
        if (scan.characters >= longest) {
            longest = scan.characters;
            longestName = NameOf(attribute->name);
        }
    }
    plx::CAStr problem;
    if (tagBytes > kMaxStartTagBytes) {
        problem.Format("The values of \"%s\" are too long to be stored; its longest is \"%s\" with %zu "
                       "characters.",
                       elementName.c_str(), longestName.c_str(), longest);
    }
    return problem;
}

plx::CAStr CheckText(xmlNodePtr element, xmlNodePtr text, std::size_t runBytes) {
    const TextScan scan = ScanText(text->content);
    plx::CAStr where;
    where.Format("The text of \"%s\"", NameOf(element->name).c_str());
    if (scan.refused != 0) {
        return RefusedCharacterText(where.c_str(), scan.refused);
    }
    plx::CAStr problem;
    if (runBytes > kMaxTextBytes) {
        problem.Format("%s is too long to be stored: %zu bytes, at most %zu.", where.c_str(), runBytes,
                       kMaxTextBytes);
    }
    return problem;
}

plx::CAStr CheckElement(xmlNodePtr element) {
    plx::CAStr problem = CheckAttributes(element);
    // Neighbouring texts are read back as one text node.
    std::size_t runBytes = 0;
    // The loop ends at the first problem, including one found inside a child element.
    for (xmlNodePtr child = element->children; child != nullptr && problem.IsEmpty(); child = child->next) {
        // Each text or CDATA child adds to runBytes, so two adjacent 600-byte texts are checked as
        // 1200 bytes; any other child, such as an element or a comment, resets it to 0.
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
            runBytes += static_cast<std::size_t>(xmlStrlen(child->content));
            problem = CheckText(element, child, runBytes);
        } else {
            runBytes = 0;
        }
        if (problem.IsEmpty() && child->type == XML_ELEMENT_NODE) {
            problem = CheckElement(child);
        }
    }
    return problem;
}

} // namespace

plx::CAStr FindValueTheLoaderRefuses(xmlDocPtr doc) {
    xmlNodePtr root = doc != nullptr ? xmlDocGetRootElement(doc) : nullptr;
    // A document without a root element has nothing to check and passes.
    return root != nullptr ? CheckElement(root) : plx::CAStr();
}

} // namespace MRBXmlLib
