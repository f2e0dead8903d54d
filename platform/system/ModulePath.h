#pragma once

#include <optional>
#include <string>

namespace platform {

// The absolute, resolved path of the executable or shared library that contains address (a
// function or object of it), like GetModuleFileName for that module. dladdr alone gives the path
// as it was passed to dlopen, which may be relative or a link. nullopt with the last error set
// when the address lies in no module.
std::optional<std::string> ModulePathOf(const void* address);

// The folder of that module, ending in '/' (where a library finds the files installed beside it).
std::optional<std::string> ModuleFolderOf(const void* address);

// The program's installed data folder, ending in '/': share/dravik beside the folder that holds the
// running executable (bin), so that an installed program finds its files under whatever prefix it
// was installed to. nullopt with the last error set when the executable's path cannot be read.
std::optional<std::string> InstalledDataFolder();

} // namespace platform
