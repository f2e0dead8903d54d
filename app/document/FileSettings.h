#pragma once

#include "foundation/strings/AStr.h"
#include "foundation/xml/XmlDOMNode.h"

#include <cstdint>
#include <utility>

// The acquisition log file (element "Logfile"). Path ends with a separator; Name holds the
// placeholders that the log file expands.
class CFileSettings {
public:
    CFileSettings();
    CFileSettings(const CFileSettings&) = default;
    CFileSettings& operator=(const CFileSettings&) = default;
    virtual ~CFileSettings() = default;

    void SetDefaults();
    // Every field from its attribute; an invalid element gives the attribute-missing defaults.
    void Load(MRBXmlLib::XmlDOMNode& element);
    // 0, or the code of the first attribute that could not be written.
    int32_t Save(MRBXmlLib::XmlDOMNode& element) const;

    plx::CAStr GetPath() const { return Path; }
    plx::CAStr GetName() const { return Name; }
    plx::CAStr GetExtension() const { return Extension; }
    void SetPath(plx::CAStr value) { Path = std::move(value); }
    void SetName(plx::CAStr value) { Name = std::move(value); }
    void SetExtension(plx::CAStr value) { Extension = std::move(value); }

    int32_t Enabled;
    plx::CAStr Path;
    plx::CAStr Extension;
    plx::CAStr Name;
    int32_t Interval;
};
