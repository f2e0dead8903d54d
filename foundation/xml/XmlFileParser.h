#pragma once

#include <libxml/tree.h>

namespace MRBXmlLib {

// Where a parse was refused although the file is well-formed XML.
struct ParseRefusal {
    bool refused = false;
    int line = 0;
    int column = 0;
};

// The message of a refusal: the document declares an entity.
inline constexpr char kEntityDeclarationRefused[] = "entity declarations are not allowed";

// Parses a local file (UTF-8 path) into a new document, or gives null with libxml2's last error
// recorded. Whitespace-only text between elements is dropped and libxml2 never touches the network.
// A document that declares an entity is refused as soon as the declaration is read, with refusal
// filled in: entity references are kept unexpanded in the tree, and every later read of a value
// would expand them again without any of the parser's limits, so a small file could cost minutes
// and gigabytes. Nothing this system writes or reads declares entities.
xmlDocPtr ParseDocumentFile(const char* systemPath, ParseRefusal& refusal);

} // namespace MRBXmlLib
