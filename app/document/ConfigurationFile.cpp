/*
 * Maps a CDocumentSettings to and from an XML file. Write builds the whole element tree first,
 * lets each record save into its element in a fixed order, stops at the first failure, and for a
 * protected document stamps the checksum last. Read parses the file, reads Common first to learn
 * the password, checks the checksum against it, then loads the other records into a fresh
 * CDocumentSettings, which replaces the caller's document only on success.
 */
#include "app/document/ConfigurationFile.h"

#include "app/document/SettingsAttributes.h"
#include "foundation/util/Md5.h"
#include "foundation/xml/XmlDOMDocument.h"
#include "platform/errors/SystemMessage.h"
#include "platform/errors/WinError.h"

#include <string>

namespace configuration_file {
namespace {

constexpr const char* kNoConfiguration = "The file holds no configuration.";

// Why a file could not be loaded when the XML library gave no text of its own: the system's text
// for its error number (a missing file), else the file holds no document.
std::string LoadFailureReason(int32_t code) {
    // The code is passed on as unsigned, as system error numbers are; a code with no system text
    // falls back to the no-configuration message.
    if (const auto text = platform::SystemMessageText(static_cast<uint32_t>(code))) {
        return std::string(*text);
    }
    return kNoConfiguration;
}

// The record elements of "Configuration", in the order they are written.
struct RecordElements {
    MRBXmlLib::XmlDOMNode common;
    MRBXmlLib::XmlDOMNode varnex;
    MRBXmlLib::XmlDOMNode logfile;
    MRBXmlLib::XmlDOMNode hotkey;
    MRBXmlLib::XmlDOMNode javascript;
};

// Each AddChild runs only if the previous one succeeded, so a failure leaves the later handles
// empty.
bool AddRecordElements(MRBXmlLib::XmlDOMNode& configuration, RecordElements& out) {
    return configuration.AddChild("Common", out.common) && configuration.AddChild("Varnex", out.varnex) &&
           configuration.AddChild("Logfile", out.logfile) && configuration.AddChild("Hotkey", out.hotkey) &&
           configuration.AddChild("JavaScript", out.javascript);
}

// A missing element leaves its handle empty, which reads as an element without attributes.
void FindRecordElements(MRBXmlLib::XmlDOMNode& configuration, RecordElements& out) {
    configuration.GetChild("Common", out.common, false);
    configuration.GetChild("Varnex", out.varnex, false);
    configuration.GetChild("Logfile", out.logfile, false);
    configuration.GetChild("Hotkey", out.hotkey, false);
    configuration.GetChild("JavaScript", out.javascript, false);
}

int32_t SaveRecords(const CDocumentSettings& document, RecordElements& elements) {
    int32_t result = document.Common.Save(elements.common);
    if (result == 0) {
        result = document.Varnex.Save(elements.varnex);
    }
    if (result == 0) {
        result = document.File.Save(elements.logfile);
    }
    if (result == 0) {
        result = document.HotKey.Save(elements.hotkey);
    }
    if (result == 0) {
        // Only a protected document passes its password to the JavaScript record; otherwise that
        // record gets null.
        const char* password = document.IsProtected() ? document.Common.Password.c_str() : nullptr;
        result = document.JavaScript.Save(elements.javascript, password);
    }
    return result;
}

// A protected document must carry its checksum, an unprotected one none; a checksum must
// match the element as stored. The check removes the checksum from the element.
bool ChecksumAccepts(MRBXmlLib::XmlDOMNode& configuration, const plx::CAStr& password) {
    plx::CAStr stored;
    configuration.GetAttribute("Checksum", "", stored);
    // Checksum and password must both be present or both be absent: a file with a checksum but no
    // Password attribute is refused, as is a password without a checksum.
    if (stored.IsEmpty() != password.IsEmpty()) {
        return false;
    }
    if (stored.IsEmpty()) {
        return true;
    }
    // Removed before hashing because Write computed the hash before setting the attribute.
    configuration.RemoveAttribute("Checksum");
    plx::CAStr computed;
    return ComputeChecksum(configuration, computed) && computed.Compare(stored) == 0;
}

} // namespace

bool ComputeChecksum(const MRBXmlLib::XmlDOMNode& configuration, plx::CAStr& out) {
    plx::CAStr serialised;
    if (!configuration.GetXml(serialised)) {
        return false;
    }
    out = plx::Md5Hex(serialised.c_str(), static_cast<std::size_t>(serialised.GetLength()));
    return true;
}

int32_t Write(const char* path, const CDocumentSettings& document, plx::CErrorInfo& error) {
    MRBXmlLib::XmlDOMDocument file;
    MRBXmlLib::XmlDOMNode root;
    MRBXmlLib::XmlDOMNode configuration;
    RecordElements elements;
    if (!file.Create("root") || !file.GetRootElement(root) ||
        !root.AddChild("Configuration", configuration) || !AddRecordElements(configuration, elements)) {
        return settings::kTreeEditFailed;
    }
    if (const int32_t result = SaveRecords(document, elements); result != 0) {
        return result;
    }
    // Computed after every record is written and before the attribute exists, so the hash covers
    // exactly what ChecksumAccepts rebuilds after removing it.
    if (document.IsProtected()) {
        plx::CAStr checksum;
        if (!ComputeChecksum(configuration, checksum) ||
            !configuration.SetAttribute("Checksum", checksum.c_str())) {
            return settings::kTreeEditFailed;
        }
    }
    return file.Save(path, &error, true);
}

ReadResult Read(const char* path, CDocumentSettings& document, plx::CErrorInfo& error) {
    MRBXmlLib::XmlDOMDocument file;
    MRBXmlLib::XmlDOMNode root;
    MRBXmlLib::XmlDOMNode configuration;
    if (const int32_t result = file.Load(path, &error); result != 0) {
        // A parser that filled the record keeps its own message.
        if (*error.GetMessage() == '\0') {
            error.Set(result, LoadFailureReason(result).c_str(), nullptr, path);
        }
        return ReadResult::Unreadable;
    }
    if (!file.GetRootElement(root) || !root.GetChild("Configuration", configuration, false)) {
        error.Set(static_cast<int32_t>(platform::ERROR_INVALID_DATA), kNoConfiguration, nullptr, path);
        return ReadResult::Unreadable;
    }
    RecordElements elements;
    FindRecordElements(configuration, elements);

    CDocumentSettings loaded;
    loaded.Common.Load(elements.common);
    // Checked before the other records load; on refusal the caller's document is untouched,
    // because only loaded has been filled.
    if (!ChecksumAccepts(configuration, loaded.Common.Password)) {
        return ReadResult::Refused;
    }
    loaded.Varnex.Load(elements.varnex);
    loaded.File.Load(elements.logfile);
    loaded.HotKey.Load(elements.hotkey);
    // The JavaScript record gets the password read from Common, even when it is empty.
    loaded.JavaScript.Load(elements.javascript, loaded.Common.Password.c_str());
    document = loaded;
    return ReadResult::Loaded;
}

} // namespace configuration_file
