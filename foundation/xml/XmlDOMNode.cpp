/*
 * Wraps one libxml2 element in a copyable, non-owning handle that passes the shared document
 * record on to every handle it yields. Navigation skips non-element nodes with FirstElementFrom
 * and attaches the result to an out handle. Readers take libxml2's allocated strings into
 * XmlCharPtr, which frees them on every return, and convert them for the caller. Writers convert
 * ANSI text to UTF-8 through the UTF-16 scratch_ before handing it to libxml2.
 */
#include "foundation/xml/XmlDOMNode.h"

#include "foundation/xml/XmlMemory.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace MRBXmlLib {

namespace {

// Follows next links from node to the first element, passing over text, comments and other node
// kinds; null if the chain ends first.
xmlNodePtr FirstElementFrom(xmlNodePtr node) {
    while (node != nullptr && node->type != XML_ELEMENT_NODE) {
        node = node->next;
    }
    return node;
}

// Where long is 64 bits, values beyond int32_t saturate: 5000000000 gives 2147483647 and
// -5000000000 gives -2147483648.
int32_t ClampToInt32(long value) {
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    return value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
}

} // namespace

XmlDOMNode::XmlDOMNode(xmlNodePtr node, XmlDOMDocumentData* document) : node_(node), document_(document) {}

XmlDOMNode::XmlDOMNode(const XmlDOMNode& other) : node_(other.node_), document_(other.document_) {}

XmlDOMNode& XmlDOMNode::operator=(const XmlDOMNode& other) {
    node_ = other.node_;
    document_ = other.document_;
    return *this;
}

void XmlDOMNode::Attach(xmlNodePtr node, XmlDOMDocumentData* document) {
    node_ = node;
    document_ = document;
}

void XmlDOMNode::Reset() {
    Attach(nullptr, nullptr);
}

xmlDocPtr XmlDOMNode::Document() const {
    return node_ != nullptr ? node_->doc : nullptr;
}

bool XmlDOMNode::FirstChildElement(XmlDOMNode& out) const {
    xmlNodePtr child = node_ != nullptr ? FirstElementFrom(node_->children) : nullptr;
    if (child == nullptr) {
        return false;
    }
    out.Attach(child, document_);
    return true;
}

bool XmlDOMNode::NextSiblingElement(XmlDOMNode& out) const {
    // Searches from the following node, so passing this handle as out steps it along; on failure
    // out is reset, which ends a loop over siblings.
    xmlNodePtr sibling = node_ != nullptr ? FirstElementFrom(node_->next) : nullptr;
    if (sibling == nullptr) {
        out.Reset();
        return false;
    }
    out.Attach(sibling, document_);
    return true;
}

bool XmlDOMNode::GetChild(const char* name, XmlDOMNode& out, bool bCreate) {
    if (node_ == nullptr || name == nullptr) {
        return false;
    }
    for (xmlNodePtr child = FirstElementFrom(node_->children); child != nullptr;
         child = FirstElementFrom(child->next)) {
        // xmlStrcasecmp folds ASCII case only, so "LINE" matches "line"; the first match in
        // document order wins.
        if (xmlStrcasecmp(child->name, AsXmlText(name)) == 0) {
            out.Attach(child, document_);
            return true;
        }
    }
    return bCreate && AddChild(name, out);
}

bool XmlDOMNode::AddChild(const char* name, XmlDOMNode& out) {
    xmlNodePtr child =
        node_ != nullptr && name != nullptr ? xmlNewChild(node_, nullptr, AsXmlText(name), nullptr) : nullptr;
    if (child == nullptr) {
        return false;
    }
    out.Attach(child, document_);
    return true;
}

const char* XmlDOMNode::GetName(plx::CAStr& out) const {
    if (node_ == nullptr) {
        out.Empty();
        return out.c_str();
    }
    out = plx::CUtf8Str(AsText(node_->name));
    return out.c_str();
}

const char* XmlDOMNode::GetAttribute(const char* name, const char* defaultValue, plx::CAStr& out) {
    // xmlGetProp gives an allocated copy, or null when the attribute is absent; XmlCharPtr frees
    // it on both paths.
    XmlCharPtr value(node_ != nullptr && name != nullptr ? xmlGetProp(node_, AsXmlText(name)) : nullptr);
    if (!value) {
        out = defaultValue;
        return out.c_str();
    }
    return Utf8ToAnsi(AsText(value.get()), out);
}

int32_t XmlDOMNode::GetAttributeLong(const char* name, int32_t defaultValue) {
    plx::CAStr value;
    GetAttribute(name, nullptr, value);
    if (value.IsEmpty()) {
        return defaultValue;
    }
    // strtol reads leading decimal digits and stops at anything else: "12px" gives 12, "abc" gives
    // 0.
    return ClampToInt32(std::strtol(value.c_str(), nullptr, 10));
}

bool XmlDOMNode::GetAttributeBool(const char* name, bool defaultValue) {
    // Any nonzero number is true: "2" and "-1" are true, while "yes" parses as 0 and is false.
    return GetAttributeLong(name, defaultValue ? 1 : 0) != 0;
}

bool XmlDOMNode::SetAttribute(const char* name, const char* value) {
    if (node_ == nullptr || name == nullptr) {
        return false;
    }
    plx::CUtf8Str utf8;
    AnsiToUtf8(value != nullptr ? value : "", utf8);
    return xmlSetProp(node_, AsXmlText(name), AsXmlText(utf8.c_str())) != nullptr;
}

bool XmlDOMNode::SetAttributeLong(const char* name, int32_t value) {
    plx::CAStr text;
    text.Format("%li", static_cast<long>(value));
    return SetAttribute(name, text.c_str());
}

bool XmlDOMNode::SetAttributeBool(const char* name, bool flag) {
    return SetAttribute(name, flag ? "1" : "0");
}

bool XmlDOMNode::RemoveAttribute(const char* name) {
    // xmlUnsetProp returns 0 only when it found and removed the attribute, so a missing attribute
    // gives false.
    return node_ != nullptr && name != nullptr && xmlUnsetProp(node_, AsXmlText(name)) == 0;
}

const char* XmlDOMNode::GetContent(const char* defaultValue, plx::CAStr& out) const {
    XmlCharPtr content(node_ != nullptr ? xmlNodeGetContent(node_) : nullptr);
    if (!content) {
        out = defaultValue;
        return out.c_str();
    }
    out = plx::CUtf8Str(AsText(content.get()));
    return out.c_str();
}

bool XmlDOMNode::SetContent(const char* text) {
    if (node_ == nullptr) {
        return false;
    }
    plx::CUtf8Str utf8;
    AnsiToUtf8(text != nullptr ? text : "", utf8);
    // xmlNodeSetContent reads entity references in its argument, so markup characters are escaped
    // first to keep the text literal: "a<b" is stored as "a&lt;b" and reads back as "a<b".
    XmlCharPtr escaped(xmlEncodeEntitiesReentrant(Document(), AsXmlText(utf8.c_str())));
    if (!escaped) {
        return false;
    }
    xmlNodeSetContent(node_, escaped.get());
    return true;
}

bool XmlDOMNode::GetXml(plx::CAStr& out) const {
    XmlBufferPtr buffer(node_ != nullptr ? xmlBufferCreate() : nullptr);
    // Level 0 and format 0 give no indentation; a negative result means the dump failed.
    if (!buffer || xmlNodeDump(buffer.get(), Document(), node_, 0, 0) < 0) {
        return false;
    }
    out = plx::CUtf8Str(AsText(xmlBufferContent(buffer.get())), xmlBufferLength(buffer.get()));
    return true;
}

const char* XmlDOMNode::Utf8ToAnsi(const char* utf8, plx::CAStr& out) {
    if (utf8 == nullptr || *utf8 == '\0') {
        out.Empty();
        return out.c_str();
    }
    // The UTF-8 text is widened into scratch_ first, and the assignment to out narrows it to the
    // ANSI code page.
    scratch_ = plx::CUtf8Str(utf8);
    out = scratch_;
    return out.c_str();
}

const char* XmlDOMNode::AnsiToUtf8(const char* text, plx::CUtf8Str& out) {
    if (text == nullptr || *text == '\0') {
        out.Assign("", 0);
        return out.c_str();
    }
    scratch_ = text;
    out = scratch_;
    return out.c_str();
}

} // namespace MRBXmlLib
