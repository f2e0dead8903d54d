/*
 * Runs a small state machine over a document's raw bytes in chunks. It counts the '=' signs
 * outside quotes in each start tag and refuses once one tag has more than the allowed number. The
 * state, quote, count and line live in the object, so a chunk may end anywhere, even inside a tag
 * or a value, and the next Scan call resumes there.
 */
#include "foundation/xml/StartTagAttributeCounter.h"

namespace MRBXmlLib {

bool StartTagAttributeCounter::Scan(const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const char c = bytes[i];
        // Lines are counted before any other test, so Line() includes the newline just taken,
        // whatever state it fell in.
        if (c == '\n') {
            ++line_;
        }
        // A '<' restarts the machine from any state, even inside a quoted value.
        if (c == '<') {
            state_ = State::TagOpen;
            continue;
        }
        switch (state_) {
        case State::Text:
            break;
        case State::TagOpen:
            // Declarations, comments, CDATA sections, processing instructions and end tags
            // carry no attributes.
            state_ = c == '!' || c == '?' || c == '/' ? State::Text : State::Tag;
            // The count restarts on the byte after '<', so each tag is judged alone.
            attributes_ = 0;
            break;
        case State::Tag:
            if (c == '"' || c == '\'') {
                quote_ = c;
                state_ = State::Value;
            } else if (c == '>') {
                state_ = State::Text;
            } else if (c == '=' && ++attributes_ > maxAttributes_) {
                return false;
            }
            break;
        case State::Value:
            if (c == quote_) {
                state_ = State::Tag;
            }
            break;
        }
    }
    return true;
}

} // namespace MRBXmlLib
