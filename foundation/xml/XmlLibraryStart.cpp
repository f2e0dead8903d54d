/*
 * call_once runs xmlInitParser exactly once, even under concurrent first calls.
 */
#include "foundation/xml/XmlLibraryStart.h"

#include <libxml/parser.h>

#include <mutex>

namespace MRBXmlLib {

void StartXmlLibrary() {
    static std::once_flag started;
    std::call_once(started, [] { xmlInitParser(); });
}

} // namespace MRBXmlLib
