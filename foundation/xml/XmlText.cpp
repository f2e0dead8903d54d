/*
 * Reads multi-line text stored as a run of sibling elements, joining their contents with line
 * feeds.
 */
#include "foundation/xml/XmlText.h"

namespace MRBXmlLib {

const char* ReadXmlElementText(XmlDOMNode& node, plx::CAStr& out) {
    out.Empty();
    XmlDOMNode line;
    if (!node.GetChild("line", line, false)) {
        return node.GetContent("", out);
    }
    plx::CAStr content;
    // NextSiblingElement moves line along itself and fails after the last element.
    do {
        out += line.GetContent("", content);
        out += "\n";
    } while (line.NextSiblingElement(line));
    // Drops the last "\n": lines "a" and "b" build "a\nb\n", which is cut to "a\nb".
    out.Assign(out.c_str(), out.GetLength() - 1);
    return out.c_str();
}

const char* ReadXmlChildText(XmlDOMNode& node, const char* name, plx::CAStr& out) {
    out.Empty();
    XmlDOMNode child;
    if (node.GetChild(name, child, false)) {
        ReadXmlElementText(child, out);
    }
    return out.c_str();
}

const char* AppendLineFeed(plx::CAStr& text) {
    text += "\n";
    return text.c_str();
}

} // namespace MRBXmlLib
