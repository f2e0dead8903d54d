#pragma once

#include "foundation/strings/AStr.h"

#include <libxml/tree.h>

namespace MRBXmlLib {

// Describes the first value of doc that the loader would refuse once written, naming its
// attribute or element: a character XML 1.0 cannot hold, not even as a character reference (the
// control characters other than tab, line feed and carriage return, U+FFFE and U+FFFF); a text
// longer than the parser takes in one text node; or attribute values of one element too long
// for the parser to take in one start tag. Empty when every value reads back.
plx::CAStr FindValueTheLoaderRefuses(xmlDocPtr doc);

} // namespace MRBXmlLib
