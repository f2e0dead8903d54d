#pragma once

#include "app/document/DocumentSettings.h"
#include "foundation/core/ErrorInfo.h"
#include "foundation/strings/AStr.h"
#include "foundation/xml/XmlDOMNode.h"

#include <cstdint>

// Reading and writing a configuration document file (".DKI"): the tree
// root/Configuration/{Common, Varnex, Logfile, Hotkey, JavaScript}, and for a protected
// document the "Checksum" of "Configuration": the MD5 of the element serialised without
// indentation and without the checksum itself.
namespace configuration_file {

enum class ReadResult {
    Loaded,     // every record now holds the file's values
    Refused,    // the checksum or the protection rules failed; nothing changed
    Unreadable, // no parsable file with a "Configuration" element; nothing changed
};

// Writes the document with indentation. Returns 0, the code of the first record that could
// not be saved, or the XML writer's code (with the record filled).
int32_t Write(const char* path, const CDocumentSettings& document, plx::CErrorInfo& error);

// Reads the file into the document. A missing element gives its record the attribute-missing
// defaults, so nothing of a previous document stays. For an unreadable file the record holds
// the failure's code and a message that always says why (the parser's report, the system's text
// of a missing file, or that the file holds no configuration).
ReadResult Read(const char* path, CDocumentSettings& document, plx::CErrorInfo& error);

// The checksum of the element as it stands: 32 upper-case hexadecimal characters.
bool ComputeChecksum(const MRBXmlLib::XmlDOMNode& configuration, plx::CAStr& out);

} // namespace configuration_file
