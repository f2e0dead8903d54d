#pragma once

#include <cstddef>

namespace MRBXmlLib {

// Counts the attributes of each start tag in the raw bytes of a document as they are read, before
// the parser sees them: libxml2 compares every attribute of a tag with every other one, so a single
// tag of 100,000 attributes in a 1 MB file costs the parser minutes. Each '=' outside quotes in a
// start tag is one attribute. The count can only err upwards, where a comment or a CDATA section
// holds something that looks like a tag; a '<', which no attribute value may hold, always begins
// a new tag, so no quote left open elsewhere hides a tag's attributes.
class StartTagAttributeCounter {
public:
    explicit StartTagAttributeCounter(int maxAttributes) : maxAttributes_(maxAttributes) {}

    // Takes the next bytes; false once a start tag has more attributes than allowed.
    bool Scan(const char* bytes, std::size_t count);
    // The line of the last byte taken, from 1.
    int Line() const { return line_; }

private:
    enum class State { Text, TagOpen, Tag, Value };

    int maxAttributes_;
    State state_ = State::Text;
    char quote_ = 0;
    int attributes_ = 0;
    int line_ = 1;
};

} // namespace MRBXmlLib
