#pragma once

#include "foundation/strings/AStr.h"
#include "foundation/xml/XmlDOMNode.h"

namespace MRBXmlLib {

// Multi-line text as documents store it: when the element has a child "line", the content of
// that child and of every element after it, joined by "\n"; otherwise the element's content.
// out is emptied first; returns its text.
const char* ReadXmlElementText(XmlDOMNode& node, plx::CAStr& out);

// ReadXmlElementText of the child element name (found without regard to case); an empty text
// when there is none.
const char* ReadXmlChildText(XmlDOMNode& node, const char* name, plx::CAStr& out);

// Appends "\n"; returns the text.
const char* AppendLineFeed(plx::CAStr& text);

} // namespace MRBXmlLib
