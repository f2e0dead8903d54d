#pragma once

namespace MRBXmlLib {

// Starts libxml2 once for the process. Its own lazy start is not safe when the first documents
// are made or parsed on several threads at once, so every path that makes a document calls this
// first. Nothing cleans the library up: other code in the process may still be using it.
void StartXmlLibrary();

} // namespace MRBXmlLib
