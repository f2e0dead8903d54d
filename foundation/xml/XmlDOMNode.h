#pragma once

#include "foundation/strings/AStr.h"
#include "foundation/strings/Utf8Str.h"
#include "foundation/strings/WStr.h"

#include <libxml/tree.h>

#include <cstdint>

namespace MRBXmlLib {

class XmlDOMDocumentData;

// A non-owning handle on one element of a document. It takes no reference, so it must not
// outlive every XmlDOMDocument of its document. Values cross it as ANSI text and are held by
// libxml2 as UTF-8; element and attribute names are passed through unconverted. Every operation
// on an empty handle fails (false, or the default value).
class XmlDOMNode {
public:
    XmlDOMNode() = default;
    XmlDOMNode(xmlNodePtr node, XmlDOMDocumentData* document);
    // Copies the node and document pointers only.
    XmlDOMNode(const XmlDOMNode& other);
    XmlDOMNode& operator=(const XmlDOMNode& other);

    void Attach(xmlNodePtr node, XmlDOMDocumentData* document);
    void Reset();
    bool IsValid() const { return node_ != nullptr; }

    // The first child element attached to out; out stays as it was when there is none.
    bool FirstChildElement(XmlDOMNode& out) const;
    // The next sibling element attached to out (which may be this handle); none resets out.
    bool NextSiblingElement(XmlDOMNode& out) const;
    // The first child element whose name equals name without regard to ASCII case; when there
    // is none and bCreate is set, a new one. Returns whether out holds an element.
    bool GetChild(const char* name, XmlDOMNode& out, bool bCreate);
    // A new, empty last child element attached to out.
    bool AddChild(const char* name, XmlDOMNode& out);

    const char* GetName(plx::CAStr& out) const;

    // The value, or defaultValue (a null default gives a null string) when the attribute is missing.
    const char* GetAttribute(const char* name, const char* defaultValue, plx::CAStr& out);
    // The leading decimal number of the value (0 when there is none), clamped to 32 bits;
    // defaultValue when the attribute is missing or empty.
    int32_t GetAttributeLong(const char* name, int32_t defaultValue);
    bool GetAttributeBool(const char* name, bool defaultValue);
    // Creates or replaces the attribute; a null value counts as an empty text.
    bool SetAttribute(const char* name, const char* value);
    bool SetAttributeLong(const char* name, int32_t value);
    bool SetAttributeBool(const char* name, bool flag);
    bool RemoveAttribute(const char* name);

    // The text of all descendants, or defaultValue when there is none.
    const char* GetContent(const char* defaultValue, plx::CAStr& out) const;
    // Makes the text the element's only content, stored literally (markup characters escaped).
    bool SetContent(const char* text);
    // The element with its descendants serialised without indentation.
    bool GetXml(plx::CAStr& out) const;

    // The node's own conversions of values, through UTF-16 kept in the scratch string.
    const char* Utf8ToAnsi(const char* utf8, plx::CAStr& out);
    const char* AnsiToUtf8(const char* text, plx::CUtf8Str& out);

private:
    xmlDocPtr Document() const;

    plx::CWStr scratch_;
    xmlNodePtr node_ = nullptr;
    XmlDOMDocumentData* document_ = nullptr;
};

} // namespace MRBXmlLib
