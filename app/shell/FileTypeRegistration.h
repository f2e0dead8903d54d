#pragma once

#include <string>

// The ".DKI" file type on the desktop: a MIME type (application/x-dravik-document for "*.DKI"
// and "*.dki") and a desktop entry "dravik.desktop" that opens such files with this program,
// both for the current user, made the type's default. The type's files (the MIME description
// and the entry's template) are found beside the program or in its installed data folder.
namespace file_type_registration {

inline constexpr const char* kMimeType = "application/x-dravik-document";
inline constexpr const char* kDesktopEntry = "dravik.desktop";

// The entry's path: $XDG_DATA_HOME/applications/dravik.desktop, with $XDG_DATA_HOME defaulting
// to ~/.local/share (the home folder as HomeFolder() finds it).
std::string DesktopEntryPath();

// Whether the entry exists and starts `executable`.
bool IsRegisteredFor(const std::string& executable);

// Writes the registration for `executable`, waiting for the desktop tools; false when a step
// failed.
bool Register(const std::string& executable);
// The same without waiting: the tools run while the program goes on, their failures ignored.
void RegisterInBackground(const std::string& executable);
// Removes the MIME type, the entry and the program's profile in the registry; false when a step
// failed.
bool Unregister();

} // namespace file_type_registration
