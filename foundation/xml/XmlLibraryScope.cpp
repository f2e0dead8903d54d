/*
 * Ties xmlInitParser and xmlCleanupParser to one object's lifetime, each run under a
 * function-local mutex made on first use.
 */
#include "foundation/xml/XmlLibraryScope.h"

#include <libxml/parser.h>

#include <mutex>

namespace MRBXmlLib {

namespace {

std::mutex& LibraryLock() {
    static std::mutex lock;
    return lock;
}

} // namespace

XmlLibraryScope::XmlLibraryScope() {
    const std::scoped_lock guard(LibraryLock());
    xmlInitParser();
}

XmlLibraryScope::~XmlLibraryScope() {
    const std::scoped_lock guard(LibraryLock());
    xmlCleanupParser();
}

} // namespace MRBXmlLib
