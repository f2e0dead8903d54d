#pragma once

#include <libxml/tree.h>

namespace MRBXmlLib {

// Why and where a parse was refused although the file may be well-formed XML; no reason: it
// was not refused.
struct ParseRefusal {
    const char* reason = nullptr;
    int line = 0;
    int column = 0;
};

// The reasons of a refusal.
inline constexpr char kEntityDeclarationRefused[] = "entity declarations are not allowed";
inline constexpr char kAttributeListDeclarationRefused[] = "attribute-list declarations are not allowed";
inline constexpr char kTooManyAttributesRefused[] = "elements with more than 1000 attributes are not allowed";

// Parses the document read from fd (named name in messages) into a new document, or gives null
// with libxml2's last error recorded, with refusal filled, or with readError set to the errno of a
// read that failed (else 0). Whitespace-only text between
// elements is dropped and libxml2 never touches the network. Nothing this system writes or reads
// declares entities or attribute lists or has elements of many attributes, and each is refused
// before the parser spends anything on it: entity references stay unexpanded in the tree and
// every later read of a value would expand them again without any of the parser's limits, and
// libxml2's checks of declared attribute defaults and of one tag's attributes take time that grows
// with the square of their number, so a 1 MB file could cost minutes and gigabytes.
xmlDocPtr ParseDocumentFile(int fd, const char* name, ParseRefusal& refusal, int& readError);

} // namespace MRBXmlLib
