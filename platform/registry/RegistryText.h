#pragma once

#include "platform/registry/RegistryKey.h"

#include <optional>
#include <string>
#include <string_view>

// The text form of the registry file, one key per section:
//
//   DRAVIK-REGISTRY 1
//   [CLSID\{...}\InprocServer32]
//   @="/usr/lib/libvarnex2.so"
//   "ThreadingModel"="Apartment"
//   "Count"=dword:0000000a
//
// '@' is the default value. In quoted text '\' and '"' are escaped with '\', and control
// characters are written \xHH, so any byte survives.
namespace platform {

std::string FormatRegistry(const RegistryKey& root);

// nullopt when the text is not a complete registry file: a wrong first line, a line that is not
// a section or a value, a bad escape, or a last line without its line end (a cut-off file).
std::optional<RegistryKey> ParseRegistry(std::string_view text);

} // namespace platform
